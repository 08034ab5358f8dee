/*
 * Composes and writes the files of one run, which share a base path and differ in their extension.
 * CreateDataFiles stores the paths in CurMethod and writes the headers; the append functions take
 * their target paths from CurMethod, so CreateDataFiles or ReadExistingDataFile must have set them
 * first. The functions ending in Bytes only compose text, while WriteHeader and AppendRecord do
 * the disk work and report its failures. The order of the header lines and the number at the start
 * of a record are a contract with ReadExistingDataFile, which goes by them when a run is
 * continued.
 */
#include "run/data_files.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "core/kob1.h"
#include "core/numtext.h"
#include "core/savefile.h"
#include "method/color_names.h"

namespace kobrix {

namespace {

const QChar kTab = QLatin1Char('\t');

// "path: error text" in the file-error box.
void ReportFileError(const QString& path, const QString& error)
{
    Sys().MsgBox(path + QStringLiteral(": ") + error, vbOKOnly | vbExclamation, QStringLiteral("KOBRIX ERROR"));
}

bool Autosampler(const MethodRecord& m) { return m.DeliveryMethod == 2; }

QString DeliveryText(const MethodRecord& m)
{
    return Autosampler(m) ? QStringLiteral("AutoSampler") : QStringLiteral("Cuvette");
}

// The name of a colour's list entry; an entry without a name (a colour left
// without a choice holds -1) writes an empty name.
QString NameOfColour(Integer index)
{
    // The test has to come before the cast: -1 turned into size_t would index far outside
    // ColorName. The empty name still takes up its field, so the later colours keep their columns.
    if (!IsColorNameIndex(index))
        return QString();
    return KOB1::ColorName[size_t(index)];
}

// A comment as a record carries it: on one line, without leading and
// trailing blanks.
QString RecordComment(const QString& comment)
{
    QString text = OneFieldText(comment);
    return KOB1::TrimText(text);
}

Single ReadingOf(int colour) { return KOB1::Readings[size_t(colour)].toFloat(); }

QByteArray Join(const QStringList& lines, const QString& lineEnd)
{
    QString text;
    // The last line gets its line end too, so the first record appended to a header starts on a
    // line of its own.
    for (const QString& line : lines) {
        text += line;
        text += lineEnd;
    }
    return text.toUtf8();
}

// One slit or wavelength row of the .FIX header ("ex sl", ...).
QString ColourRow(const MethodRecord& m, const char* title, const std::array<Single, MaxColors + 1>& values)
{
    QString line = QString::fromLatin1(title);
    // The empty field stands under the "Tube" title of the colour line. Without it each slit and
    // wavelength would sit one column to the left of the readings of its colour.
    if (Autosampler(m))
        line += kTab;
    for (int c = 1; c <= ColourCount(m); ++c)
        line += kTab + PlainSingle(values[size_t(c)]);
    return line;
}

// The method's lines that the .FIX and .SYN headers share, from "Method
// name" to "Scan speed"; the .FIX header has the colour count among them.
QStringList MethodLines(const MethodRecord& m, bool colourCount)
{
    QStringList lines{QStringLiteral("Method name") + kTab + m.MethodFileName};
    if (colourCount)
        lines << QStringLiteral("Number of Wavelengths") + kTab + PlainInt(m.NumColors);
    lines << QStringLiteral("Number of Pures") + kTab + PlainInt(m.NumPures)
          << QStringLiteral("Analyst") + kTab + OneFieldText(m.Operator)
          << QStringLiteral("Cutoff Filter") + kTab + PlainInt(m.FilterSetting)
          << QStringLiteral("PMT Voltage") + kTab + PlainSingle(m.PMTVoltage)
          << QStringLiteral("Sample Identification") + kTab + OneFieldText(m.StudyId)
          << QStringLiteral("Amount of solvent") + kTab + PlainSingle(m.AmtSolvent)
          << QStringLiteral("Scan speed") + kTab + SignedWidthSingle(m.ScanSpeed);
    return lines;
}

// The last two lines of the .FIX and .SYN headers.
QStringList DeliveryAndDateLines(const MethodRecord& m, const ClockStamp& when)
{
    // "Initial Date/Time" must remain the last line of the .SYN header. The append reader looks
    // for the line that starts with "Initial" and treats what follows as records, so a header line
    // placed after it could be taken for a sample.
    return {QStringLiteral("Delivery method") + kTab + DeliveryText(m),
            QStringLiteral("Initial Date/Time") + kTab + when.Date + kTab + when.Time};
}

// The 17 lines of the .SYN header.
QStringList SynLines(const MethodRecord& m, const ClockStamp& when)
{
    QStringList lines{QStringLiteral("Data File") + kTab + m.SynDataFile};
    lines << MethodLines(m, false)
          << QStringLiteral("Scan lower limit") + kTab + SignedWidthSingle(m.LowerLimit)
          << QStringLiteral("Scan upper limit") + kTab + SignedWidthSingle(m.UpperLimit)
          << QStringLiteral("Scan offset") + kTab + SignedWidthSingle(m.MonochromatorOffset)
          << QStringLiteral("Scan data interval") + kTab + SignedWidthSingle(m.ScanDataInterval)
          << QStringLiteral("Excitation slit width") + kTab + SignedWidthSingle(m.SynchExSl)
          << QStringLiteral("Emission slit width") + kTab + SignedWidthSingle(m.SynchEmSl)
          << DeliveryAndDateLines(m, when);
    return lines;
}

// The .STL and .SLK headers: their own first line, then the .SYN lines 2
// and 4 to 17.
QByteArray SynDatabaseHeader(const QString& first, const MethodRecord& m, const ClockStamp& when,
                             const QString& lineEnd)
{
    // The lines are picked by position: at(1) is the method name and mid(3) starts at "Analyst",
    // so "Data File" and "Number of Pures" drop out and 16 lines remain. A line added to or
    // removed from the top of SynLines or MethodLines shifts both picks.
    const QStringList syn = SynLines(m, when);
    QStringList lines{first, syn.at(1)};
    lines += syn.mid(3);
    return Join(lines, lineEnd);
}

// The .CTL and .BLK headers.
QByteArray FixDatabaseHeader(const QString& first, const MethodRecord& m, const QString& lineEnd)
{
    QString ex = QStringLiteral("exwl/exsl");
    QString em = QStringLiteral("emwl/emsl");
    // Each colour takes one column holding wavelength, slash and slit, excitation in the first row
    // and emission in the second.
    for (int c = 1; c <= ColourCount(m); ++c) {
        ex += kTab + PlainSingle(m.Colors.ExWl[size_t(c)]) + QLatin1Char('/') + PlainSingle(m.Colors.ExSl[size_t(c)]);
        em += kTab + PlainSingle(m.Colors.EmWl[size_t(c)]) + QLatin1Char('/') + PlainSingle(m.Colors.EmSl[size_t(c)]);
    }
    // These titles stand only in the emission row, the last before the records. They follow the
    // order in which DatabaseLineBytes adds its fields after the readings.
    em += kTab + QStringLiteral("Date") + kTab + QStringLiteral("Time") + kTab + QStringLiteral("Comment");
    return Join({first, ex, em}, lineEnd);
}

// A header file, created whole (replacing an old file of the name).
bool WriteHeader(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (WriteWholeFile(path, bytes, error))
        return true;
    ReportFileError(path, error);
    return false;
}

// One record appended: the file is opened, written with one write and
// closed again. After a line that was cut off the record starts on a line
// of its own.
bool AppendRecord(const QString& path, const QByteArray& record)
{
    const QByteArray bytes = EndsInsideALine(path) ? KOB1::LineEnd.toUtf8() + record : record;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        ReportFileError(path, file.errorString());
        return false;
    }
    // QFile buffers, so a full disk may show up only at the flush. A short write and a failed
    // flush both count as failure, and the caller then learns that the record may not be stored.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        ReportFileError(path, file.errorString());
        return false;
    }
    file.close();
    return true;
}

// A new family starts with empty histories: the counts, the values and
// their statistics. The group numbers (set when a method is made or
// opened), the header-line count and the outcome of the last check stay.
void StartHistoriesAfresh()
{
    ValidationDatabase& db = KOB1::ValidationDB;
    // The fields to keep are copied into a new object that then replaces the old one whole. A
    // field added to ValidationDatabase later is therefore reset with each new family unless it is
    // copied here as well.
    ValidationDatabase fresh;
    fresh.CtlGroupNo = db.CtlGroupNo;
    fresh.BlankGroupNo = db.BlankGroupNo;
    fresh.DbHeaderLines = db.DbHeaderLines;
    fresh.ControlAlarm = db.ControlAlarm;
    fresh.ErrFormAnswer = db.ErrFormAnswer;
    db = fresh;
}

}  // namespace

// ============================================================ names

QString DataBasePath(const QString& chosenPath)
{
    // The search for the dot starts behind the last slash, so dots in folder names do not count,
    // and the first dot of the file name ends the base: "/data.v2/run.1.FIX" gives "/data.v2/run".
    // Without a slash lastIndexOf returns -1 and the search starts at 0.
    const int slash = chosenPath.lastIndexOf(QLatin1Char('/'));
    const int dot = chosenPath.indexOf(QLatin1Char('.'), slash + 1);
    return dot < 0 ? chosenPath : chosenPath.left(dot);
}

QString DataBaseFileName(const QString& chosenPath)
{
    const QString base = DataBasePath(chosenPath);
    return base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
}

QStringList DataFileExtensions(const MethodRecord& method)
{
    // The list names the same files that CreateDataFiles creates for this method; a kind of file
    // added there belongs here too.
    QStringList out;
    if (IsSet(method.Fixed))
        out << QStringLiteral("FIX") << QStringLiteral("CTL") << QStringLiteral("BLK");
    if (IsSet(method.Synch))
        out << QStringLiteral("SYN") << QStringLiteral("STL") << QStringLiteral("SLK");
    if (Autosampler(method))
        out << QStringLiteral("LOG");
    return out;
}

QStringList ExistingFamilyFiles(const QString& base, const QStringList& extensions, const QString& chosenPath)
{
    const int slash = base.lastIndexOf(QLatin1Char('/'));
    // A base without a slash means the current folder. For a file directly under the root the
    // slash is at 0, and the max keeps "/" where left(0) would give an empty folder name.
    const QString folder = slash < 0 ? QStringLiteral(".") : base.left(std::max(slash, 1));
    const QString name = base.mid(slash + 1);
    const QString chosen = QDir::cleanPath(chosenPath);
    QStringList found;
    // The folder is listed, rather than each name tested, because the comparison below ignores
    // letter case: "run.fix" has to be found for "run" and "FIX" on a case-sensitive file system
    // too. Hidden and system entries are included, so names starting with a dot are seen.
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        for (const QString& ext : extensions) {
            if (entry.compare(name + QLatin1Char('.') + ext, Qt::CaseInsensitive) != 0)
                continue;
            const QString path = QDir::cleanPath(folder + QLatin1Char('/') + entry);
            // Both sides went through cleanPath, so "./run.FIX" and "run.FIX" count as the same
            // file. This comparison does respect letter case: with "run.FIX" chosen, a separate
            // "run.fix" is still reported.
            if (path != chosen)
                found << path;
        }
    }
    return found;
}

QString OneFieldText(const QString& text)
{
    QString out = text;
    // The pair goes first so that a CR LF becomes one blank; replaced singly it would leave two.
    // TABs go as well, because a TAB inside a text would start a new field and shift the rest of
    // the line.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar c : {QLatin1Char('\r'), QLatin1Char('\n'), QLatin1Char('\t')})
        out.replace(c, QLatin1Char(' '));
    return out;
}

// ============================================================ headers

QByteArray FixHeaderBytes(const MethodRecord& m, const ClockStamp& when, const QString& lineEnd)
{
    // This line titles the columns of the records that FixedRecordBytes appends: letter and number
    // under "Color", then the tube for the autosampler, then one reading per colour.
    QString colours = QStringLiteral("Color");
    if (Autosampler(m))
        colours += kTab + QStringLiteral("Tube");
    for (int c = 1; c <= ColourCount(m); ++c)
        colours += kTab + NameOfColour(m.Colors.ColorIdx[size_t(c)]);
    if (!Autosampler(m))
        colours += kTab + QStringLiteral("Comment");
    // LastSampleNumber searches this header for a line starting with "em wl" and refuses the file
    // without one, so that title and its place near the end must be kept.
    QStringList lines{QStringLiteral("Data File") + kTab + m.FixDataFile};
    lines << MethodLines(m, true)
          << QStringLiteral("Read time (Samples)") + kTab + SignedWidthSingle(m.ReadTime)
          << QStringLiteral("Read time (Pures)") + kTab + SignedWidthSingle(m.ReadTimePures)
          << DeliveryAndDateLines(m, when) << ColourRow(m, "ex sl", m.Colors.ExSl)
          << ColourRow(m, "em sl", m.Colors.EmSl) << ColourRow(m, "ex wl", m.Colors.ExWl)
          << ColourRow(m, "em wl", m.Colors.EmWl) << colours;
    return Join(lines, lineEnd);
}

QByteArray FixControlHeaderBytes(const MethodRecord& m, const QString& lineEnd)
{
    return FixDatabaseHeader(QStringLiteral("CONTROL FILE: ") + m.FixControlFile, m, lineEnd);
}

QByteArray FixBlankHeaderBytes(const MethodRecord& m, const QString& lineEnd)
{
    return FixDatabaseHeader(QStringLiteral("BLANK FILE: ") + m.FixBlankFile, m, lineEnd);
}

QByteArray SynHeaderBytes(const MethodRecord& m, const ClockStamp& when, const QString& lineEnd)
{
    return Join(SynLines(m, when), lineEnd);
}

QByteArray SynControlHeaderBytes(const MethodRecord& m, const ClockStamp& when, const QString& lineEnd)
{
    return SynDatabaseHeader(QStringLiteral("CONTROL FILE:") + kTab + m.SynControlFile, m, when, lineEnd);
}

QByteArray SynBlankHeaderBytes(const MethodRecord& m, const ClockStamp& when, const QString& lineEnd)
{
    return SynDatabaseHeader(QStringLiteral("BLANK FILE:") + kTab + m.SynBlankFile, m, when, lineEnd);
}

QByteArray RunLogBytes(const MethodRecord& m, const QString& lineEnd)
{
    return Join({QStringLiteral("LOG FILE:") + kTab + m.RunLogFile}, lineEnd);
}

QString DataFileCaption(const QString& base, const MethodRecord& method)
{
    if (IsSet(method.Fixed) && IsSet(method.Synch))
        return base + QStringLiteral(" (.FIX; .SYN)");
    if (IsSet(method.Fixed))
        return base + QStringLiteral(".FIX");
    if (IsSet(method.Synch))
        return base + QStringLiteral(".SYN");
    return QString();
}

bool CreateDataFiles(const QString& chosenPath, QString& caption)
{
    using namespace KOB1;
    MethodRecord& m = CurMethod;
    caption.clear();
    const QString base = DataBasePath(chosenPath);
    // The old paths are cleared before anything is written, so a method with only one scan kind
    // keeps no path of the other kind from an earlier run.
    m.FixDataFile.clear();
    m.SynDataFile.clear();
    m.FixControlFile.clear();
    m.SynControlFile.clear();
    m.FixBlankFile.clear();
    m.SynBlankFile.clear();
    StartHistoriesAfresh();
    const ClockStamp when = Sys().Now();  // one moment dates the family

    if (IsSet(m.Fixed)) {
        // The path is stored before the header is composed because the header's first line quotes
        // it; the same order holds for the other files below. A failure ends the work at once: the
        // files already written stay on disk, and the histories have already been emptied.
        m.FixDataFile = base + QStringLiteral(".FIX");
        if (!WriteHeader(m.FixDataFile, FixHeaderBytes(m, when, LineEnd)))
            return false;
        m.FixControlFile = base + QStringLiteral(".CTL");
        if (!WriteHeader(m.FixControlFile, FixControlHeaderBytes(m, LineEnd)))
            return false;
        m.FixBlankFile = base + QStringLiteral(".BLK");
        if (!WriteHeader(m.FixBlankFile, FixBlankHeaderBytes(m, LineEnd)))
            return false;
    }
    if (IsSet(m.Synch)) {
        m.SynDataFile = base + QStringLiteral(".SYN");
        if (!WriteHeader(m.SynDataFile, SynHeaderBytes(m, when, LineEnd)))
            return false;
        m.SynControlFile = base + QStringLiteral(".STL");
        if (!WriteHeader(m.SynControlFile, SynControlHeaderBytes(m, when, LineEnd)))
            return false;
        m.SynBlankFile = base + QStringLiteral(".SLK");
        if (!WriteHeader(m.SynBlankFile, SynBlankHeaderBytes(m, when, LineEnd)))
            return false;
    }

    // A failure up to here leaves the caption empty. If only the log file below fails, the
    // function returns false with the caption already filled.
    caption = DataFileCaption(base, m);

    if (Autosampler(m)) {
        m.RunLogFile = base + QStringLiteral(".LOG");
        if (!WriteHeader(m.RunLogFile, RunLogBytes(m, LineEnd)))
            return false;
    }
    return true;
}

// ============================================================ records

QByteArray FixedRecordBytes(const QString& letter, Integer sample, Integer tube, const QString& comment)
{
    const MethodRecord& m = KOB1::CurMethod;
    // Sample 12 in tube 5 with readings 1.5 and 0.25 gives the letter and "12", then "5", "1.500"
    // and "0.250", with TABs between. The append reader takes the number between the first
    // character and the first TAB, and skips lines that start with P or B.
    QString line = letter + FormatPattern(sample, QStringLiteral("0"));
    if (Autosampler(m))
        line += kTab + FormatPattern(tube, QStringLiteral("0"));
    for (int c = 1; c <= ColourCount(m); ++c)
        line += kTab + FormatPattern(double(ReadingOf(c)), QStringLiteral("0.000"));
    if (!comment.isEmpty())
        line += kTab + RecordComment(comment);
    line += KOB1::LineEnd;
    return line.toUtf8();
}

bool AppendFixedRecord(const QString& letter, Integer sample, Integer tube, const QString& comment)
{
    return AppendRecord(KOB1::CurMethod.FixDataFile, FixedRecordBytes(letter, sample, tube, comment));
}

QByteArray DatabaseLineBytes(HistoryKind kind, Integer sample, const QString& comment, const ClockStamp& when)
{
    QString line = kind == HistoryKind::Control ? QStringLiteral("C") : QStringLiteral("B");
    line += FormatPattern(sample, QStringLiteral("0"));
    for (int c = 1; c <= ColourCount(KOB1::CurMethod); ++c)
        line += kTab + PrintedSingle(ReadingOf(c));
    QString date = when.Date;
    QString time = when.Time;
    line += kTab + KOB1::TrimText(date) + kTab + KOB1::TrimText(time);
    if (!comment.isEmpty())
        line += kTab + RecordComment(comment);
    line += KOB1::LineEnd;
    return line.toUtf8();
}

bool AppendDatabaseLine(HistoryKind kind, Integer sample, const QString& comment)
{
    const MethodRecord& m = KOB1::CurMethod;
    const QString& path = kind == HistoryKind::Control ? m.FixControlFile : m.FixBlankFile;
    return AppendRecord(path, DatabaseLineBytes(kind, sample, comment, Sys().Now()));
}

QByteArray SynchRecordBytes(const QString& letter, Integer sample)
{
    // The blank in the pattern ends the sample number. The append reader ignores a .SYN line that
    // has no blank, and without this one the digits of the first scan value could run into the
    // number.
    QString line = letter + FormatPattern(sample, QStringLiteral("0 "));
    // Clamping keeps the loop from reading ScanY beyond MaxScanPoints; a count of zero or less
    // writes the letter and number alone.
    const int points = std::clamp<int>(KOB1::NumScanPoints, 0, MaxScanPoints);
    for (int i = 1; i <= points; ++i)
        line += PrintedSingle(KOB1::ScanY[size_t(i)]);
    line += KOB1::LineEnd;
    return line.toUtf8();
}

bool AppendSynchRecord(const QString& kind, const QString& letter, Integer sample)
{
    using namespace KOB1;
    const MethodRecord& m = CurMethod;
    const bool control = kind == QLatin1String("Control");
    const bool blank = kind == QLatin1String("Blank");
    // The kind is compared exactly, and any text other than "Control" or "Blank" sends the record
    // to the .SYN file.
    const QString& path = control ? m.SynControlFile : blank ? m.SynBlankFile : m.SynDataFile;
    if (!AppendRecord(path, SynchRecordBytes(letter, sample)))
        return false;
    // Scanned controls and blanks are not validated; without fixed
    // wavelengths the counts only count them.
    if (!IsSet(m.Fixed) && (control || blank)) {
        // Reached only once the record is in its file, so a failed write is not counted. At
        // MaxReadings the count stands still, though further records are still written.
        Integer& count = control ? ValidationDB.NumControls : ValidationDB.NumBlanks;
        if (count < MaxReadings)
            ++count;
    }
    return true;
}

// ============================================================ scan data

void NextField(QString& text, QString& field, bool comma)
{
    // With comma set, "a,b" gives field "a" and leaves "b"; the next call gives "b" and leaves an
    // empty text. Only the one separator is removed, so after a split at the CR of a CR LF pair
    // the LF stays at the front of the remaining text.
    const int p = text.indexOf(comma ? QLatin1Char(',') : QLatin1Char('\r'));
    if (p < 0) {
        field = text;
        text.clear();
        return;
    }
    field = text.left(p);
    text.remove(0, p + 1);
}

}  // namespace kobrix
