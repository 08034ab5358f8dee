// The files of a run: the base-path rule, the families against hand-made
// files, the records appended by the run and the validation, the checked
// writes and the scan-data field splitter.
#include <QDir>
#include <QFileInfo>
#include <functional>

#include "core/kob1.h"
#include "run/data_files.h"
#include "run_methods.h"
#include "support/german_locale.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// Creates run files in the DATA folder of a fresh current folder, appends records to them and
// compares the bytes with hand-made fixtures or literal text. The order matters: Use() sets
// CurMethod and LineEnd, CreateDataFiles then writes the headers and stores the paths in
// CurMethod, and the append functions find their files through those paths. Readings and scan
// points come from the shared state in KOB1, not from parameters. The tests of names and of the
// field splitter need none of this and run without the fixture.
const int kOkExcl = vbOKOnly | vbExclamation;
const QString kError = QStringLiteral("KOBRIX ERROR");

QStringList DataEntries()
{
    // Hidden entries and folders are listed too, so an unexpected entry makes a comparison fail.
    // The order is by name, and expected lists have to be written in that order. The path is
    // relative and relies on the current folder set by the fixture.
    return QDir(QStringLiteral("DATA")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The file-error box: "path: error text".
std::function<void(const ScriptedPlatform::Interaction&)> NamesPath(const QString& path)
{
    // The path is captured by value, because the check runs when the box opens, after the caller's
    // temporary string is gone.
    return [path](const ScriptedPlatform::Interaction& i) {
        EXPECT_TRUE(i.text.startsWith(path + QStringLiteral(": "))) << i.text.toStdString();
        // The 2 stands for the colon and the blank. The error text comes from the system, so it
        // must be there but is not compared.
        EXPECT_GT(i.text.size(), path.size() + 2) << "no error text";
    };
}

// ============================================================ names

TEST(DataFileNames, TheBaseEndsBeforeTheFirstDotOfTheFileName)
{
    // Only dots after the last slash count: my.data keeps its dot, while a.b.fix is cut down to a.
    // A name that begins with a dot leaves an empty file name and a base ending in the slash.
    const struct {
        const char* chosen;
        const char* base;
        const char* name;
    } rows[] = {
        {"/lab/DATA/RUN7.FIX", "/lab/DATA/RUN7", "RUN7"},
        {"/lab/DATA/run7", "/lab/DATA/run7", "run7"},
        {"/lab/my.data/run", "/lab/my.data/run", "run"},
        {"/lab/my.data/a.b.fix", "/lab/my.data/a", "a"},
        {"run.fix", "run", "run"},
        {"/lab/DATA/.fix", "/lab/DATA/", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.chosen);
        EXPECT_EQ(DataBasePath(QString::fromLatin1(r.chosen)), QString::fromLatin1(r.base));
        EXPECT_EQ(DataBaseFileName(QString::fromLatin1(r.chosen)), QString::fromLatin1(r.name));
    }
}

TEST(DataFileNames, TheFamilyOfAMethod)
{
    // Three independent groups in a fixed order: Fixed gives FIX CTL BLK, Synch gives SYN STL SLK,
    // and delivery 2 adds LOG at the end. So a method with neither kind of reading still has its
    // log.
    const struct {
        Flag fixed, synch;
        Integer delivery;
        const char* extensions;
    } rows[] = {
        {True, False, 1, "FIX CTL BLK"},
        {False, True, 1, "SYN STL SLK"},
        {True, True, 2, "FIX CTL BLK SYN STL SLK LOG"},
        {False, False, 2, "LOG"},
    };
    for (const auto& r : rows) {
        MethodRecord m;
        m.Fixed = r.fixed;
        m.Synch = r.synch;
        m.DeliveryMethod = r.delivery;
        EXPECT_EQ(DataFileExtensions(m).join(QLatin1Char(' ')), QString::fromLatin1(r.extensions));
    }
}

TEST_F(RunFilesTest, MembersOfTheFamilyAreFoundInAnyLetterCase)
{
    // The last four must not be found: LOG and dat are not among the extensions asked for, run70
    // only begins like run7, and other has a different base.
    for (const char* name : {"run7.fix", "RUN7.ctl", "run7.Blk", "run7.LOG", "run7.dat", "run70.CTL", "other.CTL"})
        WriteBytes(QStringLiteral("DATA/") + QString::fromLatin1(name), "x");
    const QStringList fixed = {QStringLiteral("FIX"), QStringLiteral("CTL"), QStringLiteral("BLK")};
    // The name chosen in the dialog was asked about there.
    EXPECT_EQ(ExistingFamilyFiles(QStringLiteral("DATA/run7"), fixed, QStringLiteral("DATA/run7.fix")),
              (QStringList{QStringLiteral("DATA/RUN7.ctl"), QStringLiteral("DATA/run7.Blk")}));
    // The chosen name is left out only on an exact match. run7.FIX differs from the existing
    // run7.fix in letter case, so that file is reported. The result follows the names, capitals
    // first, and not the order of the extensions.
    EXPECT_EQ(ExistingFamilyFiles(QStringLiteral("DATA/run7"), fixed, QStringLiteral("DATA/run7.FIX")),
              (QStringList{QStringLiteral("DATA/RUN7.ctl"), QStringLiteral("DATA/run7.Blk"),
                           QStringLiteral("DATA/run7.fix")}));
    EXPECT_TRUE(ExistingFamilyFiles(QStringLiteral("DATA/run8"), fixed, QStringLiteral("DATA/run8.fix")).isEmpty());
    // A folder that does not exist gives an empty list and no error.
    EXPECT_TRUE(ExistingFamilyFiles(QStringLiteral("NOWHERE/run7"), fixed, QString()).isEmpty());
}

// ============================================================ families

struct FamilyCase {
    const char* what;
    // A function rather than a record, so each check starts from a newly built method and changes
    // made in one do not reach the next.
    std::function<MethodRecord()> method;
    const char* chosen;
    const char* fixtures;  // folder under fixtures/run
    // In name order, as DataEntries() returns them.
    QStringList files;
    const char* caption;
};

// Mix.Run.fix ends at its first dot and becomes the family Mix. The scan-only case is compared
// with the same fixtures as the case with both kinds, so leaving out the fixed wavelengths must
// not change a byte of the scan files or the log.
const FamilyCase kFamilies[] = {
    {"fixed, cuvette, CR", CuvetteMethod, "DATA/run7.fix", "cuvette",
     {"run7.BLK", "run7.CTL", "run7.FIX"}, "DATA/run7.FIX"},
    {"both, autosampler, CR LF", BothAutosamplerMethod, "DATA/Mix.Run.fix", "both",
     {"Mix.BLK", "Mix.CTL", "Mix.FIX", "Mix.LOG", "Mix.SLK", "Mix.STL", "Mix.SYN"}, "DATA/Mix (.FIX; .SYN)"},
    {"scan only, autosampler, CR LF",
     [] {
         MethodRecord m = BothAutosamplerMethod();
         m.Fixed = False;
         return m;
     },
     "DATA/Mix.syn", "both", {"Mix.LOG", "Mix.SLK", "Mix.STL", "Mix.SYN"}, "DATA/Mix.SYN"},
};

void CheckFamily(const FamilyCase& f)
{
    SCOPED_TRACE(f.what);
    MethodRecord m = f.method();
    // Path fields of an earlier run.
    m.FixDataFile = m.SynDataFile = m.FixControlFile = m.SynControlFile = m.FixBlankFile = m.SynBlankFile =
        QStringLiteral("old");
    m.RunLogFile = QStringLiteral("old.LOG");
    // The local m keeps the old paths and the flags for the checks below, while CreateDataFiles
    // writes the new paths into CurMethod.
    KOB1::CurMethod = m;
    KOB1::LineEnd = LineEndOf(m);
    QString caption = QStringLiteral("unchanged");
    ASSERT_TRUE(CreateDataFiles(QString::fromLatin1(f.chosen), caption));
    EXPECT_EQ(caption, QString::fromLatin1(f.caption));
    // Compares the whole folder, so a file too many is noticed as well as one too few.
    ASSERT_EQ(DataEntries(), f.files);
    for (const QString& name : f.files) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ReadBytes(QStringLiteral("DATA/") + name),
                  Fixture(QStringLiteral("run/%1/").arg(QString::fromLatin1(f.fixtures)) + name));
    }
    const MethodRecord& c = KOB1::CurMethod;
    const QString base = DataBasePath(QString::fromLatin1(f.chosen));
    // A kind the method lacks must have its path emptied; a remaining "old" would point records at
    // the files of an earlier run.
    auto field = [&](Flag kind, const char* ext) { return IsSet(kind) ? base + QString::fromLatin1(ext) : QString(); };
    EXPECT_EQ(c.FixDataFile, field(m.Fixed, ".FIX"));
    EXPECT_EQ(c.FixControlFile, field(m.Fixed, ".CTL"));
    EXPECT_EQ(c.FixBlankFile, field(m.Fixed, ".BLK"));
    EXPECT_EQ(c.SynDataFile, field(m.Synch, ".SYN"));
    EXPECT_EQ(c.SynControlFile, field(m.Synch, ".STL"));
    EXPECT_EQ(c.SynBlankFile, field(m.Synch, ".SLK"));
    // The log path is the exception: without the autosampler it is left as it was and not emptied.
    EXPECT_EQ(c.RunLogFile, m.DeliveryMethod == 2 ? base + QStringLiteral(".LOG") : QStringLiteral("old.LOG"));
    // The next family is checked in the same folder, and DataEntries() would list these files
    // among its own.
    for (const QString& name : f.files)
        QFile::remove(QStringLiteral("DATA/") + name);
}

TEST_F(RunFilesTest, EachFamilyIsWrittenAsItsHandMadeFiles)
{
    for (const FamilyCase& f : kFamilies)
        CheckFamily(f);
    EXPECT_TRUE(sys.history.empty());
}

TEST_F(RunFilesTest, AGermanLocaleChangesNoByteOfAFamily)
{
    // German writes a decimal comma, so 397.5 could come out as 397,5 in a header. The object has
    // to live until the loop has ended, because the locale applies only while it exists.
    GermanLocale german;
    // Without the locale the loop would merely repeat the test before this one, so it is reported
    // as skipped instead of passed.
    if (!german.Active())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (dev.sh generates it)";
    for (const FamilyCase& f : kFamilies)
        CheckFamily(f);
}

TEST_F(RunFilesTest, ExistingFilesOfTheFamilyAreReplacedWhole)
{
    // If the file were written over without being cut first, the bytes beyond the end of the new
    // header would remain.
    WriteBytes(QStringLiteral("DATA/run7.FIX"), QByteArray(5000, 'x'));
    WriteBytes(QStringLiteral("DATA/run7.CTL"), "C1\t 1 \r");
    Use(CuvetteMethod());
    QString caption;
    ASSERT_TRUE(CreateDataFiles(QStringLiteral("DATA/run7.FIX"), caption));
    EXPECT_EQ(ReadBytes(QStringLiteral("DATA/run7.FIX")), Fixture(QStringLiteral("run/cuvette/run7.FIX")));
    EXPECT_EQ(ReadBytes(QStringLiteral("DATA/run7.CTL")), Fixture(QStringLiteral("run/cuvette/run7.CTL")));
}

TEST_F(RunFilesTest, ANewFamilyStartsWithEmptyHistoriesAlsoForAScanOnlyMethod)
{
    // Both kinds are tried because a scan-only method has no .CTL or .BLK, yet AppendSynchRecord
    // counts its controls and blanks in these same fields.
    for (Flag fixed : {True, False}) {
        SCOPED_TRACE(fixed);
        ValidationDatabase& db = KOB1::ValidationDB;
        db.CtlGroupNo = 1;
        db.BlankGroupNo = 1;
        db.DbHeaderLines = 3;
        db.NumControls = 3;
        db.NumBlanks = 4;
        db.CtlHistory[1][3] = 12.5f;
        db.BlankSorted[2][4] = 1;
        db.CtlGroup[3] = 2;
        db.CtlMedian[1] = 12.5;
        db.BlankCV[2] = 3;
        MethodRecord m = BothAutosamplerMethod();
        m.Fixed = fixed;
        Use(m);
        QString caption;
        ASSERT_TRUE(CreateDataFiles(QStringLiteral("DATA/fresh.fix"), caption));
        EXPECT_EQ(db.NumControls, 0);
        EXPECT_EQ(db.NumBlanks, 0);
        EXPECT_EQ(db.CtlHistory[1][3], 0);
        EXPECT_EQ(db.BlankSorted[2][4], 0);
        EXPECT_EQ(db.CtlGroup[3], 0);
        EXPECT_EQ(db.CtlMedian[1], 0);
        EXPECT_EQ(db.BlankCV[2], 0);
        // The group numbers and the number of header lines are settings, not history, so they keep
        // their values while the readings, counts and statistics go to zero.
        EXPECT_EQ(db.CtlGroupNo, 1);
        EXPECT_EQ(db.BlankGroupNo, 1);
        EXPECT_EQ(db.DbHeaderLines, 3);
    }
}

TEST_F(RunFilesTest, AHeaderThatCannotBeWrittenIsToldAndStopsTheFamily)
{
    Use(BothAutosamplerMethod());
    // A folder of the control file's name is in the way.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("DATA/Mix.CTL")));
    sys.ExpectMsgBoxOfStyle(kError, kOkExcl, vbOK, NamesPath(QStringLiteral("DATA/Mix.CTL")));
    QString caption = QStringLiteral("x");
    EXPECT_FALSE(CreateDataFiles(QStringLiteral("DATA/Mix.fix"), caption));
    sys.VerifyDone();
    // A failure empties the caption, so neither the old text nor a half-made family is shown.
    EXPECT_EQ(caption, QString());
    // FIX comes before CTL in the family, so it was written and stays; nothing after the failing
    // file is created. Mix.CTL in this list is the folder in the way.
    EXPECT_EQ(DataEntries(), (QStringList{QStringLiteral("Mix.CTL"), QStringLiteral("Mix.FIX")}));

    // A folder that does not exist: the first file fails.
    sys.ExpectMsgBoxOfStyle(kError, kOkExcl, vbOK, NamesPath(QStringLiteral("NOWHERE/Mix.FIX")));
    EXPECT_FALSE(CreateDataFiles(QStringLiteral("NOWHERE/Mix.fix"), caption));
    sys.VerifyDone();
    // The missing folder is not created along the way.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("NOWHERE")));
}

// ============================================================ records

TEST_F(RunFilesTest, FixedRecordsCarryTheLetterTheNumberTheReadingsAndTheComment)
{
    const struct {
        const char* what;
        Integer delivery;
        const char* letter;
        // The tube becomes a column of its own, between number and readings, only with delivery 2:
        // S12 from tube 7 gives "S12", TAB, "7".
        Integer sample, tube;
        // Blanks at both ends are cut, and a TAB or a CR LF inside becomes one blank, so a comment
        // can neither add a column nor break the line. An empty comment adds nothing, but one made
        // of blanks still leaves its TAB.
        const char* comment;
        QByteArray expected;  // before the line end
    } rows[] = {
        {"sample with comment", 1, "S", 12, 0, "  dark  ", "S12\t12.346\t0.500\tdark"},
        {"no comment", 1, "P", 3, 0, "", "P3\t12.346\t0.500"},
        {"autosampler tube", 2, "S", 12, 7, "dark", "S12\t7\t12.346\t0.500\tdark"},
        {"replicate, TAB and CR LF in the comment", 1, "R", 5, 0, "a\tb\r\nc", "R5\t12.346\t0.500\ta b c"},
        {"comment of blanks", 1, "S", 1, 0, "   ", "S1\t12.346\t0.500\t"},
    };
    // The .FIX has three decimals: 12.3456 is rounded to 12.346 and 0.5 is filled up to 0.500.
    SetReadings({12.3456f, 0.5f});
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        for (Integer fileType : {1, 2}) {
            MethodRecord m = CuvetteMethod();
            // The number of colours decides how many readings are written, here two.
            m.NumColors = 2;
            m.DeliveryMethod = r.delivery;
            m.FileType = fileType;
            Use(m);
            EXPECT_EQ(FixedRecordBytes(QString::fromLatin1(r.letter), r.sample, r.tube, QString::fromUtf8(r.comment)),
                      r.expected + KOB1::LineEnd.toLatin1());
        }
    }
}

TEST_F(RunFilesTest, RecordsAreAppendedOneLineAtATime)
{
    Use(CuvetteMethod());
    QString caption;
    // Stores the paths in CurMethod; the append calls below take no path and would not know their
    // file without this.
    ASSERT_TRUE(CreateDataFiles(QStringLiteral("DATA/run7.fix"), caption));
    SetReadings({1, 2, 3.25f});
    ASSERT_TRUE(AppendFixedRecord(QStringLiteral("S"), 1, 0, QString()));
    SetReadings({-1.5f, 0, 1000});
    ASSERT_TRUE(AppendFixedRecord(QStringLiteral("S"), 2, 0, QStringLiteral("re-read")));
    EXPECT_EQ(ReadBytes(QStringLiteral("DATA/run7.FIX")),
              Fixture(QStringLiteral("run/cuvette/run7.FIX")) +
                  "S1\t1.000\t2.000\t3.250\rS2\t-1.500\t0.000\t1000.000\tre-read\r");

    SetReadings({12.3456f, 0.5f, -2});
    // One hour on, 05:06:07 becomes 06:06:07 in the lines below, which shows that the time is read
    // when the line is appended.
    sys.AdvanceClock(3600);
    ASSERT_TRUE(AppendDatabaseLine(HistoryKind::Control, 12, QStringLiteral(" dark ")));
    ASSERT_TRUE(AppendDatabaseLine(HistoryKind::Blank, 0, QString()));
    // The same readings keep all their digits here, unlike in the .FIX. The comment is trimmed,
    // and the blank's line without one ends directly after the time, with no TAB.
    EXPECT_EQ(ReadBytes(QStringLiteral("DATA/run7.CTL")),
              Fixture(QStringLiteral("run/cuvette/run7.CTL")) +
                  "C12\t 12.3456 \t .5 \t-2 \t02-03-2004\t06:06:07\tdark\r");
    EXPECT_EQ(ReadBytes(QStringLiteral("DATA/run7.BLK")),
              Fixture(QStringLiteral("run/cuvette/run7.BLK")) + "B0\t 12.3456 \t .5 \t-2 \t02-03-2004\t06:06:07\r");
    EXPECT_TRUE(sys.history.empty());
}

TEST_F(RunFilesTest, DatabaseLinesKeepEveryDigitWithABlankOnEachSide)
{
    MethodRecord m = BothAutosamplerMethod();
    Use(m);
    // A number has a blank or a minus sign in front, no zero before the point and a blank behind:
    // 0.5 becomes " .5 " and -0.25 becomes "-.25 ".
    SetReadings({12.3456f, 0.5f});
    // DatabaseLineBytes is given its time, so the platform's clock plays no part here;
    // AppendDatabaseLine reads the clock itself.
    const ClockStamp when = TestClock();
    EXPECT_EQ(DatabaseLineBytes(HistoryKind::Control, 12, QStringLiteral("a\tb"), when),
              QByteArray("C12\t 12.3456 \t .5 \t02-03-2004\t05:06:07\ta b\r\n"));
    SetReadings({-0.25f, 1234567});
    EXPECT_EQ(DatabaseLineBytes(HistoryKind::Blank, -3, QString(), when),
              QByteArray("B-3\t-.25 \t 1234567 \t02-03-2004\t05:06:07\r\n"));
}

TEST_F(RunFilesTest, ScanRecordsGoToTheFileOfTheirKind)
{
    MethodRecord m = BothAutosamplerMethod();
    // Scan only, because AppendSynchRecord counts controls and blanks just for a method without
    // fixed wavelengths.
    m.Fixed = False;
    m.FileType = 2;
    Use(m);
    QString caption;
    ASSERT_TRUE(CreateDataFiles(QStringLiteral("DATA/scan.syn"), caption));
    KOB1::NumScanPoints = 3;
    KOB1::ScanY[1] = 1.5f;
    KOB1::ScanY[2] = -2;
    KOB1::ScanY[3] = 0.25f;
    // After the letter, the number and one blank, each value brings its own blanks. The two
    // between -2 and .25 are the one behind the first value and the one in place of the second
    // value's sign.
    EXPECT_EQ(SynchRecordBytes(QStringLiteral("S"), 3), QByteArray("S3  1.5 -2  .25 \r"));

    const struct {
        const char* kind;
        const char* letter;
        const char* file;
        // The counts run on from row to row: samples and pures leave them alone, and the second
        // control brings its count to 2 while the blanks stay at 1.
        Integer controls, blanks;  // after the record
    } rows[] = {
        {"Sample", "S", "DATA/scan.SYN", 0, 0},
        {"Pure", "P", "DATA/scan.SYN", 0, 0},
        {"Control", "C", "DATA/scan.STL", 1, 0},
        {"Blank", "B", "DATA/scan.SLK", 1, 1},
        {"Control", "C", "DATA/scan.STL", 2, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind);
        // Read again for each row, so the check also shows that the earlier records stay and the
        // new one is put at the end.
        const QByteArray before = ReadBytes(QString::fromLatin1(r.file));
        ASSERT_TRUE(AppendSynchRecord(QString::fromLatin1(r.kind), QString::fromLatin1(r.letter), 4));
        EXPECT_EQ(ReadBytes(QString::fromLatin1(r.file)), before + r.letter + QByteArray("4  1.5 -2  .25 \r"));
        EXPECT_EQ(KOB1::ValidationDB.NumControls, r.controls);
        EXPECT_EQ(KOB1::ValidationDB.NumBlanks, r.blanks);
    }

    // With fixed wavelengths the validation counts, not the scan; the
    // counts never pass the 50 readings of the histories.
    KOB1::CurMethod.Fixed = True;
    ASSERT_TRUE(AppendSynchRecord(QStringLiteral("Control"), QStringLiteral("C"), 5));
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 2);
    KOB1::CurMethod.Fixed = False;
    KOB1::ValidationDB.NumControls = 50;
    // At the limit the call still reports success; only the count stands still.
    ASSERT_TRUE(AppendSynchRecord(QStringLiteral("Control"), QStringLiteral("C"), 6));
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 50);
}

TEST_F(RunFilesTest, AScanRecordHoldsAtMostTheScanStore)
{
    Use(BothAutosamplerMethod());
    KOB1::ScanY.fill(1);
    // More points than the store has places: the record stops at MaxScanPoints values, each " 1 ",
    // instead of reading past the end of ScanY.
    KOB1::NumScanPoints = 2000;
    EXPECT_EQ(SynchRecordBytes(QStringLiteral("S"), 1), "S1 " + QByteArray(" 1 ").repeated(MaxScanPoints) + "\r\n");
    KOB1::NumScanPoints = 0;
    // Without points the letter, the number and one blank still make a complete record.
    EXPECT_EQ(SynchRecordBytes(QStringLiteral("B"), 0), QByteArray("B0 \r\n"));
}

TEST_F(RunFilesTest, ARecordThatCannotBeStoredIsToldAndNotCounted)
{
    MethodRecord m = BothAutosamplerMethod();
    // Scan only again, since otherwise the control would not be counted even on success and the
    // count of 0 at the end would prove nothing.
    m.Fixed = False;
    // The paths are set by hand, without CreateDataFiles, and lead into a folder that does not
    // exist, so each append fails when it opens its file.
    m.FixDataFile = QStringLiteral("DATA/gone/x.FIX");
    m.FixControlFile = QStringLiteral("DATA/gone/x.CTL");
    m.SynControlFile = QStringLiteral("DATA/gone/x.STL");
    Use(m);
    SetReadings({1, 2});
    sys.ExpectMsgBoxOfStyle(kError, kOkExcl, vbOK, NamesPath(QStringLiteral("DATA/gone/x.FIX")));
    EXPECT_FALSE(AppendFixedRecord(QStringLiteral("S"), 1, 1, QString()));
    sys.ExpectMsgBoxOfStyle(kError, kOkExcl, vbOK, NamesPath(QStringLiteral("DATA/gone/x.CTL")));
    EXPECT_FALSE(AppendDatabaseLine(HistoryKind::Control, 1, QString()));
    sys.ExpectMsgBoxOfStyle(kError, kOkExcl, vbOK, NamesPath(QStringLiteral("DATA/gone/x.STL")));
    EXPECT_FALSE(AppendSynchRecord(QStringLiteral("Control"), QStringLiteral("C"), 1));
    sys.VerifyDone();
    EXPECT_EQ(KOB1::ValidationDB.NumControls, 0);
    // A failed append does not create the missing folder either.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("DATA/gone")));
}

// ============================================================ scan data

TEST(NextField, TakesTheTextBeforeTheFirstSeparator)
{
    const struct {
        const char* text;
        // Chooses the separator: the comma when true, CR when false. The other character is then
        // ordinary text, so "a,b" remains one field when CR separates.
        bool comma;
        // Without a separator the whole text is the field and nothing remains; a separator at the
        // very start gives an empty field.
        const char* field;
        const char* rest;
    } rows[] = {
        {"1.5,2.5,3", true, "1.5", "2.5,3"},
        {"3", true, "3", ""},
        {",4", true, "", "4"},
        {"", true, "", ""},
        {"a\rb,c", false, "a", "b,c"},
        {"a,b", false, "a,b", ""},
    };
    for (const auto& r : rows) {
        QString text = QString::fromLatin1(r.text);
        // The old content has to be replaced even when the field found is empty. Both strings are
        // changed in place: text keeps only what follows the separator, so the next call would go
        // on from there.
        QString field = QStringLiteral("old");
        NextField(text, field, r.comma);
        EXPECT_EQ(field, QString::fromLatin1(r.field)) << r.text;
        EXPECT_EQ(text, QString::fromLatin1(r.rest)) << r.text;
    }
}

}  // namespace
