// Files whose last line was cut off while it was being written (the
// computer stopped mid-line): the append road takes them up, numbering after
// the last whole record, leaving the cut reading out of the checks, and the
// next records, log entries and water-cell records start on lines of their
// own, so that nothing written afterwards is joined to the remains.
#include <QDir>

#include <gtest/gtest.h>

#include "core/filesel.h"
#include "checks/watercell.h"
#include "core/kob1.h"
#include "run/append_reader.h"
#include "run/data_family.h"
#include "run/data_files.h"
#include "support/files.h"
#include "support/scripted_platform.h"

namespace kobrix::test {
namespace {

// These tests write data, log and water-cell files that stop mid-line, let the program read or
// extend them, and compare the resulting state and bytes. The reader and the append functions meet
// only in KOB1's global state: a read sets CurrentSample and the control count, and the test
// passes that sample number on to the writers. The fixture therefore resets KOB1 around each test
// and points its folders and log path into a temporary folder before any file is written.
class CutLineTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        KOB1::ResetState();
        // Every date and time expected in an appended line below, 02-03-2004 and 05:06:07, comes
        // from this fixed clock.
        sys.SetClock(2, 3, 2004, 5, 6, 7);
        ASSERT_TRUE(QDir(folder.Path()).mkpath(QStringLiteral("DATA")));
        ASSERT_TRUE(QDir(folder.Path()).mkpath(QStringLiteral("METHODS")));
        KOB1::Prefs.DataDir = folder.File(QStringLiteral("DATA"));
        KOB1::Prefs.MethodsDir = folder.File(QStringLiteral("METHODS"));
        KOB1::ValidationDB.DbHeaderLines = 3;
        KOB1::LogPath = folder.File(QStringLiteral("KOBRIX.LOG"));
        for (const char* name : {"fixed_cuvette", "synch_cuvette"})
            WriteBytes(Method(name), Fixture(QStringLiteral("methods/%1.mth").arg(QLatin1String(name))));
    }
    void TearDown() override { KOB1::ResetState(); }

    QString Method(const char* name) const
    {
        return folder.File(QStringLiteral("METHODS/%1.mth").arg(QLatin1String(name)));
    }
    QString Data(const char* name) const { return folder.File(QStringLiteral("DATA/") + QLatin1String(name)); }
    bool Read(const QString& path)
    {
        // The captions are dropped; the tests look only at the result and at what the read leaves
        // in KOB1.
        AppendCaptions captions;
        return ReadExistingDataFile(path, captions);
    }

    TempFolder folder;
    ScriptedPlatform sys;
};

const QByteArray kControls = "C3\t 10 \t 1 \t 5 \t05-02-2001\t09:20:00\r\n"
                             "C7\t 12 \t 2 \t 5 \t05-02-2001\t10:20:00\r\n";

TEST_F(CutLineTest, AFixedFamilyCutMidLineGoesOnAfterItsLastWholeRecord)
{
    // A number counts only once its separator follows: "S10" or "S106" at the end of the file may
    // be the start of a longer number, so 106 is still next, while "S106" with a TAB makes it 107.
    // The second row's control file already holds C106 with a TAB, yet 106 is expected, so
    // numbering follows the .FIX file. A cut control counts as the third only in the last row,
    // where its three values are complete and the date has begun.
    const struct {
        const char* name;
        QByteArray fixTail;  // after S1..S105
        QByteArray ctlTail;  // after two whole controls
        int next;
        int controls;
    } rows[] = {
        {"cut inside the number", "S10", "C10", 106, 2},
        {"cut after the whole number", "S106", "C106\t 10 \t 1", 106, 2},
        {"cut after the number's TAB", "S106\t0.5", "C106\t 10 \t 1 \t 5 ", 107, 2},
        {"cut inside the date", "S106\t0.512\t1.250\t0.0", "C106\t 10 \t 1 \t 5 \t05-0", 107, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The framework has run SetUp once for the whole test; running it again gives each row a
        // fresh KOB1, so no count carries over from the row before.
        SetUp();
        const QString fix = Data("RUN7.FIX");
        const QString ctl = Data("RUN7.CTL");
        const QByteArray fixBytes = FixHeader(fix, Method("fixed_cuvette")) + Samples('S', 1, 105) + r.fixTail;
        const QByteArray ctlBytes = CtlFile(ctl, kControls) + r.ctlTail;
        WriteBytes(fix, fixBytes);
        WriteBytes(ctl, ctlBytes);
        WriteBytes(Data("RUN7.BLK"), BlkFile(Data("RUN7.BLK"), {}));
        ASSERT_TRUE(Read(fix));
        EXPECT_EQ(KOB1::CurrentSample, r.next);
        EXPECT_EQ(KOB1::ValidationDB.NumControls, r.controls);

        // The continued run's records start on lines of their own.
        KOB1::LineEnd = QStringLiteral("\r\n");
        // Readings is filled from index 1; the value 2 appears as "2.000" in the .FIX record and
        // as " 2 " in the control line.
        for (int c = 1; c <= 3; ++c)
            KOB1::Readings[size_t(c)] = 2;
        ASSERT_TRUE(AppendFixedRecord(QStringLiteral("S"), KOB1::CurrentSample, 0, QString()));
        ASSERT_TRUE(AppendDatabaseLine(HistoryKind::Control, KOB1::CurrentSample, QString()));
        const QByteArray s = "S" + QByteArray::number(r.next);
        // The old bytes must survive unchanged, remains included: in the first row "S10" stays,
        // and a line end separates it from the new S106.
        EXPECT_EQ(ReadBytes(fix), fixBytes + "\r\n" + s + "\t2.000\t2.000\t2.000\r\n");
        EXPECT_EQ(ReadBytes(ctl), ctlBytes + "\r\nC" + QByteArray::number(r.next) +
                                      "\t 2 \t 2 \t 2 \t02-03-2004\t05:06:07\r\n");

        // Taken up again: the new records count, the remains stay left out.
        ASSERT_TRUE(Read(fix));
        EXPECT_EQ(KOB1::CurrentSample, r.next + 1);
        EXPECT_EQ(KOB1::ValidationDB.NumControls, r.controls + 1);
        TearDown();
    }
}

TEST_F(CutLineTest, AScanFileCutInsideTheNumberGoesOnAfterItsLastWholeRecord)
{
    const QString syn = Data("RUN8.SYN");
    for (const QByteArray& tail : {QByteArray("S1"), QByteArray("S12"), QByteArray("S12  1.5  2")}) {
        SCOPED_TRACE(tail.constData());
        WriteBytes(syn, SynHeader(syn, Method("synch_cuvette"), "\r") + "S3  1.5 \rS11  1.5 \r" + tail);
        ASSERT_TRUE(Read(syn));
        // After S11, "S1" and "S12" could both be unfinished numbers, so 12 is next; the blank
        // after S12 in the third tail completes it, giving 13.
        EXPECT_EQ(KOB1::CurrentSample, tail.contains(' ') ? 13 : 12);
    }
}

TEST_F(CutLineTest, ALogEntryCutOffIsFollowedByWholeEntries)
{
    WriteBytes(KOB1::LogPath, "KOBRIX Log File\r\nBoot up\t02-03-2004\t05:06:07\r\nLamp O");
    FILESEL::AppendLogLine(QStringLiteral("Boot up"));
    EXPECT_EQ(ReadBytes(KOB1::LogPath), QByteArray("KOBRIX Log File\r\nBoot up\t02-03-2004\t05:06:07\r\nLamp O\r\n"
                                                   "Boot up\t02-03-2004\t05:06:07\r\n"));
}

TEST_F(CutLineTest, AWaterCellRecordAfterACutLineStandsOnItsOwn)
{
    const QString msf = folder.File(QStringLiteral("KOBRIX.MSF"));
    const QByteArray cut = WaterCellTitleLine().toUtf8() + "\r\n12.5\t0.1\t01-0";
    WriteBytes(msf, cut);
    WaterCellRecord w;
    w.WaterMean = 12.75;
    ASSERT_TRUE(AppendWaterCellRecord(msf, w));
    const QByteArray bytes = ReadBytes(msf);
    // The extra 2 is the CR LF that closes the cut line; the new record is compared from there on.
    EXPECT_EQ(bytes.left(cut.size() + 2), cut + "\r\n");
    EXPECT_EQ(bytes.mid(cut.size() + 2), WaterCellRecordLine(w, sys.Now(), WaterRecordLayout::Exit).toUtf8() + "\r\n");
}

}  // namespace
}  // namespace kobrix::test
