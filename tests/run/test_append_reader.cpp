// Reading an existing data file to continue its run: the method it names,
// the run's file names, the sample numbering and the histories, against
// data-file families written out by hand.
#include <QDir>
#include <QFile>
#include <functional>

#include "core/kob1.h"
#include "data_family.h"
#include "run/append_reader.h"
#include "run/validation.h"
#include "support/files.h"
#include "support/scripted_platform.h"

#include <gtest/gtest.h>

using namespace kobrix;
using namespace kobrix::test;

namespace {

// Builds families of data files by hand in a temporary folder, lets ReadExistingDataFile continue
// them and compares the program-wide state in KOB1 with what the files hold. SetUp plants
// left-overs of an earlier run, so a value that was read can be told from one that was merely
// kept. ReadExistingDataFile loads the method named in the data file, then sets file names,
// histories and the next sample number; ComputeAppendStatistics is a separate step after a
// successful read. Where rows of a table need the left-overs back, the loop calls SetUp and
// TearDown itself, while the folder stays the same throughout the test.
const QString kErrorTitle = QStringLiteral("KOBRIX ERROR");
constexpr int kOkExcl = vbOKOnly | vbExclamation;

class AppendTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The reset has to come first, because the lines below plant values that it would wipe out
        // again.
        KOB1::ResetState();
        sys.SetClock(2, 3, 2004, 5, 6, 7);
        ASSERT_TRUE(QDir(folder.Path()).mkpath(QStringLiteral("DATA")));
        // The comma and the blanks get into the method path of each data file, so a reader that
        // split the path at them would not find the method.
        ASSERT_TRUE(QDir(folder.Path()).mkpath(QStringLiteral("METHODS/lab, room 2")));
        KOB1::Prefs.DataDir = folder.File(QStringLiteral("DATA"));
        KOB1::Prefs.MethodsDir = folder.File(QStringLiteral("METHODS"));
        KOB1::ValidationDB.DbHeaderLines = 3;
        for (const char* name : {"fixed_cuvette", "synch_cuvette", "both_autosampler"})
            WriteBytes(Method(name), Fixture(QStringLiteral("methods/%1.mth").arg(QLatin1String(name))));
        // What an earlier method left: a history, a sample number, run files.
        KOB1::CurrentSample = 42;
        // The families below give 4 or 0 controls and 0 or 1 blank, so counts of 2 and 5 after a
        // read mean that the old histories were kept.
        KOB1::ValidationDB.NumControls = 2;
        KOB1::ValidationDB.NumBlanks = 5;
        KOB1::ValidationDB.CtlHistory[1][1] = 77;
        KOB1::CurMethod.FixControlFile = QStringLiteral("old.CTL");
        KOB1::CurMethod.SynDataFile = QStringLiteral("old.SYN");
        KOB1::CurMethod.RunLogFile = QStringLiteral("old.LOG");
    }
    void TearDown() override { KOB1::ResetState(); }

    QString Method(const char* name) const
    {
        // This is a copy in the temporary folder, which a test may delete or overwrite without
        // touching the fixture itself.
        return folder.File(QStringLiteral("METHODS/lab, room 2/%1.mth").arg(QLatin1String(name)));
    }
    QString Data(const char* name) const { return folder.File(QStringLiteral("DATA/") + QLatin1String(name)); }

    // A fixed-wavelength family RUN7 of fixed_cuvette.mth.
    void WriteFixedFamily(const QByteArray& records, const QByteArray& controls = {}, const QByteArray& blanks = {})
    {
        WriteBytes(Data("RUN7.FIX"), FixHeader(Data("RUN7.FIX"), Method("fixed_cuvette")) + records);
        // Without records this still writes a .CTL and a .BLK, because a fixed-wavelength family
        // is refused when one of them is missing.
        WriteBytes(Data("RUN7.CTL"), CtlFile(Data("RUN7.CTL"), controls));
        WriteBytes(Data("RUN7.BLK"), BlkFile(Data("RUN7.BLK"), blanks));
    }

    bool Read(const QString& path)
    {
        // Cleared before each call, so that the captions of an earlier read cannot pass for those
        // of this one.
        captions = AppendCaptions{};
        return ReadExistingDataFile(path, captions);
    }

    TempFolder folder;
    ScriptedPlatform sys;
    AppendCaptions captions;
};

TEST_F(AppendTest, NumberingGoesOnAfterTheLastSampleRecordOfTheFix)
{
    const struct {
        const char* name;
        QByteArray records;
        // The number of the last S record in file order plus 1; P and R records do not count. S9
        // followed by S3 gives 4, and a file without records starts at 1. S32766 is the last
        // number that can go on, since its successor 32767 is the upper limit.
        int next;
    } rows[] = {
        {"samples then pures", Samples('S', 1, 12) + Samples('P', 1, 3), 13},
        {"replicates", "S5\t1\t2\t3\r\nR5\t1\t2\t3\r\nS6\t1\t2\t3\r\nR6\t1\t2\t3\r\n", 7},
        {"the last, not the largest", Samples('S', 9, 9) + Samples('S', 3, 3), 4},
        {"header only", {}, 1},
        {"a comma in a comment", "S7\t0.512\t1.250\t0.033\tdiluted, 1:10\r\n", 8},
        {"short lines passed over", Samples('S', 4, 4) + "\r\nab\r\n", 5},
        {"the largest number that can go on", "S32766\t1\t2\t3\r\n", 32767},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // No SetUp is needed between these rows: each family overwrites the one before, and as no
        // two rows expect the same number, one left over from the previous row would be noticed.
        WriteFixedFamily(r.records);
        ASSERT_TRUE(Read(Data("RUN7.FIX")));
        EXPECT_FALSE(IsSet(KOB1::MethodReadError));
        EXPECT_EQ(KOB1::CurrentSample, r.next);
        EXPECT_EQ(KOB1::CurMethod.StartSampleNumber, r.next);
    }
}

TEST_F(AppendTest, FixedFamilyGivesTheRunFilesTheHistoriesAndTheCaptions)
{
    // Blanks are left out on purpose: the planted count of 5 has to fall to 0 instead of surviving
    // the read.
    WriteFixedFamily(Samples('S', 1, 3), kFourControls);
    ASSERT_TRUE(Read(Data("RUN7.FIX")));
    const MethodRecord& m = KOB1::CurMethod;
    EXPECT_EQ(m.MethodFileName, Method("fixed_cuvette"));
    EXPECT_EQ(m.NumColors, 3);
    EXPECT_EQ(m.DataBaseName, QStringLiteral("RUN7"));
    EXPECT_EQ(m.FixDataFile, Data("RUN7.FIX"));
    EXPECT_EQ(m.FixControlFile, Data("RUN7.CTL"));
    EXPECT_EQ(m.FixBlankFile, Data("RUN7.BLK"));
    EXPECT_EQ(m.SynDataFile, QStringLiteral("old.SYN"));  // a kind the method lacks keeps its name
    // The log name is kept for this method too, whereas both_autosampler in the next test replaces
    // it.
    EXPECT_EQ(m.RunLogFile, QStringLiteral("old.LOG"));
    EXPECT_EQ(captions.MethodFile, Method("fixed_cuvette"));
    EXPECT_EQ(captions.DataFile, Data("RUN7.FIX"));

    // A reference, so the results of ComputeAppendStatistics further down show through it as well.
    const ValidationDatabase& d = KOB1::ValidationDB;
    EXPECT_EQ(d.NumControls, 4);
    EXPECT_EQ(d.NumBlanks, 0);
    // The first index is the colour and the second the reading, both counted from 1; CtlGroup goes
    // by reading, the medians and means by colour.
    EXPECT_EQ(d.CtlHistory[1][3], 8);
    EXPECT_EQ(d.CtlGroup[4], 2);
    EXPECT_EQ(d.CtlMedian[1], 10.5);  // quartiles for 3 or more

    // The median is already there after the read alone; the mean, the spread and the variation are
    // looked at only after this call.
    ComputeAppendStatistics();
    EXPECT_EQ(d.CtlMean[1], 10.25);
    EXPECT_EQ(d.CtlIQR[1], 2.5);
    EXPECT_EQ(d.CtlMean[3], 5);
    // A deviation of 0 means that the readings of this colour are all equal, which makes the
    // coefficient of variation 0 as well.
    EXPECT_EQ(d.CtlSD[3], 0);
    EXPECT_EQ(d.CtlCV[3], 0);
    // There are no blanks to average, and the result has to be a plain 0.
    EXPECT_EQ(d.BlankMean[1], 0);
    EXPECT_EQ(d.CtlGroupNo, 0);
    EXPECT_EQ(d.BlankGroupNo, 0);
}

TEST_F(AppendTest, TheSynDecidesTheNumberAndAScanOnlyMethodHasNoHistories)
{
    const QString syn = Data("RUN8.SYN");
    const QString fix = Data("RUN8.FIX");
    const QByteArray crlf = "\r\n";
    struct Row {
        const char* name;
        const char* method;
        QByteArray eol;
        QByteArray synRecords;
        // Only S records count here too: B9 after S8 leaves the next number at 9, and P2 after S12
        // leaves it at 13.
        int next;
    } rows[] = {
        {"both: no scan record", "both_autosampler", crlf, {}, 1},
        {"both: S8 last", "both_autosampler", crlf, "S3  1.5  2.25 \r\nS8  1.5  2.25 \r\nB9  1  1 \r\n", 9},
        {"scan only, CR", "synch_cuvette", "\r", "S1  1.5 \rP1  2 \rS12  .5 \rP2  1 \r", 13},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Puts back the old names and histories that the previous row's read replaced; the
        // scan-only row checks that some of them stay. It can be repeated because mkpath also
        // succeeds for a folder that exists.
        SetUp();
        const bool both = QByteArray(r.method) == "both_autosampler";
        WriteBytes(syn, SynHeader(syn, Method(r.method), r.eol) + r.synRecords);
        if (both) {
            // S1 to S20 would lead to 21 if the .FIX decided; the rows expect 1 and 9, which come
            // from the .SYN.
            WriteBytes(fix, FixHeader(fix, Method(r.method)) + Samples('S', 1, 20));
            WriteBytes(Data("RUN8.CTL"), CtlFile(Data("RUN8.CTL"), kFourControls));
            WriteBytes(Data("RUN8.BLK"), BlkFile(Data("RUN8.BLK"), {}));
        }
        ASSERT_TRUE(Read(syn));
        EXPECT_EQ(KOB1::CurrentSample, r.next);
        const MethodRecord& m = KOB1::CurMethod;
        EXPECT_EQ(m.SynDataFile, syn);
        // The two scan history names are set although no .STL or .SLK is written here, so the read
        // does not depend on those files.
        EXPECT_EQ(m.SynControlFile, Data("RUN8.STL"));
        EXPECT_EQ(m.SynBlankFile, Data("RUN8.SLK"));
        if (both) {
            // With both kinds, one caption stands for two files: the path without extension, then
            // both extensions.
            EXPECT_EQ(captions.DataFile, Data("RUN8") + QStringLiteral(" (.FIX; .SYN)"));
            EXPECT_EQ(m.FixDataFile, fix);
            EXPECT_EQ(m.RunLogFile, Data("RUN8.LOG"));
            EXPECT_EQ(KOB1::ValidationDB.NumControls, 4);
        } else {
            EXPECT_EQ(captions.DataFile, syn);
            EXPECT_EQ(m.FixControlFile, QStringLiteral("old.CTL"));
            EXPECT_EQ(m.RunLogFile, QStringLiteral("old.LOG"));
            // The histories of the earlier file are not this file's.
            EXPECT_EQ(KOB1::ValidationDB.NumControls, 0);
            EXPECT_EQ(KOB1::ValidationDB.NumBlanks, 0);
        }
        TearDown();
    }
}

TEST_F(AppendTest, FilesThatCannotBeUsedAreToldAndLeaveTheRunAsItWas)
{
    const QString fix = Data("RUN7.FIX");
    const QByteArray header = FixHeader(fix, Method("fixed_cuvette"));
    // Each row spoils one thing in a good family. 1E+40 lies beyond the range of a Single, about
    // 3.4E+38. S32767 is refused because the run would have to go on at 32768, and S70000 must be
    // reported with its full number, not one wrapped to 16 bits.
    struct Row {
        const char* name;
        std::function<void()> prepare;  // after a good family is written
        QString text;                   // empty: the method reader's own report
        // Set for failures that come after the method file was loaded; by then CurMethod may have
        // been overwritten, so the whole record is compared with the one from before.
        bool afterMethodRead = false;   // the method of the main window is back whole
    } rows[] = {
        {"line 1 without a TAB", [&] { WriteBytes(fix, "Data File " + fix.toUtf8() + "\r\n" + header.mid(header.indexOf('\n') + 1)); },
         QStringLiteral("Invalid data file format. Line 1.")},
        {"an empty file", [&] { WriteBytes(fix, {}); }, QStringLiteral("Invalid data file format. Line 1.")},
        {"line 2 without a TAB",
         [&] { WriteBytes(fix, "Data File\t" + fix.toUtf8() + "\r\nMethod name " + Method("fixed_cuvette").toUtf8() + "\r\n"); },
         QStringLiteral("Invalid file format. Line 2.")},
        {"no line 2", [&] { WriteBytes(fix, "Data File\t" + fix.toUtf8() + "\r\n"); },
         QStringLiteral("Invalid file format. Line 2.")},
        {"the method file is missing", [&] { QFile::remove(Method("fixed_cuvette")); },
         QStringLiteral("File does not exist.")},
        {"a method file of another version", [&] { WriteBytes(Method("fixed_cuvette"), "Version?=11\r\n"); }, {}},
        {"no em wl line", [&] { WriteBytes(fix, header.left(header.indexOf("em wl"))); },
         QStringLiteral("Invalid data file format."), true},
        {"the .CTL is missing", [&] { QFile::remove(Data("RUN7.CTL")); },
         Data("RUN7.CTL") + QStringLiteral(": No such file or directory"), true},
        {"the .BLK is missing", [&] { QFile::remove(Data("RUN7.BLK")); },
         Data("RUN7.BLK") + QStringLiteral(": No such file or directory"), true},
        {"the .BLK cannot be loaded",
         [&] { WriteBytes(Data("RUN7.BLK"), BlkFile(Data("RUN7.BLK"), "B1\t 1E+40 \t 1 \t 1 \t05-02-2001\t09:00:00\r\n")); },
         Data("RUN7.BLK") + QStringLiteral(": line 4 holds \"1E+40\", which is out of range."), true},
        {"numbering would pass 32767", [&] { WriteBytes(fix, header + "S32767\t1\t2\t3\r\n"); },
         QStringLiteral("The last sample of ") + fix +
             QStringLiteral(" is S32767: sample numbers cannot go on past 32767."), true},
        {"a number beyond 16 bits", [&] { WriteBytes(fix, header + "S70000\t1\t2\t3\r\n"); },
         QStringLiteral("The last sample of ") + fix +
             QStringLiteral(" is S70000: sample numbers cannot go on past 32767."), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Writes the method files anew as well, which matters after the rows that delete or
        // overwrite fixed_cuvette.mth.
        SetUp();
        WriteFixedFamily(Samples('S', 1, 3), kFourControls, "B1\t 1 \t 1 \t 1 \t05-02-2001\t09:00:00\r\n");
        r.prepare();
        KOB1::CurMethod.NumColors = 7;  // the method on the main window differs from the file's
        KOB1::CurMethod.Operator = QStringLiteral("before");
        // A copy taken after the two changes; a reference would follow whatever the read writes
        // and compare equal in any case.
        const MethodRecord before = KOB1::CurMethod;
        // The box opens during the read, so it has to be announced before the call. For a report
        // of the method reader the wording is left open and only the title is given.
        if (r.text.isEmpty())
            sys.ExpectAnyMsgBox(kErrorTitle, vbOK);
        else
            sys.ExpectMsgBox(kErrorTitle, r.text, kOkExcl, vbOK);
        EXPECT_FALSE(Read(fix));
        sys.VerifyDone();
        // The flag is set for each of these failures, also when the method file itself was good
        // and the data file or a history was not.
        EXPECT_TRUE(IsSet(KOB1::MethodReadError));
        EXPECT_EQ(KOB1::CurrentSample, 42);
        // When only the .BLK fails, the four controls of the good .CTL must not stay behind: the
        // histories are replaced together or not at all.
        EXPECT_EQ(KOB1::ValidationDB.NumControls, 2);
        EXPECT_EQ(KOB1::ValidationDB.NumBlanks, 5);
        EXPECT_EQ(KOB1::ValidationDB.CtlHistory[1][1], 77);
        EXPECT_EQ(KOB1::CurMethod.FixControlFile, QStringLiteral("old.CTL"));
        EXPECT_EQ(KOB1::CurMethod.RunLogFile, QStringLiteral("old.LOG"));
        if (r.afterMethodRead) {
            EXPECT_TRUE(KOB1::CurMethod == before);
        }
        TearDown();
    }
}

TEST_F(AppendTest, HeaderKeysCountOnlyAtTheStartOfALine)
{
    // Line 1 names a folder "em wl": it is no header line, so a file without
    // its "em wl" line is refused; the whole file is read.
    const QString folderName = folder.File(QStringLiteral("DATA/em wl"));
    ASSERT_TRUE(QDir().mkpath(folderName));
    const QString fix = folderName + QStringLiteral("/RUN9.FIX");
    const QByteArray header = FixHeader(fix, Method("fixed_cuvette"));
    WriteBytes(folderName + QStringLiteral("/RUN9.CTL"), CtlFile(fix, {}));
    WriteBytes(folderName + QStringLiteral("/RUN9.BLK"), BlkFile(fix, {}));
    // The search text ends in a TAB, so it finds the header line and not the folder name, which is
    // followed by a slash. After the cut the path holds the only "em wl" left in the file.
    WriteBytes(fix, header.left(header.indexOf("em wl\t")) + Samples('S', 1, 4));
    sys.ExpectMsgBox(kErrorTitle, QStringLiteral("Invalid data file format."), kOkExcl, vbOK);
    EXPECT_FALSE(Read(fix));
    sys.VerifyDone();

    // The same file with its "em wl" line back is accepted, which shows that the missing line
    // alone was the cause. S4 is the last sample, so the run goes on at 5.
    WriteBytes(fix, header + Samples('S', 1, 4));
    ASSERT_TRUE(Read(fix));
    EXPECT_EQ(KOB1::CurrentSample, 5);
    EXPECT_EQ(KOB1::CurMethod.DataBaseName, QStringLiteral("RUN9"));
}

}  // namespace
