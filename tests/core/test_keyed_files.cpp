// The keyed-line readers on file 5, the log line, the file-existence test and
// the file dialog call.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

#include "core/filesel.h"
#include "core/keyed.h"
#include "core/kob1.h"
#include "core/seqfile.h"
#include "support/files.h"
#include "support/scripted_platform.h"

using namespace kobrix;
using namespace kobrix::test;

namespace {

// One read of the table: 'i' integer, 's' single, 't' string.
struct Read {
    // A letter other than 'i' and 's' is read as text.
    char kind;
    // Looked at for numbers only. A text read has no success flag and reports the end by its mark,
    // so the value given in 't' rows has no effect.
    bool ok;
    double value;     // numbers
    const char* text; // strings ("&^EOF^&" at the end)
};

// Loads the text into the shared file 5 and makes the reads in order, each going on where the last
// one stopped. The file is left as the last read leaves it, so a test can go on checking it
// afterwards.
void RunReads(const QByteArray& contents, std::initializer_list<Read> reads)
{
    File5().OpenText(contents);
    int n = 0;
    for (const Read& r : reads) {
        ++n;
        if (r.kind == 'i') {
            // A start value that no row expects: a failed read must leave the variable as it was,
            // and 1234 afterwards shows it.
            Integer v = 1234;
            EXPECT_EQ(ReadIntegerValue(v), r.ok) << "read " << n;
            EXPECT_EQ(double(v), r.ok ? r.value : 1234) << "read " << n;
        } else if (r.kind == 's') {
            Single v = 1234;
            EXPECT_EQ(ReadSingleValue(v), r.ok) << "read " << n;
            EXPECT_FLOAT_EQ(v, r.ok ? float(r.value) : 1234.0f) << "read " << n;
        } else {
            EXPECT_EQ(ReadStringValue(), QString::fromUtf8(r.text)) << "read " << n;
        }
    }
}

}  // namespace

TEST(KeyedReaders, ValuesAfterTheFirstEqualsSign)
{
    // The kind of a read decides how much it takes: the text read keeps "a=b, c" whole, while a
    // numeric read would stop at the comma.
    RunReads("Fluorimeter?=2\r\nRead?=397.5\r\nHalf?=2.5\r\nHalf?=3.5\r\nNeg?=-2.5\r\n"
             "Op?=a=b, c\r\nnokey 12\r\nplain\r\n \"Quoted?=7\" \r\n",
             {{'i', true, 2, nullptr},
              {'s', true, 397.5, nullptr},
              {'i', true, 2, nullptr},  // halves go to the even neighbour
              {'i', true, 4, nullptr},
              {'i', true, -2, nullptr},
              {'t', true, 0, "a=b, c"},  // whole text after the first "="
              {'t', true, 0, "nokey 12"},  // no "=": the whole line
              {'t', true, 0, "plain"},
              {'i', true, 7, nullptr}});  // quotes and surrounding blanks removed
}

// The first line closes at its end, so B is still read as 5. The third gives the value "3,4" with
// its comma, which is no number, so that read fails and D is never reached.
TEST(KeyedReaders, AnUnclosedQuoteEndsAtTheLineEnd)
{
    // The quote takes commas into the field but never the next line.
    RunReads("\"A?=12\r\nB?=5\r\n\"C?=3,4\r\nD?=6\r\n",
             {{'i', true, 12, nullptr}, {'i', true, 5, nullptr}, {'i', false, 0, nullptr}});
    // A reader of its own, apart from file 5, to see the raw fields without the search for "=".
    SeqInput f;
    f.OpenText("\"7,8\r\n9\r\n");
    QString field;
    ASSERT_TRUE(f.InputField(field));
    EXPECT_EQ(field, QStringLiteral("7,8"));
    ASSERT_TRUE(f.InputField(field));
    EXPECT_EQ(field, QStringLiteral("9"));
}

TEST(TextFiles, TextsQuotedIntoABoxAreCutAt80Characters)
{
    // 80 characters pass unchanged. With 81 the first 80 are kept and the ellipsis is added to
    // them, so a cut text is 81 long.
    const QString eighty(80, QLatin1Char('a'));
    EXPECT_EQ(CutForBox(QString()), QString());
    EXPECT_EQ(CutForBox(eighty), eighty);
    EXPECT_EQ(CutForBox(eighty + QLatin1Char('b')), eighty + QChar(0x2026));
    EXPECT_EQ(CutForBox(QString(100000, QLatin1Char('c'))), QString(80, QLatin1Char('c')) + QChar(0x2026));
    // Never half of a character beyond the first plane.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    // The clef takes two UTF-16 units, the 80th and 81st here. A plain cut at 80 would leave half
    // of it, so the cut moves back to 79.
    EXPECT_EQ(CutForBox(QString(79, QLatin1Char('a')) + clef + QLatin1Char('z')),
              QString(79, QLatin1Char('a')) + QChar(0x2026));
}

TEST(TextFiles, OnlyPlainFilesOfAtMost1MiBAreRead)
{
    TempFolder dir;
    const QString fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = dir.File("big");
    WriteBytes(big, "x");
    // One byte over the limit, made by extending the file without writing the data. The "limit"
    // file below holds exactly the limit and must still be read.
    ASSERT_TRUE(QFile::resize(big, MaxTextFileBytes + 1));
    const QString limit = dir.File("limit");
    WriteBytes(limit, QByteArray(MaxTextFileBytes, 'y'));
    const QString link = dir.File("link");
    // A link is judged by what it points to, so this one is read like the plain file.
    ASSERT_TRUE(QFile::link(limit, link));
    struct Case {
        QString path;
        const char* error;  // "" when read
    } cases[] = {
        {dir.File("none"), "it does not exist"}, {dir.Path(), "it is not a file"}, {fifo, "it is not a file"},
        {QStringLiteral("/dev/zero"), "it is not a file"}, {big, "it is larger than 1 MiB"},
        {limit, ""}, {link, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Old contents must not survive a refusal: the array is expected to be empty after a
        // failed read.
        QByteArray bytes = "old";
        QString error;
        const bool read = ReadSmallTextFile(c.path, bytes, error);
        EXPECT_EQ(read, *c.error == 0);
        EXPECT_EQ(error, read ? QString() : QString::fromLatin1(c.error));
        // Both readable cases lead to the same bytes, the file and the link to it, so one expected
        // size serves them.
        EXPECT_EQ(bytes.size(), read ? MaxTextFileBytes : 0);
        // SeqInput must accept and refuse the same paths with the same wording, and must not count
        // as open after a refusal.
        SeqInput f;
        EXPECT_EQ(f.Open(c.path), read);
        EXPECT_EQ(f.ErrorString(), error);
        EXPECT_EQ(f.IsOpen(), read);
    }
}

TEST(KeyedReaders, CommaSplitsNumericReadsOnly)
{
    // The first numeric read stops at the comma. The rest, "34", has no "=" and is a field by
    // itself, so the next read gives 34 before the second line gives 5.
    RunReads("A?=12,34\r\nB?=5\r\n",
             {{'i', true, 12, nullptr}, {'i', true, 34, nullptr}, {'i', true, 5, nullptr},
              {'i', false, 0, nullptr}});
    // The same line read as text is taken whole, and the second read is already at the end.
    RunReads("A?=12,34\r\n", {{'t', true, 0, "12,34"}, {'t', true, 0, "&^EOF^&"}});
}

TEST(KeyedReaders, AnErrorIsTheEndOfTheFile)
{
    // The B line after each fault would read as 5, so a reader that skipped the bad value and went
    // on would be noticed.
    struct Case {
        const char* name;
        QByteArray contents;
        char kind;
    } cases[] = {
        {"not a number", "A?=abc\r\nB?=5\r\n", 'i'},
        {"not a single", "A?=1.5x\r\nB?=5\r\n", 's'},
        {"empty value", "A?=\r\nB?=5\r\n", 'i'},
        {"16-bit overflow", "A?=32768\r\nB?=5\r\n", 'i'},
        {"rounds to overflow", "A?=32767.5\r\nB?=5\r\n", 'i'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunReads(c.contents, {{c.kind, false, 0, nullptr}});
        EXPECT_FALSE(File5().IsOpen()) << "the reader closes file 5";
        // every later read fails as at the end of the file
        Integer v = 9;
        EXPECT_FALSE(ReadIntegerValue(v));
        EXPECT_EQ(v, 9);
        EXPECT_EQ(ReadStringValue(), EofMark);
    }
}

TEST(KeyedReaders, ReadingPastTheEnd)
{
    // After the end each kind of read answers in its own way: numbers with false, text with the
    // end mark. Asking again changes nothing.
    RunReads("A?=1\r\n", {{'i', true, 1, nullptr}, {'i', false, 0, nullptr}, {'s', false, 0, nullptr},
                          {'t', false, 0, "&^EOF^&"}});
    RunReads("", {{'t', false, 0, "&^EOF^&"}, {'i', false, 0, nullptr}});
}

TEST(KeyedReaders, LineEndsCrLfLfAndCrGiveTheSameValues)
{
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        const QByteArray e(eol);
        // Line ends would be invisible in a failure message, so they are shown in hex, as 0d0a for
        // CR LF.
        SCOPED_TRACE(e.toHex().toStdString());
        // CR LF must count as one line end; taken as two it would put an empty line between the
        // values. The blank after "hello" belongs to the text and is kept.
        RunReads("A?=1" + e + "Text?=hello " + e + "B?=2.25" + e + "C?=x,y" + e,
                 {{'i', true, 1, nullptr},
                  {'t', true, 0, "hello "},
                  {'s', true, 2.25, nullptr},
                  {'t', true, 0, "x,y"},
                  {'t', true, 0, "&^EOF^&"}});
        // and without a final line end
        RunReads("A?=1" + e + "B?=3", {{'i', true, 1, nullptr}, {'i', true, 3, nullptr},
                                       {'i', false, 0, nullptr}});
    }
}

TEST(KeyedReaders, ReadsARealFile)
{
    TempFolder dir;
    WriteBytes(dir.File("k.txt"), "N?=5\r\nS?=abc\r\n");
    ASSERT_TRUE(File5().Open(dir.File("k.txt")));
    Integer n = 0;
    EXPECT_TRUE(ReadIntegerValue(n));
    EXPECT_EQ(n, 5);
    EXPECT_EQ(ReadStringValue(), "abc");
    EXPECT_EQ(ReadStringValue(), EofMark);
    // The text read that met the end has also closed the file, just as a failed numeric read does.
    EXPECT_FALSE(File5().IsOpen());
}

TEST(ApplicationLog, LineIsMessageDateAndTimeFromOneClockReading)
{
    TempFolder dir;
    // The path is shared by the whole program, so each log test sets its own before writing.
    KOB1::LogPath = dir.File("KOBRIX.LOG");
    ScriptedPlatform sys;
    sys.SetClock(7, 3, 2000, 14, 5, 9);
    FILESEL::AppendLogLine(QStringLiteral("Boot up"));
    // The fraction of 0.99 must be cut off. Rounded up, the time would pass midnight and no longer
    // fit the date 12-31-2000.
    sys.SetClock(12, 31, 2000, 23, 59, 59, 0.99);
    FILESEL::AppendLogLine(QStringLiteral("Stop Program"));
    // The second line follows the first, so the log is added to and not written anew.
    EXPECT_EQ(ReadBytes(KOB1::LogPath),
              QByteArray("Boot up\t07-03-2000\t14:05:09\r\nStop Program\t12-31-2000\t23:59:59\r\n"));
}

TEST(ApplicationLog, AnUnwritableLogDoesNotStopTheProgram)
{
    KOB1::LogPath = QStringLiteral("/nonexistent-folder/KOBRIX.LOG");
    ScriptedPlatform sys;  // nothing may be asked of the analyst
    // The failure is told on standard error, through the program's category.
    static QStringList warnings;
    // The list is static because a message handler is a plain function and its lambda can capture
    // nothing. It outlives the test, so it is emptied in case the test is repeated in one run.
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg)
                warnings << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
        });
    FILESEL::AppendLogLine(QStringLiteral("Boot up"));
    // Restored before the checks, so that an ASSERT leaving the test early cannot leave this
    // handler installed.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(sys.ended);
    // Must hold before warnings[0] is read below.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(
        QStringLiteral("kobrix: the log /nonexistent-folder/KOBRIX.LOG cannot be written:")))
        << warnings[0].toStdString();
}

TEST(FileExists, MissingFilesAndFoldersAreFalse)
{
    TempFolder dir;
    WriteBytes(dir.File("there.txt"), "x");
    ScriptedPlatform sys;
    EXPECT_FALSE(FILESEL::FileExists(QString()));
    EXPECT_FALSE(FILESEL::FileExists(dir.File("missing.txt")));
    EXPECT_FALSE(FILESEL::FileExists(dir.File("nofolder/missing.txt")));
    // A path that goes through a plain file fails with another system error than a missing name,
    // yet it counts as not there.
    EXPECT_FALSE(FILESEL::FileExists(dir.File("there.txt/below")));
    EXPECT_TRUE(FILESEL::FileExists(dir.File("there.txt")));
    // None of the paths above may have led to a message box.
    EXPECT_TRUE(sys.history.empty());
}

TEST(FileExists, NeverBlocksOnAFifoAndReportsOtherErrors)
{
    TempFolder dir;
    const QString fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ScriptedPlatform sys;
    EXPECT_TRUE(FILESEL::FileExists(fifo));  // returns at once: no writer is needed

    if (::geteuid() != 0) {  // root reads everything
        const QString locked = dir.File("locked.txt");
        WriteBytes(locked, "x");
        ::chmod(QFile::encodeName(locked).constData(), 0);
        // The box has to be announced before the call that shows it. After the box the answer is
        // true: the file is there, though it cannot be opened.
        sys.ExpectMsgBox("KOBRIX", locked + ": Permission denied", vbOKOnly | vbExclamation, vbOK);
        EXPECT_TRUE(FILESEL::FileExists(locked));
    }
    // A folder is treated like the locked file, with the reason in a box and then true.
    sys.ExpectMsgBox("KOBRIX", dir.Path() + ": Is a directory", vbOKOnly | vbExclamation, vbOK);
    EXPECT_TRUE(FILESEL::FileExists(dir.Path()));
}

TEST(SelectFile, SetsTheDialogAndReturnsTheChoice)
{
    ScriptedPlatform sys;
    // The checks in the function run on the request that SelectFile made. The 1 is SelectFile's
    // third argument, and its fourth, 4096, arrives as Flags.
    sys.ExpectFileDialog(1, QStringLiteral("/data/RUN1.FIX"), [](const ScriptedPlatform::Interaction& i) {
        EXPECT_EQ(i.request.Flags, 4096);
        EXPECT_EQ(i.request.InitDir, "/data");
        EXPECT_EQ(i.request.DefaultExt, "FIX;*.SYN");
        // SelectFile puts "*." before the given extension, so "FIX;*.SYN" turns into the two
        // patterns "*.FIX;*.SYN".
        EXPECT_EQ(i.request.Filter, "Selected Files (*.FIX;*.SYN)|*.FIX;*.SYN|All files (*.*)|*.*");
        EXPECT_EQ(i.request.Filename, "*.FIX;*.SYN");
        EXPECT_TRUE(i.request.DialogTitle.isEmpty());
    });
    EXPECT_EQ(FILESEL::SelectFile("/data", "FIX;*.SYN", 1, 4096), "/data/RUN1.FIX");

    sys.ExpectFileDialog(2, QString());  // Cancel
    // Cancel gives an empty string, which callers can tell from a path.
    EXPECT_EQ(FILESEL::SelectFile("/m", "MTH", 2, 2), "");
}

TEST(SelectFile, FilterOffersBothKindsInEitherLetterCase)
{
    // The dialog matches the patterns in either letter case (the window
    // test of the Qt platform shows it on a real dialog).
    const QStringList f =
        FilterToNameFilters("Selected Files (*.FIX;*.SYN)|*.FIX;*.SYN|All files (*.*)|*.*");
    // The text is a row of pairs, description then pattern, so four parts make two filters. Qt
    // wants patterns in brackets with blanks between them, and "*.*" becomes "*" so that names
    // without a dot are offered too.
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0], "Selected Files (*.FIX *.SYN)");
    EXPECT_EQ(f[1], "All files (*)");
}

TEST(ScriptedSeam, AnswersMessageBoxesInOrder)
{
    ScriptedPlatform sys;
    sys.ExpectMsgBox("Directory Structure Construction", "Create?", vbYesNo | vbQuestion, vbNo);
    // Sys() reaches the scripted platform while it exists, and the answer comes from the script,
    // not from a window.
    EXPECT_EQ(Sys().MsgBox("Create?", vbYesNo | vbQuestion, "Directory Structure Construction"), vbNo);
    ASSERT_EQ(sys.history.size(), 1u);
    // The icon is kept apart from the buttons, although both arrive added together in one number.
    EXPECT_EQ(sys.history[0].icon, vbQuestion);
}
