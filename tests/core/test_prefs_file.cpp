// The preferences file KOBRIX.PRF: the writer against hand-made files, the
// reader with its read errors and plate file, the first-run defaults, the
// DATA and METHODS folders of the base folder and the NewFolder name rule.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <clocale>
#include <string>

#include "core/keyed.h"
#include "core/kob1.h"
#include "core/plate_file.h"
#include "core/prefs_file.h"
#include "support/files.h"
#include "support/german_locale.h"
#include "support/scripted_platform.h"
#include "support/startup.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// The base folder exactly as the KOBRIX7 and KOBRIX8 fixtures spell it. It serves as text: tests
// that need real folders or a real plate file swap it, or FixtureTray, for a path in the temporary
// folder.
const QString FixtureBase = QStringLiteral("/home/analyst/KOBRIX");
const QString FixtureTray = QStringLiteral("/home/analyst/KOBRIX/METHODS/Rack96.tgf");

// The tests work on the global KOB1 state, so each one begins with SetStartupState on its own
// temporary folder and ends with file 5 closed, whatever the test left open.
class PrefsFile : public ::testing::Test {
  protected:
    void SetUp() override { SetStartupState(temp.Dir()); }
    // The current folder is put back after this, by startDir.
    void TearDown() override { File5().Close(); }

    // Writes to wherever KOB1::PrefsPath points at the time of the call, so a test that resets or
    // changes that path must do so first.
    void WritePrefsFile(const QByteArray& bytes) { WriteBytes(KOB1::PrefsPath, bytes); }

    // Members are destroyed in reverse order: startDir puts the current folder back before temp
    // goes. Keep this order, or the process could still be standing in the temporary folder when
    // temp is destroyed.
    TempFolder temp;
    CurrentFolderKeeper startDir;
};


}  // namespace

// The comparison is of whole files, so labels, line order, line ends and number texts all count.
// With the autosampler off the plate file is passed in all the same, yet must not be written.
TEST_F(PrefsFile, WrittenFileMatchesTheLayoutWithSevenOrEightLines)
{
    struct Case {
        const char* fixture;
        Integer model, fl, dil, as;
        Flag printer, sampler;
    } cases[] = {
        {"prefs/KOBRIX7.PRF", 2, 1, 2, 3, 1, 0},   // no autosampler: no line 8
        {"prefs/KOBRIX8.PRF", 1, 2, 1, 4, 0, -1},  // autosampler: the plate file in line 8
    };
    for (const Case& c : cases) {
        ScriptedPlatform sys;
        SetPreferences(c.model, c.fl, c.dil, c.as, c.printer, c.sampler, FixtureBase, FixtureTray);
        // Leaves the temporary folder on purpose, so that the check of the current folder below
        // shows that WritePreferences itself changes to it.
        QDir::setCurrent(startDir.Path());
        ASSERT_TRUE(WritePreferences()) << c.fixture;
        EXPECT_EQ(ReadBytes(KOB1::PrefsPath), Fixture(QString::fromLatin1(c.fixture))) << c.fixture;
        // The canonical path is compared because the system reports the current folder with
        // symbolic links resolved, while temp.Path() may still contain one.
        EXPECT_EQ(QDir::currentPath(), QDir(temp.Path()).canonicalPath()) << c.fixture;
    }
}

TEST_F(PrefsFile, AFailedWriteIsShownAndNotReportedAsSaved)
{
    // The folder "gone" is not created, so the file cannot be opened for writing.
    KOB1::PrefsPath = temp.File(QStringLiteral("gone/KOBRIX.PRF"));
    SetPreferences(2, 1, 2, 3, 1, 0, FixtureBase, QString());
    ScriptedPlatform sys;
    sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX"), vbOKOnly | vbExclamation, vbOK,
                            [](const ScriptedPlatform::Interaction& i) {
                                EXPECT_TRUE(i.text.startsWith(KOB1::PrefsPath + QStringLiteral(": ")))
                                    << i.text.toStdString();
                                // The 2 stands for the ": " after the path. A longer text proves
                                // that a reason follows, without tying the test to its wording.
                                EXPECT_GT(i.text.size(), KOB1::PrefsPath.size() + 2);
                            });
    EXPECT_FALSE(WritePreferences());
    EXPECT_FALSE(QFileInfo::exists(KOB1::PrefsPath));
}

// Each fixture is read as it is, without its last line end, and with bare LF ends. The three forms
// of one layout must give identical values.
TEST_F(PrefsFile, ReadsBothLayoutsWhateverTheLineEnds)
{
    // The plate file named by the 8-line fixture, made real in the temporary folder.
    const QString tray = temp.File(QStringLiteral("METHODS/Rack96.tgf"));
    QDir(temp.Path()).mkdir(QStringLiteral("METHODS"));
    WriteBytes(tray, Fixture(QStringLiteral("plates/rack97.tgf")));
    QByteArray eight = Fixture(QStringLiteral("prefs/KOBRIX8.PRF"));
    eight.replace(FixtureTray.toUtf8(), tray.toUtf8());
    const QByteArray seven = Fixture(QStringLiteral("prefs/KOBRIX7.PRF"));
    // Two bytes are cut because the fixtures end in CR LF; cutting one would leave a stray CR in
    // the last value.
    auto noFinal = [](QByteArray b) { return b.chopped(2); };
    auto lfOnly = [](QByteArray b) { return b.replace("\r\n", "\n"); };

    struct Case {
        const char* what;
        QByteArray bytes;
        bool sampler;
    } cases[] = {
        {"7 lines", seven, false},
        {"7 lines, no final line end", noFinal(seven), false},
        {"7 lines, LF", lfOnly(seven), false},
        {"8 lines", eight, true},
        {"8 lines, no final line end", noFinal(eight), true},
        {"8 lines, LF", lfOnly(eight), true},
    };
    for (const Case& c : cases) {
        ScriptedPlatform sys;
        // Clears what the previous row read, so that a value the reader fails to set cannot pass
        // by being left over. The folder and file paths have to be set again afterwards.
        KOB1::ResetState();
        KOB1::AppDir = temp.Dir();
        KOB1::PrefsPath = temp.File(QStringLiteral("KOBRIX.PRF"));
        // A marker one place beyond the plate. The 97 positions of the plate file fill indexes 0
        // to 96, and the reader must leave index 97 alone.
        KOB1::TrayGeometry[97].TubeNumber = -5;
        WritePrefsFile(c.bytes);
        ReadPreferences();
        const Preferences& p = KOB1::Prefs;
        // The flag picks the expected set: the 8-line fixture holds model 1 and ports 2, 1, 4, the
        // 7-line one model 2 and ports 1, 2, 3.
        EXPECT_EQ(p.Fluorimeter, c.sampler ? 1 : 2) << c.what;
        EXPECT_EQ(p.FlComPort, c.sampler ? 2 : 1) << c.what;
        EXPECT_EQ(p.DilComPort, c.sampler ? 1 : 2) << c.what;
        EXPECT_EQ(p.AutoSampComPort, c.sampler ? 4 : 3) << c.what;
        EXPECT_EQ(p.Printer, c.sampler ? 0 : -1) << c.what;  // 1 in the file reads as -1
        EXPECT_EQ(p.AutoSampler, c.sampler ? -1 : 0) << c.what;
        EXPECT_EQ(p.BaseDirectoryPath, FixtureBase) << c.what;
        EXPECT_EQ(p.DataDir, FixtureBase + QStringLiteral("/DATA")) << c.what;
        EXPECT_EQ(p.MethodsDir, FixtureBase + QStringLiteral("/METHODS")) << c.what;
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayGeometryFile, c.sampler ? tray : QString()) << c.what;
        // TrayMaxPos is the index of the last position, not the count: 97 positions give 96.
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, c.sampler ? 96 : 0) << c.what;
        EXPECT_EQ(KOB1::TrayGeometry[96].TubeNumber, c.sampler ? 96 : 0) << c.what;
        EXPECT_EQ(KOB1::TrayGeometry[97].TubeNumber, -5) << c.what;
        EXPECT_FALSE(File5().IsOpen()) << c.what;
    }
}

// Writes, clears and reads back. Two things do not come back as they were set: a printer flag of 1
// returns as -1, and the plate file is lost when the autosampler is off.
TEST_F(PrefsFile, RoundTripKeepsEveryValue)
{
    // Three positions, so TrayMaxPos becomes 2. In each line come X, Y and the tube number; the
    // last one gives X = 11 at index 2.
    const QString tray = temp.File(QStringLiteral("tray.tgf"));
    WriteBytes(tray, "7.5,8.5,0\r\n9,10,1\r\n11,12,2\r\n");
    struct Case {
        Integer model, fl, dil, as;
        Flag printer, sampler;
        // The printer flag expected after reading: 1 and -1 both come back as -1, 0 stays 0.
        Flag printerRead;
    } cases[] = {
        {1, 4, 3, 2, 1, -1, -1}, {2, 3, 3, 3, -1, 0, -1}, {2, 1, 2, 3, 0, -1, 0}, {1, 2, 2, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ScriptedPlatform sys;
        SetPreferences(c.model, c.fl, c.dil, c.as, c.printer, c.sampler, temp.Path(), tray);
        ASSERT_TRUE(WritePreferences());
        // The writer took its values from these globals. Emptying them first means that whatever
        // the checks find can have come from the files alone.
        KOB1::Prefs = Preferences{};
        KOB1::CurMethod.ASSettings = AutosamplerSettings{};
        KOB1::TrayGeometry = TrayTable{};
        ReadPreferences();
        const Preferences& p = KOB1::Prefs;
        EXPECT_EQ(p.Fluorimeter, c.model);
        EXPECT_EQ(p.FlComPort, c.fl);
        EXPECT_EQ(p.DilComPort, c.dil);
        EXPECT_EQ(p.AutoSampComPort, c.as);
        EXPECT_EQ(p.Printer, c.printerRead);
        EXPECT_EQ(p.AutoSampler, c.sampler);
        EXPECT_EQ(p.BaseDirectoryPath, temp.Path());
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayGeometryFile, c.sampler ? tray : QString());
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, c.sampler ? 2 : 0);
        EXPECT_EQ(KOB1::TrayGeometry[2].X, c.sampler ? 11.0f : 0.0f);
    }
}

// The match is exact: "LS-50" gives model 1, and a trailing blank, lower case or an empty value
// gives 2 without an error. The last value puts a second "=" into the line; taking the text after
// that one would wrongly give 1.
TEST_F(PrefsFile, LineOneSelectsTheModel)
{
    const char* values[] = {"LS-50", "LS-50B", "LS-50 ", "ls-50", "", "Fluorimeter?=LS-50"};
    const Integer models[] = {1, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        ScriptedPlatform sys;
        QByteArray bytes = Fixture(QStringLiteral("prefs/KOBRIX7.PRF"));
        bytes.replace("=LS-50B", QByteArray("=") + values[i]);
        WritePrefsFile(bytes);
        ReadPreferences();
        EXPECT_EQ(KOB1::Prefs.Fluorimeter, models[i]) << '"' << values[i] << '"';
    }
}

TEST_F(PrefsFile, UnreadableFileEndsTheProgram)
{
    const QByteArray seven = Fixture(QStringLiteral("prefs/KOBRIX7.PRF"));
    // Cuts the fixture after n complete lines, line end included. n must not exceed the number of
    // lines: a failed search returns -1, which would make the cut position 1.
    auto firstLines = [&](int n) {
        int at = 0;
        for (int i = 0; i < n; ++i)
            at = seven.indexOf("\r\n", at) + 2;
        return seven.left(at);
    };
    // QByteArray::replace changes its object, hence the copy of the shared fixture. If the text to
    // replace is not in the fixture, the file stays readable and the row fails for want of an
    // error.
    auto replaced = [&](const char* from, const char* to) { return QByteArray(seven).replace(from, to); };
    // Seven lines are the minimum, ports run from 1 to 4, and both flags must be numbers. An empty
    // flag counts as an error, not as 0.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"four lines", firstLines(4)},
        {"six lines", firstLines(6)},
        {"empty file", QByteArray()},
        {"port not a number", replaced("FlComPort?=1", "FlComPort?=COM1")},
        {"port 5", replaced("DilComPort?=2", "DilComPort?=5")},
        {"port 0", replaced("AutoSampComPort?=3", "AutoSampComPort?=0")},
        {"port beyond 16 bits", replaced("FlComPort?=1", "FlComPort?=70000")},
        {"printer not a number", replaced("Printer?=1", "Printer?=yes")},
        {"autosampler empty", replaced("AutoSampler?=0", "AutoSampler?=")},
    };
    for (const Case& c : cases) {
        ScriptedPlatform sys;
        sys.ExpectMsgBox(QStringLiteral("KOBRIX"), QStringLiteral("Error reading preferences file."),
                         vbOKOnly, vbOK);
        WritePrefsFile(c.bytes);
        // Under the scripted platform the end of the program arrives as a ProgramEnded exception,
        // which lets the test go on and look at the state left behind.
        EXPECT_THROW(ReadPreferences(), ProgramEnded) << c.what;
        // File 5 must be closed on the way out by exception too, not just after a complete read.
        EXPECT_FALSE(File5().IsOpen()) << c.what;
    }
}

// No file has been written in this test's folder. The reader returns without a box and does not
// fill in the first-run defaults: the model stays 0, where those would give 2.
TEST_F(PrefsFile, MissingFileChangesNothing)
{
    ScriptedPlatform sys;
    KOB1::Prefs.FlComPort = 4;
    ReadPreferences();
    EXPECT_EQ(KOB1::Prefs.FlComPort, 4);
    EXPECT_EQ(KOB1::Prefs.Fluorimeter, 0);
}

// Unlike an error in the first seven lines, trouble with the plate file does not end the program.
// At worst a box names the file, and the plate table keeps its earlier contents.
TEST_F(PrefsFile, PlateFileOfLineEightMayBeAbsentMissingOrUnusable)
{
    QByteArray eight = Fixture(QStringLiteral("prefs/KOBRIX8.PRF"));
    const QByteArray withoutLine8 = eight.left(eight.indexOf("TrayGeometryFile?="));
    const QString missing = temp.File(QStringLiteral("gone.tgf"));
    const QString bad = FixturePath(QStringLiteral("plates/bad_value.tgf"));
    struct Case {
        const char* what;
        QByteArray bytes;
        // The name is kept even when the file is missing or cannot be used; just the positions are
        // not taken over.
        QString tray;     // kept in CurMethod
        bool box;
    } cases[] = {
        {"no line 8", withoutLine8, QString(), false},
        {"empty line 8", withoutLine8 + "TrayGeometryFile?=\r\n", QString(), false},
        {"missing plate file", QByteArray(eight).replace(FixtureTray.toUtf8(), missing.toUtf8()), missing,
         true},
        {"unusable plate file", QByteArray(eight).replace(FixtureTray.toUtf8(), bad.toUtf8()), bad, true},
    };
    for (const Case& c : cases) {
        ScriptedPlatform sys;
        // Recognisable values in the table and in TrayMaxPos: they must survive all four rows, so
        // a plate file that fails part of the way must not leave half its positions behind.
        KOB1::TrayGeometry.fill(TrayPosition{1, 2, 3});
        KOB1::CurMethod.ASSettings.TrayMaxPos = 77;
        if (c.box) {
            const QString tray = c.tray;
            sys.ExpectMsgBoxOfStyle(QStringLiteral("KOBRIX ERROR"), vbOKOnly | vbExclamation, vbOK,
                                    [tray](const ScriptedPlatform::Interaction& i) {
                                        // Asks for the path alone, since the two failing rows may
                                        // give different reasons.
                                        EXPECT_TRUE(i.text.contains(tray)) << i.text.toStdString();
                                    });
        }
        WritePrefsFile(c.bytes);
        ReadPreferences();  // the start-up goes on
        EXPECT_EQ(KOB1::Prefs.AutoSampler, -1) << c.what;
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayGeometryFile, c.tray) << c.what;
        EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, 77) << c.what;
        EXPECT_EQ(KOB1::TrayGeometry[0].TubeNumber, 3) << c.what;
    }
}

// Needs a file system that tells "data" from "DATA". The folder's own spelling is used when one is
// found, and the name in capitals when none is.
TEST_F(PrefsFile, DataAndMethodsFoldersAreFoundWhateverTheirCase)
{
    QDir base(temp.Path());
    base.mkdir(QStringLiteral("data"));
    base.mkdir(QStringLiteral("Methods"));
    // Decoys: a folder that merely begins with METHODS and, below, a file that begins with DATA.
    // Neither may be taken for the folder looked for.
    base.mkdir(QStringLiteral("METHODS.old"));
    WriteBytes(temp.File(QStringLiteral("DATA.txt")), "not a folder");

    struct Case {
        const char* what;
        QString base;
        QString data, methods;
    } cases[] = {
        {"mixed case folders", temp.Path(), temp.File(QStringLiteral("data")),
         temp.File(QStringLiteral("Methods"))},
        {"trailing slash", temp.Dir(), temp.File(QStringLiteral("data")), temp.File(QStringLiteral("Methods"))},
        {"missing base", QStringLiteral("/no/such/base"), QStringLiteral("/no/such/base/DATA"),
         QStringLiteral("/no/such/base/METHODS")},
    };
    for (const Case& c : cases) {
        Preferences p;
        p.BaseDirectoryPath = c.base;
        // Derives the names without creating anything, so a base that does not exist still gives
        // usable paths.
        DeriveDataFolders(p);
        EXPECT_EQ(p.DataDir, c.data) << c.what;
        EXPECT_EQ(p.MethodsDir, c.methods) << c.what;
    }
    // The root already ends in a slash, and joining must not add a second one.
    EXPECT_EQ(JoinPath(QStringLiteral("/"), QStringLiteral("DATA")), QStringLiteral("/DATA"));
    EXPECT_EQ(JoinPath(QStringLiteral("/lab"), QStringLiteral("DATA")), QStringLiteral("/lab/DATA"));

    base.mkdir(QStringLiteral("DATA"));  // the name in capitals wins over "data"
    EXPECT_EQ(ExistingSubFolder(temp.Path(), QStringLiteral("DATA")), QStringLiteral("DATA"));

    // The reader derives them the same way.
    ScriptedPlatform sys;
    QByteArray bytes = Fixture(QStringLiteral("prefs/KOBRIX7.PRF"));
    bytes.replace(FixtureBase.toUtf8(), temp.Path().toUtf8());
    WritePrefsFile(bytes);
    ReadPreferences();
    // The same base gave "data" in the table above; since then "DATA" has been made and takes its
    // place. "Methods" has no rival in capitals and stays.
    EXPECT_EQ(KOB1::Prefs.DataDir, temp.File(QStringLiteral("DATA")));
    EXPECT_EQ(KOB1::Prefs.MethodsDir, temp.File(QStringLiteral("Methods")));
}

TEST_F(PrefsFile, FirstRunDefaults)
{
    Preferences p;
    // Set beforehand to tell the two kinds of field apart: the autosampler flag is overwritten
    // with 0, while DataDir is left as it was, because the defaults do not derive the folders.
    p.AutoSampler = -1;
    p.DataDir = QStringLiteral("/kept");
    SetFirstRunPreferences(p, QStringLiteral("/home/analyst"));
    EXPECT_EQ(p.Fluorimeter, 2);
    EXPECT_EQ(p.FlComPort, 1);
    EXPECT_EQ(p.DilComPort, 2);
    EXPECT_EQ(p.AutoSampComPort, 3);
    // A plain 1 here, although the same setting reads as -1 once it has been through the file.
    EXPECT_EQ(p.Printer, 1);
    EXPECT_EQ(p.AutoSampler, 0);
    EXPECT_EQ(p.BaseDirectoryPath, QStringLiteral("/home/analyst"));
    EXPECT_EQ(p.DataDir, QStringLiteral("/kept"));
}

TEST_F(PrefsFile, SetFolderCreatesOnlyWhatIsMissing)
{
    struct Case {
        const char* what;
        QStringList existing;
        QString data, methods;
    } cases[] = {
        {"none", {}, QStringLiteral("DATA"), QStringLiteral("METHODS")},
        {"lower-case data", {QStringLiteral("data")}, QStringLiteral("data"), QStringLiteral("METHODS")},
        {"both", {QStringLiteral("Data"), QStringLiteral("methods")}, QStringLiteral("Data"),
         QStringLiteral("methods")},
    };
    for (const Case& c : cases) {
        ScriptedPlatform sys;
        // A new folder for each row, so that the count of folders below is not upset by an earlier
        // row.
        TempFolder folder;
        for (const QString& name : c.existing)
            QDir(folder.Path()).mkdir(name);
        Preferences p;
        p.BaseDirectoryPath = folder.Path();
        EXPECT_TRUE(SetFolderOrReport(p)) << c.what;
        EXPECT_EQ(p.DataDir, folder.File(c.data)) << c.what;
        EXPECT_EQ(p.MethodsDir, folder.File(c.methods)) << c.what;
        // Exactly two folders: with "data" present, making "DATA" beside it would give three.
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2) << c.what;
    }

    // A file in the way of DATA: shown, and METHODS is still made.
    ScriptedPlatform sys;
    TempFolder folder;
    WriteBytes(folder.File(QStringLiteral("DATA")), "a file");
    Preferences p;
    p.BaseDirectoryPath = folder.Path();
    const QString data = folder.File(QStringLiteral("DATA"));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX"), data + QStringLiteral(": File exists"), vbOKOnly | vbExclamation,
                     vbOK);
    // One failure makes the result false but does not stop the work, as the METHODS check below
    // shows.
    EXPECT_FALSE(SetFolderOrReport(p));
    EXPECT_TRUE(QFileInfo(folder.File(QStringLiteral("METHODS"))).isDir());
}

// Blanks at both ends are removed before the name is judged, so " .. " is refused as "..". Names
// that merely begin with a dot, such as "..." and ".hidden", are accepted.
TEST_F(PrefsFile, NewFolderNameMustBeASingleFolderName)
{
    struct Case {
        const char* typed;
        const char* name;  // "" when refused
    } cases[] = {
        {"Run 2024", "Run 2024"}, {"  spaced  ", "spaced"}, {"", ""},     {"   ", ""},
        {".", ""},                {" .. ", ""},             {"a/b", ""},  {"/abs", ""},
        {"line\nend", ""},        {"...", "..."},           {".hidden", ".hidden"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleFolderName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.name)) << c.typed;

    ScriptedPlatform sys;
    // Refused names: a box, nothing created.
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"), QStringLiteral("Please enter a folder name."),
                     vbOKOnly | vbExclamation, vbOK);
    // Two blanks leave an empty name, which has its own text; a name with a slash gets the one
    // that quotes it. Both return an empty path.
    EXPECT_EQ(CreateFolderOrReport(temp.Path(), QStringLiteral("  ")), QString());
    sys.ExpectMsgBox(QStringLiteral("KOBRIX ERROR"),
                     QStringLiteral("\"a/b\" is not a valid folder name: use one folder name without \"/\"."),
                     vbOKOnly | vbExclamation, vbOK);
    EXPECT_EQ(CreateFolderOrReport(temp.Path(), QStringLiteral("a/b")), QString());
    EXPECT_TRUE(QDir(temp.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // A new folder is made; an existing one is simply entered.
    const QString made = temp.File(QStringLiteral("Run 7"));
    EXPECT_EQ(CreateFolderOrReport(temp.Path(), QStringLiteral(" Run 7 ")), made);
    EXPECT_TRUE(QFileInfo(made).isDir());
    // No box is scripted for the existing folder, and the base with its trailing slash must give
    // the same path as before.
    EXPECT_EQ(CreateFolderOrReport(temp.Dir(), QStringLiteral("Run 7")), made);

    // One that cannot be made: the path and the error text.
    const QString impossible = temp.File(QStringLiteral("gone/x"));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX"), impossible + QStringLiteral(": No such file or directory"),
                     vbOKOnly | vbExclamation, vbOK);
    // The parent folder is missing. It must not be created along the way, so the call fails and
    // "gone" still does not exist afterwards.
    EXPECT_EQ(CreateFolderOrReport(temp.File(QStringLiteral("gone")), QStringLiteral("x")), QString());
    EXPECT_FALSE(QFileInfo::exists(temp.File(QStringLiteral("gone"))));
}

TEST_F(PrefsFile, NumberTextsUnderAGermanLocale)
{
    // Has to live until the end of the test, since both the writing and the reading are to run
    // under the decimal comma.
    GermanLocale german;
    if (!german.Active())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    ScriptedPlatform sys;
    const QString tray = temp.File(QStringLiteral("rack97.tgf"));
    WriteBytes(tray, Fixture(QStringLiteral("plates/rack97.tgf")));
    // The plate file named here need not exist: the writer stores its name, and the bytes must
    // equal the fixture written under any other locale.
    SetPreferences(1, 2, 1, 4, 0, -1, FixtureBase, FixtureTray);
    ASSERT_TRUE(WritePreferences());
    EXPECT_EQ(ReadBytes(KOB1::PrefsPath), Fixture(QStringLiteral("prefs/KOBRIX8.PRF")));

    QByteArray bytes = Fixture(QStringLiteral("prefs/KOBRIX8.PRF"));
    bytes.replace(FixtureTray.toUtf8(), tray.toUtf8());
    WritePrefsFile(bytes);
    KOB1::Prefs = Preferences{};
    ReadPreferences();
    EXPECT_EQ(KOB1::Prefs.AutoSampler, -1);
    EXPECT_EQ(KOB1::Prefs.AutoSampComPort, 4);
    // Read by the German rules, "13.5" would stop at the point and give 13. Both 13.5 and 197.25
    // are exact in binary, so comparing with == is sound.
    EXPECT_EQ(KOB1::TrayGeometry[3].X, 13.5f);    // "13.5" with a decimal point
    EXPECT_EQ(KOB1::TrayGeometry[3].Y, 197.25f);
    EXPECT_EQ(KOB1::CurMethod.ASSettings.TrayMaxPos, 96);
}
