// The method file: bytes written for each kind of method, the read-back, the
// reader's by-position rules and failures, and the new-method defaults.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <clocale>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "core/keyed.h"
#include "core/kob1.h"
#include "core/seqfile.h"
#include "method/method_file.h"
#include "support/files.h"
#include "support/scripted_platform.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// The five arrays run in parallel and are filled from index 1, so a colour's number is its row and
// row 0 stays unset here. The records below use colour indexes from -1 to 13; the failure cases
// show the reader refusing -2 and 14.
void SetColor(MethodRecord& m, int i, Single ex, Single em, Single exSl, Single emSl, Integer idx)
{
    m.Colors.ExWl[i] = ex;
    m.Colors.EmWl[i] = em;
    m.Colors.ExSl[i] = exSl;
    m.Colors.EmSl[i] = emSl;
    m.Colors.ColorIdx[i] = idx;
}

// The records of the fixtures, as the method screen leaves them (flags -1,
// PrintResults 0 or 1, the check boxes' -1).
MethodRecord FixedCuvette()
{
    MethodRecord m;
    m.Fixed = True;
    m.Synch = False;
    m.Spillover = True;
    m.NumColors = 3;
    m.NumPures = 3;
    m.ReadTime = 1;
    m.ReadTimePures = 10;
    m.ScanSpeed = 480;
    m.FilterSetting = 2;
    m.PMTVoltage = 820;
    m.DeliveryMethod = 1;
    m.PrintResults = 0;
    m.AmtSolvent = 2;
    m.Repetitions = 1;
    m.FileType = 1;
    m.Operator = QStringLiteral("JS");
    m.StudyId = QStringLiteral("Plasma batch 7");
    SetColor(m, 1, 488, 520, 5, 5, 3);
    SetColor(m, 2, 397.5f, 450, 2.5f, 7.5f, 0);
    SetColor(m, 3, 340, 380.5f, 10, 20, -1);
    return m;
}

// Also serves as the preset record in the failure tests. Its values differ from those of the fixed
// cuvette fixture in most header fields (scan speed -240 against 480, filter 7 against 2), so a
// check can tell a field that was read from one that was left alone. StudyId stays empty, and some
// failure cases depend on that.
MethodRecord SynchCuvette()
{
    MethodRecord m;
    m.Fixed = False;
    m.Synch = True;
    m.Spillover = True;
    m.NumColors = 2;
    m.NumPures = 2;
    m.ReadTime = 0.5f;
    m.ReadTimePures = 10;
    m.ScanSpeed = -240;
    m.FilterSetting = 7;
    m.PMTVoltage = -1;
    m.DeliveryMethod = 1;
    m.PrintResults = 1;
    m.AmtSolvent = 1.5f;
    m.Repetitions = 2;
    m.FileType = 2;
    m.Operator = QStringLiteral("Müller");
    m.SynchExSl = 4;
    m.SynchEmSl = 4;
    m.LowerLimit = 360;
    m.UpperLimit = 700;
    m.MonochromatorOffset = 15;
    m.ScanDataInterval = 0.5f;
    return m;
}

MethodRecord BothAutosampler()
{
    MethodRecord m;
    m.Fixed = True;
    m.Synch = True;
    m.Spillover = True;
    m.NumColors = 2;
    m.NumPures = 2;
    m.ReadTime = 1.5f;
    m.ReadTimePures = 10;
    m.ScanSpeed = 1200;
    m.FilterSetting = 8;
    m.PMTVoltage = 650;
    m.DeliveryMethod = 2;
    m.PrintResults = 0;
    m.AmtSolvent = 0.25f;
    m.Repetitions = 1;
    m.FileType = 1;
    m.Operator = QStringLiteral("A. Analyst, lab 2");
    // The equals sign and the comma are deliberate. A text line gives everything after its first
    // equals sign and keeps its commas, whereas a comma in a number line splits the value in two.
    m.StudyId = QStringLiteral("Urine=spot, 24 h");
    SetColor(m, 1, 350, 397.5f, 2.5f, 0.5f, 12);
    SetColor(m, 2, 617, 640, 15, 20, 10);
    m.SynchExSl = 2.5f;
    m.SynchEmSl = 5;
    m.LowerLimit = 300;
    m.UpperLimit = 750;
    m.MonochromatorOffset = 20;
    m.ScanDataInterval = 1;
    AutosamplerSettings& a = m.ASSettings;
    a.SampleVolume = 750;
    a.AirVolume = 500;
    a.BackFlowVolume = 100;
    a.FillSpeed = 15;
    a.DispenseSpeed = 10;
    a.FillSpeedFlush = 12;
    a.DispenseSpeedFlush = 11;
    a.FlushTime = 8000;
    a.AirDryTime = 15;
    a.SyringeVolume = 10;
    a.Resolution = 2;
    a.StartingTube = 5;
    a.EndingTube = 96;
    a.HasStandard = True;
    a.StandardTube = 1;
    a.StandardFreq = 50;
    a.HasBlank = False;
    a.BlankTube = 2;
    a.BlankFreq = 40;
    a.SampleDisposition = 2;
    a.ProbeHeight[1] = 70;
    a.ProbeHeight[2] = 100;
    a.ProbeHeight[3] = 105;
    a.ProbeHeight[9] = 70;
    a.ProbeHeight[10] = 30;
    a.TrayGeometryFile = QStringLiteral("/home/lab/KOBRIX/METHODS/Plate96.TGF");
    a.PumpDirection = 2;
    return m;
}

// Holds values at the edges: zero volumes, speeds and frequencies, an empty tray file name and the
// highest colour index, 13. A writer that skipped zero or empty values would shift the lines that
// follow, because the reader goes by position.
MethodRecord FixedAutosampler()
{
    MethodRecord m;
    m.Fixed = True;
    m.Synch = False;
    m.Spillover = False;
    m.NumColors = 1;
    m.NumPures = 1;
    m.ReadTime = 2;
    // 0.1 has no exact binary form, so the read-back test passes only if the text in the file
    // converts to this same Single.
    m.ReadTimePures = 0.1f;
    m.ScanSpeed = 10;
    m.FilterSetting = 1;
    m.PMTVoltage = 900;
    m.DeliveryMethod = 2;
    m.PrintResults = 1;
    m.AmtSolvent = 3;
    m.Repetitions = 1;
    m.FileType = 1;
    m.Operator = QStringLiteral("RK");
    m.StudyId = QStringLiteral("QC run");
    SetColor(m, 1, 682, 700, 5, 10, 13);
    AutosamplerSettings& a = m.ASSettings;
    a.SampleVolume = 1000;
    a.AirVolume = 0;
    a.BackFlowVolume = 0;
    a.FillSpeed = 20;
    a.DispenseSpeed = 40;
    a.FillSpeedFlush = 0;
    a.DispenseSpeedFlush = 10;
    a.FlushTime = 4000;
    a.AirDryTime = 0;
    a.SyringeVolume = 5;
    a.Resolution = 1;
    a.StartingTube = 3;
    a.EndingTube = 48;
    a.HasStandard = True;
    a.StandardTube = 1;
    a.StandardFreq = 0;
    a.HasBlank = True;
    a.BlankTube = 2;
    a.BlankFreq = 10;
    a.SampleDisposition = 1;
    a.ProbeHeight[1] = 60;
    a.ProbeHeight[2] = 90;
    a.ProbeHeight[3] = 146;
    a.ProbeHeight[9] = 0;
    a.ProbeHeight[10] = 25;
    a.PumpDirection = 1;
    return m;
}

// Pairs a stored file with the function that builds the record it stands for. A function rather
// than a record is kept, so each use gets a fresh copy that no earlier test has altered.
struct Kind {
    const char* fixture;
    MethodRecord (*record)();
};
// The write, read-back and locale tests loop over this table. A new kind of method needs a builder
// above, a fixture file and a line here.
const Kind kKinds[] = {
    {"methods/fixed_cuvette.mth", FixedCuvette},
    {"methods/synch_cuvette.mth", SynchCuvette},
    {"methods/both_autosampler.mth", BothAutosampler},
    {"methods/fixed_autosampler.mth", FixedAutosampler},
};

class MethodFileTest : public ::testing::Test {
  protected:
    // The methods folder is set after the reset so that the reset cannot undo it. Relative method
    // names and the search for the default method then resolve inside this test's own folder.
    void SetUp() override
    {
        KOB1::ResetState();
        KOB1::Prefs.MethodsDir = dir.Path();
    }
    // File 5 and the KOB1 state are shared by the whole process. Closing the file here keeps a
    // test that failed halfway from leaving it open for the next one.
    void TearDown() override
    {
        File5().Close();
        KOB1::ResetState();
    }
    // The framework builds a new fixture object for each test, so files written by one test are
    // not seen by another.
    TempFolder dir;
};

// The lines of a fixture, without their CR LF.
std::vector<QByteArray> FixtureLines(const char* name)
{
    // Splitting at LF leaves an empty piece after the last line, which is dropped. A blank line
    // that ends in CR LF still holds its CR at that point, so it is kept as an empty entry and the
    // later indexes still match the file. Entry 0 is the version line and entry 18 the first
    // section title.
    QByteArray bytes = Fixture(QString::fromLatin1(name));
    std::vector<QByteArray> lines;
    for (const QByteArray& l : bytes.split('\n'))
        if (!l.isEmpty())
            lines.push_back(l.endsWith('\r') ? l.left(l.size() - 1) : l);
    return lines;
}

// The inverse of FixtureLines: every line gets CR LF, the last one too. A test can therefore cut
// or replace entries and still write a file with well-formed line ends.
QByteArray JoinLines(const std::vector<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

// The whole text of the reader's failure box, with single CR characters as line breaks. The tests
// compare it exactly, so a change of wording in the reader has to be made here as well.
QString FailureText(const QString& offending)
{
    return QStringLiteral("Invalid Methods File.  RUN ABORTED.\rOffending string : ") + offending +
           QStringLiteral("\rPlease rebuild or try a different methods file.");
}

}  // namespace

TEST_F(MethodFileTest, WritesEachKindByteForByte)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.fixture);
        KOB1::CurMethod = k.record();
        // The same name is used for each kind, so from the second round on the writer also
        // replaces a file that already exists.
        const QString path = dir.File(QStringLiteral("out.mth"));
        ASSERT_TRUE(WriteMethodFile(path));
        EXPECT_EQ(ReadBytes(path), Fixture(QString::fromLatin1(k.fixture)));
    }
}

TEST_F(MethodFileTest, ReadsEachKindBackIntoTheSameRecord)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.fixture);
        // The record is emptied and the error flag raised before each read. A field the reader
        // missed then shows as a difference, and the flag check proves that a successful read
        // clears it instead of merely leaving it alone.
        KOB1::CurMethod = MethodRecord{};
        KOB1::MethodReadError = True;
        EXPECT_TRUE(ReadMethodFile(FixturePath(QString::fromLatin1(k.fixture))));
        EXPECT_FALSE(IsSet(KOB1::MethodReadError));
        EXPECT_TRUE(KOB1::CurMethod == k.record());
        EXPECT_FALSE(File5().IsOpen());
    }
}

TEST_F(MethodFileTest, AGermanLocaleChangesNoByte)
{
    // The name is copied into a string because setlocale returns a pointer to storage that the
    // next call may overwrite.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        // On a developer's machine a missing locale skips the test, but where CI is set it fails,
        // so the check cannot silently drop out of the automated runs.
        if (std::getenv("CI"))
            FAIL() << "the de_DE.UTF-8 locale is missing";
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    }
    const QLocale qtBefore;
    // Qt keeps its own default locale apart from the C library's, and number formatting may go
    // through either, so both are switched. With a decimal comma 397.5 would come out as 397,5,
    // which the reader would take as two values.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.fixture);
        KOB1::CurMethod = k.record();
        const QString path = dir.File(QStringLiteral("de.mth"));
        ASSERT_TRUE(WriteMethodFile(path));
        EXPECT_EQ(ReadBytes(path), Fixture(QString::fromLatin1(k.fixture)));
        KOB1::CurMethod = MethodRecord{};
        EXPECT_TRUE(ReadMethodFile(path));
        EXPECT_TRUE(KOB1::CurMethod == k.record());
    }
    // Both settings apply to the whole process, so the values saved at the start are put back for
    // the tests that follow.
    QLocale::setDefault(qtBefore);
    std::setlocale(LC_ALL, before.c_str());
}

TEST_F(MethodFileTest, WrittenTextsStayOnTheirLine)
{
    KOB1::CurMethod = FixedCuvette();
    // Covers the three kinds of line break. CR LF becomes one blank, not two, and a lone CR or LF
    // becomes one blank each, giving "J S x y". A break written as it stands would push the study
    // line and the section title down, and the reader would take the wrong text for each.
    KOB1::CurMethod.Operator = QStringLiteral("J\r\nS\rx\ny");
    KOB1::CurMethod.StudyId = QStringLiteral("a\n");
    const QString path = dir.File(QStringLiteral("t.mth"));
    ASSERT_TRUE(WriteMethodFile(path));
    const QByteArray bytes = ReadBytes(path);
    // The match runs from the line end before Operator to the section title, so it also proves
    // that no extra line slipped in. The blank after "a" is the replaced LF; it is not trimmed.
    EXPECT_TRUE(bytes.contains("\r\nOperator?=J S x y\r\nStudyId?=a \r\nFIXED SCAN SECTION\r\n"));
    KOB1::CurMethod = MethodRecord{};
    EXPECT_TRUE(ReadMethodFile(path));
    // The colours come back only if the section title was still found right after the 18 header
    // lines.
    EXPECT_EQ(KOB1::CurMethod.Colors, FixedCuvette().Colors);
}

TEST_F(MethodFileTest, WritingNeverChangesTheCurrentFolderAndNamesKeepTheirCase)
{
    const QString cwd = QDir::currentPath();
    KOB1::CurMethod = FixedCuvette();
    ASSERT_TRUE(WriteMethodFile(QStringLiteral("Mixed.Case.mth")));  // relative: the METHODS folder
    EXPECT_EQ(QDir::currentPath(), cwd);
    EXPECT_EQ(ReadBytes(dir.File(QStringLiteral("Mixed.Case.mth"))),
              Fixture(QStringLiteral("methods/fixed_cuvette.mth")));
    // Tells something only on a file system that distinguishes letter case, where an upper-case
    // copy would be a second file.
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("MIXED.CASE.MTH"))));
    // An existing file is replaced whole.
    WriteBytes(dir.File(QStringLiteral("old.mth")), QByteArray(5000, 'x'));
    KOB1::CurMethod = SynchCuvette();
    ASSERT_TRUE(WriteMethodFile(dir.File(QStringLiteral("old.mth"))));
    EXPECT_EQ(ReadBytes(dir.File(QStringLiteral("old.mth"))),
              Fixture(QStringLiteral("methods/synch_cuvette.mth")));
}

TEST_F(MethodFileTest, AFailedWriteIsReported)
{
    ScriptedPlatform sys;
    // The parent folders do not exist, so the file cannot be created. The system's wording of the
    // error varies, which is why any box text is accepted first and only its fixed parts are
    // checked afterwards.
    const QString path = dir.File(QStringLiteral("missing/folder/m.mth"));
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX ERROR"), vbOK);
    KOB1::CurMethod = FixedCuvette();
    EXPECT_FALSE(WriteMethodFile(path));
    ASSERT_EQ(sys.history.size(), 1u);
    EXPECT_TRUE(sys.history[0].text.startsWith(path + QStringLiteral(": ")));
    EXPECT_GT(sys.history[0].text.size(), path.size() + 2);  // the error text follows
    EXPECT_EQ(sys.history[0].icon, vbExclamation);
    EXPECT_FALSE(QFile::exists(path));
}

// Each case replaces one header line of a good file and checks the field it feeds. The two kinds
// of flag lean opposite ways: Fixed and Synch are false only for the exact text "False", while
// PrintResults is on only for the exact text "True". A stray blank or another letter case
// therefore gives -1 for the first kind and 0 for the second.
TEST_F(MethodFileTest, TextLinesMapAsTheirTablesSay)
{
    // line index (0-based), text written there, field check
    struct Case {
        const char* name;
        // Counts from 0 with the version line as 0, so 9 is the filter line and 16 the operator
        // line.
        int line;
        const char* value;
        std::function<bool(const MethodRecord&)> holds;
    } cases[] = {
        {"lower-case false reads as true", 1, "Fixed?=false",
         [](const MethodRecord& m) { return m.Fixed == -1; }},
        {"False with a blank reads as true", 2, "Synch?=False ",
         [](const MethodRecord& m) { return m.Synch == -1; }},
        {"False reads as 0", 3, "Spillover?=False", [](const MethodRecord& m) { return m.Spillover == 0; }},
        {"lower-case true prints nothing", 12, "PrintResults?=true",
         [](const MethodRecord& m) { return m.PrintResults == 0; }},
        {"True with a trailing blank prints nothing", 12, "PrintResults?=True ",
         [](const MethodRecord& m) { return m.PrintResults == 0; }},
        {"True prints", 12, "PrintResults?=True", [](const MethodRecord& m) { return m.PrintResults == 1; }},
        {"an unknown filter keeps the previous one", 9, "FilterSetting?=450 nm",
         [](const MethodRecord& m) { return m.FilterSetting == 5; }},
        {"filters match exactly", 9, "FilterSetting?=none",
         [](const MethodRecord& m) { return m.FilterSetting == 5; }},
        {"1% transmittance", 9, "FilterSetting?=1% transmittance",
         [](const MethodRecord& m) { return m.FilterSetting == 8; }},
        {"autosampler", 11, "DeliveryMethod?=AutoSampler",
         [](const MethodRecord& m) { return m.DeliveryMethod == 2; }},
        {"any other delivery is the cuvette", 11, "DeliveryMethod?=Autosampler",
         [](const MethodRecord& m) { return m.DeliveryMethod == 1; }},
        {"Macintosh", 15, "FileType?=Macintosh", [](const MethodRecord& m) { return m.FileType == 2; }},
        {"any other file type is DOS/Windows", 15, "FileType?=MAC",
         [](const MethodRecord& m) { return m.FileType == 1; }},
        {"the key is never compared", 16, "Whatever?=a=b",
         [](const MethodRecord& m) { return m.Operator == "a=b"; }},
        {"a line without = is its value", 17, "no key here",
         [](const MethodRecord& m) { return m.StudyId == "no key here"; }},
        {"halves go to the even neighbour", 4, "No.Colors?=2.5",
         [](const MethodRecord& m) { return m.NumColors == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = FixtureLines("methods/fixed_cuvette.mth");
        lines[size_t(c.line)] = c.value;
        lines.resize(18);  // no section: nothing depends on the colour count
        WriteBytes(dir.File(QStringLiteral("t.mth")), JoinLines(lines));
        KOB1::CurMethod = MethodRecord{};
        // The marker 5 shows whether an unknown filter text leaves the old value. The fixture's
        // own filter line gives 2, so 5 can survive only when the replaced line matched no filter.
        KOB1::CurMethod.FilterSetting = 5;
        EXPECT_TRUE(ReadMethodFile(dir.File(QStringLiteral("t.mth"))));
        EXPECT_TRUE(c.holds(KOB1::CurMethod));
    }
}

// The version is compared as text, not as a number: "12.0" and " 12" are refused although both
// equal 12. It is checked before anything is stored, so the record must come through unchanged.
TEST_F(MethodFileTest, TheVersionMustBe12)
{
    // Two hundred digits are enough to reach the cut: the box shows the first 80 characters and an
    // ellipsis, with the closing full stop after it.
    const QString longValue = QString(200, QLatin1Char('9'));
    struct Case {
        const char* name;
        QByteArray line;
        QString found;  // as the box quotes it
    } cases[] = {
        {"older", "Version?=11", QStringLiteral("11")},
        {"newer", "Version?=13", QStringLiteral("13")},
        {"the same number in another form", "Version?=12.0", QStringLiteral("12.0")},
        {"a blank before it", "Version?= 12", QStringLiteral(" 12")},
        {"a long value is quoted cut", "Version?=" + longValue.toLatin1(),
         longValue.left(80) + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform sys;
        auto lines = FixtureLines("methods/fixed_cuvette.mth");
        lines[0] = c.line;
        WriteBytes(dir.File(QStringLiteral("v.mth")), JoinLines(lines));
        sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"),
                         FailureText(QStringLiteral("Method file version mismatch.  Expected 12 but found ") +
                                     c.found + QStringLiteral(".")),
                         vbOKOnly | vbExclamation, vbOK);
        // A filled record, not an empty one, so that clearing it before the version check would
        // show up as well as storing into it.
        const MethodRecord before = SynchCuvette();
        KOB1::CurMethod = before;
        EXPECT_FALSE(ReadMethodFile(dir.File(QStringLiteral("v.mth"))));
        EXPECT_TRUE(IsSet(KOB1::MethodReadError));
        EXPECT_TRUE(KOB1::CurMethod == before);  // nothing stored
        EXPECT_EQ(sys.beeps, 2);                 // the mismatch's and the report's
        EXPECT_FALSE(File5().IsOpen());
    }
}

// What is not a method file is refused with the reason, without being opened
// (a FIFO would wait for a writer, a device might never end), and so is a
// file larger than any method file; one of exactly 1 MiB is still read.
TEST_F(MethodFileTest, FoldersFifosDevicesAndHugeFilesAreRefused)
{
    const QString fifo = dir.File(QStringLiteral("fifo.mth"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.File(QStringLiteral("folder.mth"));
    ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("folder.mth")));
    const QString huge = dir.File(QStringLiteral("huge.mth"));
    // The content starts as a valid method, so the size alone can be the reason for the refusal.
    // One byte over the limit tests the boundary together with the file of exactly 1 MiB below.
    WriteBytes(huge, Fixture(QStringLiteral("methods/fixed_cuvette.mth")));
    ASSERT_TRUE(QFile::resize(huge, MaxTextFileBytes + 1));  // sparse: no megabyte written
    struct Case {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"a FIFO", fifo, "it is not a file"},
        {"a folder", folder, "it is not a file"},
        {"a device", QStringLiteral("/dev/zero"), "it is not a file"},
        {"larger than 1 MiB", huge, "it is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform sys;
        sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"),
                         FailureText(c.path + QStringLiteral(": ") + QString::fromLatin1(c.reason)),
                         vbOKOnly | vbExclamation, vbOK);
        // The record is filled again for each case, to show that a refused path leaves it
        // untouched just as a wrong version does.
        KOB1::CurMethod = SynchCuvette();
        EXPECT_FALSE(ReadMethodFile(c.path));
        EXPECT_TRUE(IsSet(KOB1::MethodReadError));
        EXPECT_TRUE(KOB1::CurMethod == SynchCuvette());
        EXPECT_FALSE(File5().IsOpen());
    }

    // Exactly 1 MiB: what follows line 18 and its sections ends the reading.
    QByteArray bytes = Fixture(QStringLiteral("methods/fixed_cuvette.mth"));
    // The padding forms one long last line without a line end. It stands where a section title
    // could come, matches none, and so ends the reading without failure.
    bytes += QByteArray(MaxTextFileBytes - bytes.size(), 'x');
    WriteBytes(huge, bytes);
    // Guards the arithmetic above: with a wrong size the read would still succeed but would no
    // longer test the limit.
    ASSERT_EQ(QFileInfo(huge).size(), MaxTextFileBytes);
    KOB1::CurMethod = MethodRecord{};
    EXPECT_TRUE(ReadMethodFile(huge));
    EXPECT_TRUE(KOB1::CurMethod == FixedCuvette());
}

// A text quoted from the file into the failure box is cut to a readable
// length, however long its line.
TEST_F(MethodFileTest, AnOffendingTextIsQuotedCut)
{
    ScriptedPlatform sys;
    auto lines = FixtureLines("methods/fixed_cuvette.mth");
    const QByteArray row = " 488 520 5 5 " + QByteArray(100000, '7');  // no colour index can be that
    lines[20] = row;
    WriteBytes(dir.File(QStringLiteral("f.mth")), JoinLines(lines));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"),
                     FailureText(QString::fromLatin1(row.left(80)) + QChar(0x2026)), vbOKOnly | vbExclamation,
                     vbOK);
    EXPECT_FALSE(ReadMethodFile(dir.File(QStringLiteral("f.mth"))));
}

// Each failure: the offending text, and what the record holds afterwards.
TEST_F(MethodFileTest, FailuresReportTheirOffendingText)
{
    struct Case {
        const char* name;
        const char* fixture;
        std::function<void(std::vector<QByteArray>&)> edit;
        const char* offending;
        std::function<bool(const MethodRecord&)> holds;  // against the preset record
    } cases[] = {
        {"file ends after line 9", "methods/fixed_cuvette.mth", [](auto& l) { l.resize(9); }, "&^EOF^&",
         [](const MethodRecord& m) {
             return m.ScanSpeed == 480 && m.FilterSetting == 7 && m.PMTVoltage == -1;
         }},
        {"file ends after line 16", "methods/fixed_cuvette.mth", [](auto& l) { l.resize(16); }, "&^EOF^&",
         [](const MethodRecord& m) { return m.FileType == 1 && m.Operator == "Müller"; }},
        {"file ends after line 17", "methods/fixed_cuvette.mth", [](auto& l) { l.resize(17); }, "&^EOF^&",
         [](const MethodRecord& m) { return m.Operator == "JS" && m.StudyId.isEmpty(); }},
        {"a number that is not one: the last text read", "methods/fixed_cuvette.mth",
         [](auto& l) { l[4] = "No.Colors?=three"; }, "True",
         [](const MethodRecord& m) { return m.Spillover == -1 && m.NumColors == 2 && m.NumPures == 2; }},
        {"a number after the filter line", "methods/fixed_cuvette.mth",
         [](auto& l) { l[10] = "PMTVoltage?=8OO"; }, "350 nm",
         [](const MethodRecord& m) { return m.FilterSetting == 2 && m.PMTVoltage == -1; }},
        {"a comma in a number shifts every later line", "methods/fixed_cuvette.mth",
         [](auto& l) { l[6] = "ReadTime?=1,5"; }, "480",
         [](const MethodRecord& m) {
             // "1,5" fills two number fields, so ReadTime gets 1 and ReadTimePures 5. The next
             // line's 10 then lands in ScanSpeed, and the filter read meets "480", matches nothing
             // and keeps the preset 7. The voltage read finally meets "350 nm" and fails, which
             // leaves "480" as the last text read.
             return m.ReadTime == 1 && m.ReadTimePures == 5 && m.ScanSpeed == 10 && m.FilterSetting == 7;
         }},
        {"a colour count of 31", "methods/fixed_cuvette.mth", [](auto& l) { l[4] = "No.Colors?=31"; }, "31",
         [](const MethodRecord& m) { return m.NumColors == 2 && m.NumPures == 2; }},
        {"a number in the SYNCH section", "methods/synch_cuvette.mth",
         [](auto& l) {
             // The slit is changed to 6 because the fixture and the preset both hold 4; otherwise
             // the check could not tell that this line was read before the failure.
             l[19] = "ExSl?=6";
             l[21] = "LowerLimit?=abc";
         },
         "SYNCH SCAN SECTION", [](const MethodRecord& m) { return m.SynchExSl == 6 && m.LowerLimit == 360; }},
        {"a number in the AUTOSAMPLER section", "methods/both_autosampler.mth",
         [](auto& l) { l[47] = "BlankTube?=x"; }, "False",
         [](const MethodRecord& m) {
             return m.ASSettings.StandardTube == 1 && m.ASSettings.HasBlank == 0 &&
                    m.ASSettings.BlankTube == 0;
         }},
        {"the file ends inside the AUTOSAMPLER section", "methods/both_autosampler.mth",
         [](auto& l) { l.resize(40); }, "&^EOF^&",
         [](const MethodRecord& m) {
             return m.ASSettings.SyringeVolume == 10 && m.ASSettings.Resolution == 0;
         }},
        {"a short colour row", "methods/fixed_cuvette.mth",
         [](auto& l) { l[21] = " 397.5         450           2.5           7.5"; },
         " 397.5         450           2.5           7.5",
         [](const MethodRecord& m) { return m.Colors.ExWl[1] == 488 && m.Colors.ExWl[2] == 0; }},
        {"a colour row that is not numeric", "methods/fixed_cuvette.mth",
         [](auto& l) { l[20] = " 488  520  5  5  Red"; }, " 488  520  5  5  Red",
         [](const MethodRecord& m) { return m.Colors.ExWl[1] == 0; }},
        {"a colour row with a sixth value", "methods/fixed_cuvette.mth",
         [](auto& l) { l[20] = "488 520 5 5 3 1"; }, "488 520 5 5 3 1",
         [](const MethodRecord& m) { return m.Colors.ExWl[1] == 0; }},
        {"a colour index of 14", "methods/fixed_cuvette.mth", [](auto& l) { l[22] = " 340 380.5 10 20 14 "; },
         " 340 380.5 10 20 14 ",
         [](const MethodRecord& m) { return m.Colors.ExWl[2] == 397.5f && m.Colors.ExWl[3] == 0; }},
        {"a colour index of -2", "methods/fixed_cuvette.mth", [](auto& l) { l[20] = "488,520,5,5,-2"; },
         "488,520,5,5,-2", [](const MethodRecord& m) { return m.Colors.ColorIdx[1] == 0; }},
        {"fewer colour rows than colours", "methods/fixed_cuvette.mth", [](auto& l) { l.resize(22); },
         "&^EOF^&",
         [](const MethodRecord& m) { return m.Colors.ExWl[2] == 397.5f && m.Colors.ExWl[3] == 0; }},
        {"no column titles", "methods/fixed_cuvette.mth", [](auto& l) { l.resize(19); }, "&^EOF^&",
         [](const MethodRecord& m) { return m.NumColors == 3 && m.Colors.ExWl[1] == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform sys;
        auto lines = FixtureLines(c.fixture);
        c.edit(lines);
        WriteBytes(dir.File(QStringLiteral("f.mth")), JoinLines(lines));
        sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), FailureText(QString::fromUtf8(c.offending)),
                         vbOKOnly | vbExclamation, vbOK);
        KOB1::CurMethod = SynchCuvette();  // the preset values
        KOB1::CurMethod.ASSettings = AutosamplerSettings{};
        EXPECT_FALSE(ReadMethodFile(dir.File(QStringLiteral("f.mth"))));
        EXPECT_TRUE(IsSet(KOB1::MethodReadError));
        EXPECT_TRUE(c.holds(KOB1::CurMethod));
        // One beep, from the failure report. A version mismatch gives two because it sounds its
        // own first.
        EXPECT_EQ(sys.beeps, 1);
        EXPECT_FALSE(File5().IsOpen());
    }
}

// After the 18 header lines the reader tries the section titles in a fixed order: FIXED, SYNCH,
// AUTOSAMPLER. A section may be left out, but one that comes late is not gone back for, and a
// title that does not fit ends the reading as a success. The header values are stored in either
// case.
TEST_F(MethodFileTest, SectionsAreReadOnlyInTheirOrder)
{
    // A file that ends after line 18 keeps the previous table and settings.
    auto lines = FixtureLines("methods/both_autosampler.mth");
    std::vector<QByteArray> head(lines.begin(), lines.begin() + 18);
    WriteBytes(dir.File(QStringLiteral("a.mth")), JoinLines(head));
    // This preset differs from the file in colours and settings, so values that are equal
    // afterwards were kept and not read.
    KOB1::CurMethod = FixedAutosampler();
    EXPECT_TRUE(ReadMethodFile(dir.File(QStringLiteral("a.mth"))));
    EXPECT_EQ(KOB1::CurMethod.Colors, FixedAutosampler().Colors);
    EXPECT_EQ(KOB1::CurMethod.ASSettings, FixedAutosampler().ASSettings);
    EXPECT_EQ(KOB1::CurMethod.StudyId, QStringLiteral("Urine=spot, 24 h"));

    // SYNCH before FIXED: the SYNCH section is read, the FIXED one after it is not.
    std::vector<QByteArray> swapped = head;
    swapped.insert(swapped.end(), lines.begin() + 22, lines.begin() + 29);  // SYNCH section
    swapped.insert(swapped.end(), lines.begin() + 18, lines.begin() + 22);  // FIXED section
    swapped.insert(swapped.end(), lines.begin() + 29, lines.end());         // AUTOSAMPLER
    WriteBytes(dir.File(QStringLiteral("b.mth")), JoinLines(swapped));
    KOB1::CurMethod = FixedAutosampler();
    EXPECT_TRUE(ReadMethodFile(dir.File(QStringLiteral("b.mth"))));
    EXPECT_EQ(KOB1::CurMethod.LowerLimit, 300);
    EXPECT_EQ(KOB1::CurMethod.ScanDataInterval, 1);
    EXPECT_EQ(KOB1::CurMethod.Colors, FixedAutosampler().Colors);
    // The autosampler section is intact but comes after the misplaced FIXED title, where the
    // reading has already ended, so its settings are not taken either.
    EXPECT_EQ(KOB1::CurMethod.ASSettings, FixedAutosampler().ASSettings);

    // Any other text after line 18 ends the reading without failure; titles
    // match exactly.
    std::vector<QByteArray> other = head;
    other.push_back("fixed scan section");
    other.insert(other.end(), lines.begin() + 19, lines.end());
    WriteBytes(dir.File(QStringLiteral("c.mth")), JoinLines(other));
    KOB1::CurMethod = FixedAutosampler();
    EXPECT_TRUE(ReadMethodFile(dir.File(QStringLiteral("c.mth"))));
    EXPECT_EQ(KOB1::CurMethod.Colors, FixedAutosampler().Colors);
    // The preset has no synchronous limits, so 0 instead of the file's 300 shows that the sections
    // after the unknown title were not read.
    EXPECT_EQ(KOB1::CurMethod.LowerLimit, 0);
}

// The AUTOSAMPLER section is read by its title alone: a "Cuvette" method
// that holds one (written by hand, or edited) still takes its settings.
TEST_F(MethodFileTest, TheAutosamplerSectionIsReadWhateverTheDeliveryLineSays)
{
    // Both texts give delivery 1, the second because only the exact spelling "AutoSampler" selects
    // 2.
    for (const char* delivery : {"DeliveryMethod?=Cuvette", "DeliveryMethod?=autosampler"}) {
        SCOPED_TRACE(delivery);
        auto lines = FixtureLines("methods/both_autosampler.mth");
        lines[11] = delivery;
        WriteBytes(dir.File(QStringLiteral("d.mth")), JoinLines(lines));
        KOB1::CurMethod = MethodRecord{};
        EXPECT_TRUE(ReadMethodFile(dir.File(QStringLiteral("d.mth"))));
        EXPECT_EQ(KOB1::CurMethod.DeliveryMethod, 1);
        EXPECT_EQ(KOB1::CurMethod.ASSettings, BothAutosampler().ASSettings);
    }
}

// The writer turns any of these non-zero flags into "True", so 1 and -1 give the same bytes. The
// reader then settles on one form: -1 for the scan and autosampler flags but 1 for PrintResults. A
// record can thus change its flag values in a round trip without changing its meaning.
TEST_F(MethodFileTest, TrueFlagsReadBackAsTheScreenStoresThem)
{
    KOB1::CurMethod = FixedAutosampler();
    KOB1::CurMethod.Fixed = 1;
    KOB1::CurMethod.Spillover = 1;
    KOB1::CurMethod.PrintResults = -1;
    KOB1::CurMethod.ASSettings.HasStandard = 1;  // as the built-in defaults store it
    KOB1::CurMethod.ASSettings.HasBlank = 1;
    const QString path = dir.File(QStringLiteral("flags.mth"));
    ASSERT_TRUE(WriteMethodFile(path));
    // The fixture was made from a record without spillover, so that one line is altered to match
    // the flag set above. The other flags were already true there and need no edit.
    EXPECT_EQ(ReadBytes(path), Fixture(QStringLiteral("methods/fixed_autosampler.mth"))
                                   .replace("Spillover?=False", "Spillover?=True"));
    KOB1::CurMethod = MethodRecord{};
    ASSERT_TRUE(ReadMethodFile(path));
    EXPECT_EQ(KOB1::CurMethod.Fixed, -1);
    EXPECT_EQ(KOB1::CurMethod.Spillover, -1);
    EXPECT_EQ(KOB1::CurMethod.PrintResults, 1);
    EXPECT_EQ(KOB1::CurMethod.ASSettings.HasStandard, -1);  // through the check box
    EXPECT_EQ(KOB1::CurMethod.ASSettings.HasBlank, -1);
}

namespace {
// Records the control writes and runs the check boxes' handlers as the
// dialog does: a changed box sets its flag, -1 ticked.
class RecordingControls : public AutosamplerControls {
  public:
    // Installs itself for its lifetime and remembers the controls it displaced; the destructor
    // puts them back. Instances must therefore end in the reverse order of their creation, as
    // local variables do.
    RecordingControls() { previous_ = SetAutosamplerControls(this); }
    ~RecordingControls() override { SetAutosamplerControls(previous_); }
    void SelectResolution(Integer index) override
    {
        calls.push_back("Resolution " + std::to_string(index));
        KOB1::CurMethod.ASSettings.Resolution = index;
    }
    void SetStandardBox(bool ticked) override
    {
        // The call is recorded even when the box already has that state, but the flag is written
        // only on a change. A test can so see both what was asked for and whether the handler
        // would have run.
        calls.push_back(std::string("StandardBox ") + (ticked ? "on" : "off"));
        if (ticked != standard) {
            standard = ticked;
            KOB1::CurMethod.ASSettings.HasStandard = ticked ? True : False;
        }
    }
    void SetBlankBox(bool ticked) override
    {
        calls.push_back(std::string("BlankBox ") + (ticked ? "on" : "off"));
        if (ticked != blank) {
            blank = ticked;
            KOB1::CurMethod.ASSettings.HasBlank = ticked ? True : False;
        }
    }
    void HideFreqLabel() override { calls.push_back("FreqLabel hidden"); }
    void HideIncrementInfoAndSelectSampleVolume() override { calls.push_back("IncrementInfo hidden"); }

    std::vector<std::string> calls;
    // Both boxes start ticked, so setting one on at once changes nothing and leaves its flag
    // alone. A test that needs the handler to run must clear the box first, as the built-in
    // defaults test does.
    bool standard = true;
    bool blank = true;

  private:
    AutosamplerControls* previous_ = nullptr;
};
}  // namespace

TEST_F(MethodFileTest, TheReaderSetsTheCheckBoxesOfTheAutosamplerDialog)
{
    RecordingControls controls;
    KOB1::CurMethod = MethodRecord{};
    ASSERT_TRUE(ReadMethodFile(FixturePath(QStringLiteral("methods/both_autosampler.mth"))));
    // The standard box is cleared before it is ticked. As it starts ticked, the tick alone would
    // be no change and would not run the handler; after the clearing, the flag goes to 0 and then
    // to -1. The blank box only needs the one change to off.
    EXPECT_EQ(controls.calls,
              (std::vector<std::string>{"StandardBox off", "StandardBox on", "BlankBox off"}));
    EXPECT_TRUE(controls.standard);
    EXPECT_FALSE(controls.blank);
    EXPECT_TRUE(KOB1::CurMethod == BothAutosampler());
}

TEST_F(MethodFileTest, NewMethodWithoutDefaultFileTakesTheBuiltInValues)
{
    RecordingControls controls;
    controls.standard = false;
    // Starts from a full record and not an empty one, so that each value left over from the
    // previous method shows up in the comparison with the expected record.
    KOB1::CurMethod = BothAutosampler();
    KOB1::CurMethod.MethodFileName = QStringLiteral("/x/old.mth");
    KOB1::CurMethod.MethodFromFile = True;
    KOB1::CurMethod.Colors.ExWl[0] = 7;  // row 0 holds no colour and is left alone
    KOB1::CurMethod.ASSettings.TrayMaxPos = 96;
    KOB1::MethodChanged = True;
    KOB1::CurrentSample = 40;
    ASSERT_EQ(LoadDefaultMethod(), DefaultMethodSource::BuiltIn);

    // Lists what a new method must hold. Fields not set here are expected at their initial values,
    // which includes an empty file name, operator and study and cleared colour rows from 1 on. Row
    // 0, TrayMaxPos and the tray file are set to their old values because the defaults leave them
    // alone.
    MethodRecord want;
    want.Fixed = -1;
    want.Spillover = -1;
    want.Synch = 0;
    want.PMTVoltage = 820;
    want.FilterSetting = 2;
    want.NumColors = 1;
    want.NumPures = 1;
    want.ScanSpeed = 480;
    want.ReadTime = 1;
    want.ReadTimePures = 10;
    // The synchronous settings get defaults although Synch is off, so the old method's limits of
    // 300 and 750 do not linger.
    want.SynchExSl = 4;
    want.SynchEmSl = 4;
    want.LowerLimit = 360;
    want.UpperLimit = 700;
    want.MonochromatorOffset = 15;
    want.ScanDataInterval = 0.5f;
    want.FileType = 1;
    want.DeliveryMethod = 1;
    want.PrintResults = 0;
    want.AmtSolvent = 2;
    want.StartSampleNumber = 1;
    want.Repetitions = 1;
    want.Colors.ExWl[0] = 7;
    AutosamplerSettings& a = want.ASSettings;
    a.DispenseSpeed = 10;
    a.FillSpeedFlush = 10;
    a.DispenseSpeedFlush = 10;
    a.SyringeVolume = 10;
    a.SampleVolume = 750;
    a.BackFlowVolume = 0;
    a.AirVolume = 500;
    a.FillSpeed = 15;
    a.FlushTime = 8000;
    a.AirDryTime = 15;
    a.Resolution = 1;
    a.StandardTube = 1;
    a.StandardFreq = 50;
    a.BlankFreq = 50;
    a.HasStandard = 1;  // the ticked box's -1 is overwritten
    a.BlankTube = 2;
    // Set without a call to the blank box, which is why the recorded calls at the end contain no
    // BlankBox entry.
    a.HasBlank = 1;
    a.SampleDisposition = 1;
    a.PumpDirection = 1;
    a.TrayMaxPos = 96;
    a.EndingTube = 96;
    a.StartingTube = 5;
    a.ProbeHeight[1] = 70;
    a.ProbeHeight[2] = 100;
    a.ProbeHeight[3] = 105;
    a.ProbeHeight[9] = 70;
    a.ProbeHeight[10] = 30;
    a.TrayGeometryFile = QStringLiteral("/home/lab/KOBRIX/METHODS/Plate96.TGF");  // not a default
    EXPECT_TRUE(KOB1::CurMethod == want);
    EXPECT_EQ(KOB1::LineEnd, QStringLiteral("\r\n"));
    EXPECT_EQ(KOB1::CurrentSample, 1);
    EXPECT_EQ(KOB1::MethodChanged, 0);
    EXPECT_EQ(KOB1::ValidationDB.CtlGroupNo, 1);
    EXPECT_EQ(KOB1::ValidationDB.BlankGroupNo, 1);
    EXPECT_EQ(KOB1::SelHeight, 105);
    EXPECT_EQ(KOB1::CurProbeHeight, 0);
    EXPECT_EQ(KOB1::SelKind.toInt(), 3);
    EXPECT_EQ(KOB1::XOffset.toInt(), 0);
    EXPECT_TRUE(KOB1::YOffset.isValid());
    // The order is part of the check. The standard box was cleared at the start, so ticking it
    // runs its handler and stores -1; the later assignment of 1 has to follow it to give the
    // expected flag.
    EXPECT_EQ(controls.calls, (std::vector<std::string>{"Resolution 1", "StandardBox on", "FreqLabel hidden",
                                                        "IncrementInfo hidden"}));
}

TEST_F(MethodFileTest, NewMethodReadsDefaultMth)
{
    WriteBytes(dir.File(QStringLiteral("default.mth")), Fixture(QStringLiteral("methods/synch_cuvette.mth")));
    KOB1::CurrentSample = 40;
    // A marker that is in neither the fixture nor the built-in values, to show that the two
    // sources are not mixed: when a default file is read, the built-in settings are not applied
    // first.
    KOB1::CurMethod.ASSettings.SampleVolume = 123;
    ASSERT_EQ(LoadDefaultMethod(), DefaultMethodSource::DefaultFile);
    MethodRecord want = SynchCuvette();
    want.MethodFileName = dir.File(QStringLiteral("default.mth"));
    want.ASSettings.SampleVolume = 123;  // no AUTOSAMPLER section, no built-in settings
    EXPECT_TRUE(KOB1::CurMethod == want);
    // Unlike the built-in values, which set the current sample to 1, reading a default file leaves
    // it as it was.
    EXPECT_EQ(KOB1::CurrentSample, 40);
    EXPECT_FALSE(IsSet(KOB1::MethodReadError));

    // A default.mth that fails is reported and what was read stays.
    ScriptedPlatform sys;
    auto lines = FixtureLines("methods/fixed_cuvette.mth");
    lines.resize(9);
    WriteBytes(dir.File(QStringLiteral("default.mth")), JoinLines(lines));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), FailureText(QStringLiteral("&^EOF^&")),
                     vbOKOnly | vbExclamation, vbOK);
    // The result names the source that was used, not its success: it is still DefaultFile after a
    // failed read. Callers have to look at MethodReadError to tell the two apart.
    ASSERT_EQ(LoadDefaultMethod(), DefaultMethodSource::DefaultFile);
    EXPECT_TRUE(IsSet(KOB1::MethodReadError));
    // The first load left -240 here, so 480 comes from the cut file, whose last line is the scan
    // speed. The file name is stored in spite of the failure.
    EXPECT_EQ(KOB1::CurMethod.ScanSpeed, 480);
    EXPECT_EQ(KOB1::CurMethod.MethodFileName, dir.File(QStringLiteral("default.mth")));
}

// The exact name "default.mth" wins over other spellings; without it the first match in name order
// is taken, where capitals sort before small letters, so "Default.Mth" comes before "default.mtH".
// The whole name must match, so "default.mth.bak" and "mydefault.mth" do not count.
TEST_F(MethodFileTest, TheNewMethodFileIsFoundInAnyLetterCase)
{
    struct Case {
        const char* what;
        QStringList files;  // in the METHODS folder
        const char* chosen;  // "" for the built-in method
    } cases[] = {
        {"written by the Save-As dialog", {QStringLiteral("default.MTH")}, "default.MTH"},
        {"capitals", {QStringLiteral("DEFAULT.MTH")}, "DEFAULT.MTH"},
        {"the name as written wins", {QStringLiteral("Default.mth"), QStringLiteral("default.mth")}, "default.mth"},
        {"first in name order", {QStringLiteral("default.mtH"), QStringLiteral("Default.Mth")}, "Default.Mth"},
        {"another name", {QStringLiteral("default.mth.bak"), QStringLiteral("mydefault.mth")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, since a file left from an earlier one could be chosen
        // instead.
        TempFolder methods;
        KOB1::Prefs.MethodsDir = methods.Path();
        for (const QString& f : c.files)
            WriteBytes(methods.File(f), Fixture(QStringLiteral("methods/synch_cuvette.mth")));
        KOB1::CurMethod = MethodRecord{};
        const QString chosen = QString::fromLatin1(c.chosen);
        if (chosen.isEmpty()) {
            // Without a match the path still names default.mth in the methods folder, although no
            // such file exists; the load then falls back to the built-in method.
            EXPECT_EQ(DefaultMethodPath(), methods.File(QStringLiteral("default.mth")));
            EXPECT_EQ(LoadDefaultMethod(), DefaultMethodSource::BuiltIn);
            continue;
        }
        EXPECT_EQ(DefaultMethodPath(), methods.File(chosen));
        ASSERT_EQ(LoadDefaultMethod(), DefaultMethodSource::DefaultFile);
        EXPECT_EQ(KOB1::CurMethod.MethodFileName, methods.File(chosen));
        // -240 occurs in the fixture but not in the built-in values, which use 480, so the file
        // was really read.
        EXPECT_EQ(KOB1::CurMethod.ScanSpeed, -240);
    }
}

TEST_F(MethodFileTest, AFileThatCannotBeOpenedIsReported)
{
    ScriptedPlatform sys;
    // The reason after the path is the system's own text, so the box is accepted with any wording
    // and only the path and the colon after it are checked.
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX ERROR"), vbOK);
    const QString path = dir.File(QStringLiteral("none.mth"));
    EXPECT_FALSE(ReadMethodFile(path));
    EXPECT_TRUE(IsSet(KOB1::MethodReadError));
    ASSERT_EQ(sys.history.size(), 1u);
    EXPECT_TRUE(
        sys.history[0].text.contains(QStringLiteral("Offending string : ") + path + QStringLiteral(": ")));
}
