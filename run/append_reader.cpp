#include "run/append_reader.h"

#include <QStringList>

#include "core/filesel.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "core/seqfile.h"
#include "method/method_file.h"
#include "run/data_files.h"
#include "run/validation.h"

namespace kobrix {

namespace {

const QString ErrorTitle = QStringLiteral("KOBRIX ERROR");

bool Fail(const QString& text)
{
    Sys().MsgBox(text, vbOKOnly | vbExclamation, ErrorTitle);
    KOB1::MethodReadError = True;
    return false;
}

// A failure after the method file was read: the method the main window
// had is put back, so that nothing of the attempt stays.
bool FailRestoring(const MethodRecord& method, const QString& text)
{
    KOB1::CurMethod = method;
    return Fail(text);
}

// The text after the first TAB.
QString AfterTab(const QString& line) { return line.mid(line.indexOf(QLatin1Char('\t')) + 1); }

// The number of the last sample record after the header line that starts
// with `headerKey`; `last` keeps 0 when there is none. `record` gets the
// record's text for a notice. False when the header line is missing.
bool LastSampleNumber(const QStringList& lines, const QString& headerKey, bool fixed, double& last,
                      QString& record)
{
    int i = 0;
    while (i < lines.size() && !lines[i].startsWith(headerKey))
        ++i;
    if (i == lines.size())
        return false;
    last = 0;
    record.clear();
    for (++i; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // A .FIX line of 2 characters or fewer, and an empty .SYN line, hold
        // no record.
        if (fixed ? line.size() <= 2 : line.trimmed().isEmpty())
            continue;
        const QChar letter = line.at(0);
        if (letter == QLatin1Char('P') || letter == QLatin1Char('B'))
            continue;
        // A record's number ends at a TAB (.FIX) or a blank (.SYN); without
        // it the line was cut off while it was being written, and its number
        // may be cut short too.
        if (!line.contains(fixed ? QLatin1Char('\t') : QLatin1Char(' ')))
            continue;
        // .FIX: the first field, up to its first TAB; .SYN: the number after
        // the letter, which ends at the blank after it.
        const QString first = fixed ? line.left(line.indexOf(QLatin1Char('\t'))) : line;
        last = LeadingNumber(first.mid(1));
        record = fixed ? first : line.section(QLatin1Char(' '), 0, 0);
    }
    return true;
}

}  // namespace

bool ReadExistingDataFile(const QString& path, AppendCaptions& captions)
{
    using namespace KOB1;
    MethodReadError = False;
    const QString base = DataBasePath(path);
    const MethodRecord original = CurMethod;

    QStringList lines;
    QString error;
    if (!ReadTextLines(path, lines, error))
        return Fail(error);
    if (lines.isEmpty() || !lines[0].contains(QLatin1Char('\t')))
        return Fail(QStringLiteral("Invalid data file format. Line 1."));
    if (lines[0].contains(QLatin1String(".FIX")))
        CurMethod.FixDataFile = AfterTab(lines[0]);
    if (lines[0].contains(QLatin1String(".SYN")))
        CurMethod.SynDataFile = AfterTab(lines[0]);
    if (lines.size() < 2 || !lines[1].contains(QLatin1Char('\t')))
        return Fail(QStringLiteral("Invalid file format. Line 2."));
    CurMethod.MethodFileName = AfterTab(lines[1]);
    const QString methodFile = CurMethod.MethodFileName;

    if (!IsSet(FILESEL::FileExists(methodFile)))
        return Fail(QStringLiteral("File does not exist."));
    if (!ReadMethodFile(methodFile))
        return false;  // the reader has shown its report and set MethodReadError

    const bool fixed = IsSet(CurMethod.Fixed);
    const bool synch = IsSet(CurMethod.Synch);
    const QString fix = base + QStringLiteral(".FIX");
    const QString syn = base + QStringLiteral(".SYN");
    const QString ctl = base + QStringLiteral(".CTL");
    const QString blk = base + QStringLiteral(".BLK");

    // Everything is read and checked before anything of the run changes.
    double last = 0;
    QString record;
    QString recordFile;
    if (fixed) {
        QStringList data;
        if (!ReadTextLines(fix, data, error))
            return FailRestoring(original, error);
        if (!LastSampleNumber(data, QStringLiteral("em wl"), true, last, record))
            return FailRestoring(original, QStringLiteral("Invalid data file format."));
        recordFile = fix;
        QStringList unused;
        for (const QString& history : {ctl, blk})
            if (!ReadTextLines(history, unused, error))
                return FailRestoring(original, error);
    }
    if (synch) {
        QStringList data;
        if (!ReadTextLines(syn, data, error))
            return FailRestoring(original, error);
        last = 0;  // with both kinds the .SYN decides
        if (!LastSampleNumber(data, QStringLiteral("Initial"), false, last, record))
            return FailRestoring(original, QStringLiteral("Invalid data file format."));
        recordFile = syn;
    }
    Integer lastSample = 0;
    if (!ToInteger(last, lastSample) || lastSample >= 32767)
        return FailRestoring(original, QStringLiteral("The last sample of ") + recordFile + QStringLiteral(" is ") +
                                           record + QStringLiteral(": sample numbers cannot go on past 32767."));

    // The run's files, as the run start names them.
    const ValidationDatabase historiesBefore = ValidationDB;
    const Flag mediansBefore = LoadedMediansPending;
    CurMethod.DataBaseName = DataBaseFileName(path);
    if (fixed) {
        CurMethod.FixDataFile = fix;
        CurMethod.FixControlFile = ctl;
        CurMethod.FixBlankFile = blk;
    }
    if (synch) {
        CurMethod.SynDataFile = syn;
        CurMethod.SynControlFile = base + QStringLiteral(".STL");
        CurMethod.SynBlankFile = base + QStringLiteral(".SLK");
    }
    if (CurMethod.DeliveryMethod == 2)
        CurMethod.RunLogFile = base + QStringLiteral(".LOG");

    if (fixed) {
        if (!LoadControlDatabase(error) || !LoadBlankDatabase(error)) {
            ValidationDB = historiesBefore;
            LoadedMediansPending = mediansBefore;
            return FailRestoring(original, error);
        }
    } else {
        // The histories of another data file must not show for this one.
        ValidationDB.NumControls = 0;
        ValidationDB.NumBlanks = 0;
    }

    CurrentSample = Integer(lastSample + 1);
    CurMethod.StartSampleNumber = CurrentSample;
    captions.MethodFile = methodFile;
    captions.DataFile = DataFileCaption(base, CurMethod);
    return true;
}

}  // namespace kobrix
