// Plate description files: the layouts the reader accepts, the record limit,
// the largest tube number, files it refuses without touching the tray table,
// and the chooser's part that needs no window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include "core/kob1.h"
#include "core/plate_file.h"
#include "core/seqfile.h"
#include "support/files.h"
#include "support/scripted_platform.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// Values that no plate in these tests holds, so a position still equal to them was never written.
const TrayPosition Untouched{-99.0f, -88.0f, -77};

class PlateFile : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The tray table and the current method belong to the whole program and keep what the last
        // test left. The reset comes first, because the marks below must be the last thing written
        // before a test.
        KOB1::ResetState();
        KOB1::TrayGeometry.fill(Untouched);
        // No file here has 123 as its largest tube number, so finding it again means the reader
        // did not store a result.
        KOB1::CurMethod.ASSettings.TrayMaxPos = 123;
    }

    // Writes `bytes` as a plate file in the temporary folder.
    QString Plate(const QByteArray& bytes, const QString& name = QStringLiteral("plate.tgf"))
    {
        const QString path = temp.File(name);
        WriteBytes(path, bytes);
        return path;
    }

    // Shows that a refused file left no half-filled table behind. It stops at the first changed
    // position, which keeps one fault from giving hundreds of messages.
    void ExpectUnchanged(const char* what)
    {
        for (int i = 0; i <= MaxTrayPos; ++i) {
            const TrayPosition& p = KOB1::TrayGeometry[i];
            if (p.X != Untouched.X || p.Y != Untouched.Y || p.TubeNumber != Untouched.TubeNumber) {
                ADD_FAILURE() << what << ": position " << i << " changed";
                break;
            }
        }
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, 123) << what;
    }

    TempFolder temp;
};

// The floats are compared exactly, which works because the expected values, such as 12.5 and
// 40.25, have an exact binary form.
void ExpectPosition(int index, float x, float y, int tube, const char* what)
{
    const TrayPosition& p = KOB1::TrayGeometry[index];
    EXPECT_EQ(p.X, x) << what << " position " << index;
    EXPECT_EQ(p.Y, y) << what << " position " << index;
    EXPECT_EQ(p.TubeNumber, tube) << what << " position " << index;
}

}  // namespace

TEST_F(PlateFile, OneRecordALineOrCommaSeparatedWithAndWithoutFinalLineEnd)
{
    // The files hold the same four records in different layouts, so one set of expected positions
    // serves them all.
    const char* files[] = {
        "plates/lines.tgf",           // one record a line, CR LF
        "plates/lines_nofinal.tgf",   // the same without the last CR LF
        "plates/commas.tgf",          // every value on one line
        "plates/commas_nofinal.tgf",  // records across lines, commas at line ends
        "plates/values.tgf",          // one value a line, LF, quotes, blanks, blank lines
        "plates/cr_only.tgf",         // CR line ends and a trailing empty line
    };
    for (const char* name : files) {
        ScriptedPlatform sys;  // no box expected
        // Cleared for each file; otherwise the positions filled by the file before would pass for
        // this one's.
        KOB1::TrayGeometry.fill(Untouched);
        ASSERT_TRUE(ReadTrayGeometryFile(FixturePath(QString::fromLatin1(name)))) << name;
        ExpectPosition(0, 12.5f, 30.0f, 0, name);
        ExpectPosition(1, 20.0f, 40.25f, 1, name);
        ExpectPosition(2, 29.75f, 40.25f, 2, name);
        ExpectPosition(3, -3.5f, 181.0f, 3, name);
        ExpectPosition(4, Untouched.X, Untouched.Y, Untouched.TubeNumber, name);  // no phantom record
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, 3) << name;
    }
}

TEST_F(PlateFile, NinetySevenRecordsFillPositionsZeroTo96)
{
    ScriptedPlatform sys;
    ASSERT_TRUE(ReadTrayGeometryFile(FixturePath(QStringLiteral("plates/rack97.tgf"))));
    // Each expected record follows from its index: record 96, the last, has X 106.5, Y 104.25 and
    // tube 96.
    for (int i = 0; i < 97; ++i)
        ExpectPosition(i, 10.5f + float(i), 200.25f - float(i), i, "rack97");
    // The first position after the last record, then one far behind it: the reader writes no
    // further than the file goes.
    ExpectPosition(97, Untouched.X, Untouched.Y, Untouched.TubeNumber, "rack97");
    ExpectPosition(500, Untouched.X, Untouched.Y, Untouched.TubeNumber, "rack97");
    EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, 96);
}

TEST_F(PlateFile, FiveHundredOneRecordsFitAndFiveHundredTwoAreRefused)
{
    {
        ScriptedPlatform sys;
        const QString path = FixturePath(QStringLiteral("plates/rack502.tgf"));
        sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"),
                         QStringLiteral("The plate description file ") + path +
                             QStringLiteral(" cannot be used: it holds more than 501 records."),
                         vbOKOnly | vbExclamation, vbOK);
        EXPECT_FALSE(ReadTrayGeometryFile(path));
        // The first 501 records would have fitted, but the file is refused as a whole and not one
        // of them is stored.
        ExpectUnchanged("502 records");
    }
    ScriptedPlatform sys;
    ASSERT_TRUE(ReadTrayGeometryFile(FixturePath(QStringLiteral("plates/rack501.tgf"))));
    ExpectPosition(0, 0.0f, 0.5f, 0, "rack501");
    ExpectPosition(302, 0.0f, 121.5f, 302, "rack501");
    ExpectPosition(500, 198.0f, 138.5f, 500, "rack501");
    // 501 records are numbered from 0, so the largest tube number is 500.
    EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, 500);
}

TEST_F(PlateFile, LargestTubeNumberWinsAndNeverExceeds500)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        // The expected largest tube number, which is not tied to the number of records: five
        // shuffled records give 42, and a tube of 999 is held down to 500.
        int maxPos;
        // How many positions are filled, and so also the index of the first one that must be
        // untouched.
        int records;
    } cases[] = {
        {"out of order", Fixture(QStringLiteral("plates/shuffled.tgf")), 42, 5},
        {"no positive tube", "1,2,0\r\n3,4,-5\r\n", 0, 2},
        {"beyond the tray", "1,2,0\r\n3,4,999\r\n5,6,2\r\n", 500, 3},
        {"empty file", "", 0, 0},
        {"blank lines only", "\r\n  \r\n\t\r\n", 0, 0},
        {"tube number rounded", "1,2,0\r\n3,4,2.5\r\n5,6,3.5\r\n", 4, 3},
    };
    for (const Case& c : cases) {
        ScriptedPlatform sys;
        KOB1::TrayGeometry.fill(Untouched);
        ASSERT_TRUE(ReadTrayGeometryFile(Plate(c.bytes))) << c.what;
        // A file without records is still a success and sets 0, replacing the 123 from SetUp.
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, c.maxPos) << c.what;
        EXPECT_EQ(KOB1::TrayGeometry[c.records].TubeNumber, Untouched.TubeNumber) << c.what;
        // Without records the index below would be -1.
        if (c.records > 0) {
            EXPECT_NE(KOB1::TrayGeometry[c.records - 1].X, Untouched.X) << c.what;
        }
    }
    // The last case: halves go to the even neighbour.
    EXPECT_EQ(KOB1::TrayGeometry[1].TubeNumber, 2);
    // 3.5 goes up to 4 while 2.5 above goes down to 2, and the rounded 4 is what counts as the
    // largest tube number.
    EXPECT_EQ(KOB1::TrayGeometry[2].TubeNumber, 4);
}

TEST_F(PlateFile, UnusableFilesChangeNothing)
{
    const QString subject = QStringLiteral("The plate description file ");
    const QString fifo = temp.File(QStringLiteral("fifo.tgf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Each file has its own name because the whole table is built before the loop starts, and a
    // shared name would leave just the last contents.
    const QString huge = Plate("1,2,0\r\n", QStringLiteral("oversized.tgf"));
    ASSERT_TRUE(QFile::resize(huge, MaxTextFileBytes + 1));  // sparse
    const QByteArray longValue(5000, 'x');
    // The faults are traced by line and value: in "1,5;2;0" the comma ends the value 1, so the
    // message quotes "5;2;0". 40000 is above the 16-bit limit of 32767, and 1e39 is above the
    // largest Single, about 3.4e38.
    struct Case {
        const char* what;
        QString path;
        QString fault;  // the text after the path
    } cases[] = {
        {"bad value", FixturePath(QStringLiteral("plates/bad_value.tgf")),
         QStringLiteral(" cannot be used: line 2 holds \"abc\", which is not a number.")},
        {"unfinished record", FixturePath(QStringLiteral("plates/unfinished.tgf")),
         QStringLiteral(" cannot be used: its last record is incomplete.")},
        {"empty value", Plate("1,2,0\r\n3,,1\r\n", QStringLiteral("empty.tgf")),
         QStringLiteral(" cannot be used: line 2 holds \"\", which is not a number.")},
        {"decimal comma", Plate("1,5;2;0\r\n", QStringLiteral("semi.tgf")),
         QStringLiteral(" cannot be used: line 1 holds \"5;2;0\", which is not a number.")},
        {"tube beyond 16 bits", Plate("1,2,0\r\n3,4,40000\r\n", QStringLiteral("big.tgf")),
         QStringLiteral(" cannot be used: line 2 holds \"40000\", which is out of range.")},
        {"X beyond a Single", Plate("1e39,2,0\r\n", QStringLiteral("huge.tgf")),
         QStringLiteral(" cannot be used: line 1 holds \"1e39\", which is out of range.")},
        {"missing file", temp.File(QStringLiteral("nothing.tgf")), QStringLiteral(" does not exist.")},
        {"a folder", temp.Path(), QStringLiteral(" cannot be read: it is not a file.")},
        {"a FIFO, never opened", fifo, QStringLiteral(" cannot be read: it is not a file.")},
        {"a device", QStringLiteral("/dev/zero"), QStringLiteral(" cannot be read: it is not a file.")},
        {"larger than 1 MiB", huge, QStringLiteral(" cannot be read: it is larger than 1 MiB.")},
        {"a long value is quoted cut", Plate("1,2,0\r\n" + longValue + ",4,1\r\n", QStringLiteral("long.tgf")),
         QStringLiteral(" cannot be used: line 2 holds \"") + QString(80, QLatin1Char('x')) + QChar(0x2026) +
             QStringLiteral("\", which is not a number.")},
        {"no path", QString(), QStringLiteral(" does not exist.")},
    };
    for (const Case& c : cases) {
        ScriptedPlatform sys;
        sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), subject + c.path + c.fault, vbOKOnly | vbExclamation,
                         vbOK);
        EXPECT_FALSE(ReadTrayGeometryFile(c.path)) << c.what;
        // In several cases the first record is good and a later one is bad. The table stays as it
        // was, so the reader has to check the whole file before it stores anything.
        ExpectUnchanged(c.what);
    }
}

TEST_F(PlateFile, ByteOrderMarkIsSkipped)
{
    ScriptedPlatform sys;
    // The literal is split after \xBF because a hex escape takes in any hex digits that follow,
    // and the 7 would become part of it. An unskipped mark would stick to the first value, which
    // would then be no number.
    ASSERT_TRUE(ReadTrayGeometryFile(Plate("\xEF\xBB\xBF" "7,8,0\r\n9,10,1\r\n")));
    ExpectPosition(0, 7.0f, 8.0f, 0, "bom");
    ExpectPosition(1, 9.0f, 10.0f, 1, "bom");
}

TEST_F(PlateFile, ChooserReadsThePathAsChosenAndKeepsALowerCaseCopy)
{
    // The name has capitals so that the path as chosen and its lower-case copy differ.
    const QString chosen = Plate(Fixture(QStringLiteral("plates/shuffled.tgf")), QStringLiteral("Rack.TGF"));
    ScriptedPlatform sys;
    sys.ExpectFileDialog(1, chosen, [](const ScriptedPlatform::Interaction& i) {
        EXPECT_EQ(i.request.InitDir, QStringLiteral("/lab/METHODS"));
        EXPECT_EQ(i.request.DefaultExt, QStringLiteral("TGF"));
        EXPECT_EQ(i.request.Flags, 4096);
        EXPECT_EQ(i.request.Filename, QStringLiteral("*.TGF"));
    });
    EXPECT_EQ(ChooseAndReadTrayGeometryFile(QStringLiteral("/lab/METHODS")), chosen);
    EXPECT_EQ(KOB1::ChosenTrayFile.toString(), chosen.toLower());
    // Had the copy been opened where letter case matters, no file would have been found and the 42
    // below could not have been read.
    EXPECT_FALSE(QFile::exists(chosen.toLower()));  // the copy was never the one opened
    EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, 42);
    EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayGeometryFile, QString());  // the window stores it
}

TEST_F(PlateFile, ChooserCancelledMissingOrUnusableChangesNothing)
{
    {
        ScriptedPlatform sys;
        // An empty path is the answer for Cancel. No message box is expected, and no chosen file
        // is recorded.
        sys.ExpectFileDialog(1, QString());
        EXPECT_EQ(ChooseAndReadTrayGeometryFile(QString()), QString());
        EXPECT_FALSE(KOB1::ChosenTrayFile.isValid());
        ExpectUnchanged("cancelled");
    }
    {
        ScriptedPlatform sys;
        const QString gone = temp.File(QStringLiteral("Gone.tgf"));
        sys.ExpectFileDialog(1, gone);
        // The chooser has its own wording for a missing file, without the path; the reader called
        // directly names the path.
        sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("File does not exist"),
                         vbOKOnly | vbExclamation, vbOK);
        EXPECT_EQ(ChooseAndReadTrayGeometryFile(QString()), QString());
        // The choice is recorded before the file is looked for, so it is set even though the call
        // returns an empty string.
        EXPECT_EQ(KOB1::ChosenTrayFile.toString(), gone.toLower());
        ExpectUnchanged("missing");
    }
    ScriptedPlatform sys;
    const QString bad = FixturePath(QStringLiteral("plates/bad_value.tgf"));
    sys.ExpectFileDialog(1, bad);
    // The wording of this box is checked in UnusableFilesChangeNothing; here it matters only that
    // one appears and that the chooser then returns an empty path.
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX ERROR"), vbOK);
    EXPECT_EQ(ChooseAndReadTrayGeometryFile(QString()), QString());
    ExpectUnchanged("bad value");
}
