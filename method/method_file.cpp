/*
 * Turns the current method into a text file of keyed lines and back, and supplies a default method
 * when there is no file to start from. MethodFileBytes builds the whole text in memory and
 * WriteMethodFile stores it; ReadMethodFile opens File5, checks the version and hands over to
 * MethodReader. The reader asks for values by position, not by key, so a line added on one side
 * needs its counterpart at the same place on the other. It stores values in KOB1::CurMethod as it
 * goes, so a read that fails midway leaves the method partly replaced.
 */
#include "method/method_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <type_traits>

#include "core/filesel.h"
#include "core/keyed.h"
#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "core/savefile.h"

namespace kobrix {

// Compared as exact text with the first value of a file. A change in the order or number of lines
// calls for a new value here, or older files would be read out of step.
const QString MethodFileVersion = QStringLiteral("12");

namespace {

// Null until SetAutosamplerControls is called, and then only the record is updated. The object is
// not owned here and is not deleted.
AutosamplerControls* installedControls = nullptr;

// Writer and reader share these constants because titles and True/False are matched exactly,
// including case.
const QString kFixedTitle = QStringLiteral("FIXED SCAN SECTION");
const QString kColumnTitles = QStringLiteral("ExWl EmWl ExSl EmSl");
const QString kSynchTitle = QStringLiteral("SYNCH SCAN SECTION");
const QString kAutosamplerTitle = QStringLiteral("AUTOSAMPLER SECTION");
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

struct FilterEntry {
    Integer setting;
    const char* text;
};
// Used in both directions: FilterText looks up the text for a setting, the reader the setting for
// a text. There is no row for 6, so FilterText returns an empty text for it.
constexpr FilterEntry kFilters[] = {
    {1, "290 nm"}, {2, "350 nm"}, {3, "390 nm"},           {4, "430 nm"},
    {5, "530 nm"}, {7, "None"},   {8, "1% transmittance"},
};

QString TrueFalse(Flag f) { return IsSet(f) ? kTrue : kFalse; }

// A text kept on its one line: each CR LF, CR or LF becomes one blank.
QString OneLine(const QString& text)
{
    QString out = text;
    // The pair goes first; otherwise a CR LF would turn into two blanks. A break left in the text
    // would add a line to the file and shift every value the reader takes after it.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

class Lines {
  public:
    void Add(const QString& line)
    {
        // Lines end in CR LF on every platform, independent of KOB1::LineEnd.
        text_ += line;
        text_ += QStringLiteral("\r\n");
    }
    void Keyed(const char* key, const QString& value) { Add(QLatin1String(key) + value); }
    // The argument's type picks the number format, so a Single field and an Integer field need no
    // conversion at the call.
    void Keyed(const char* key, Single value) { Keyed(key, PlainSingle(value)); }
    void Keyed(const char* key, Integer value) { Keyed(key, PlainInt(value)); }
    QByteArray Bytes() const { return text_.toUtf8(); }

  private:
    QString text_;
};

// One row of the FIXED SCAN SECTION: four values in print zones of 14
// columns, the colour index from column 57; each value in signed-width form
// with one trailing blank.
QString ColorRow(const ColorTable& t, int i)
{
    QString row;
    // This order is the one FixedSection assigns from. The blank after each value keeps neighbours
    // apart whatever the padding adds; on reading, only the separators count and not the columns.
    for (Single v : {t.ExWl[i], t.EmWl[i], t.ExSl[i], t.EmSl[i]}) {
        row += SignedWidthSingle(v) + QLatin1Char(' ');
        PadToNextZone(row);
    }
    row += SignedWidthInt(t.ColorIdx[i]) + QLatin1Char(' ');
    return row;
}

// ---- reader ----------------------------------------------------------------

bool Failure(const QString& offending)
{
    // Closed before the box appears, so File5 is not held open while the user reads the message.
    File5().Close();
    Sys().Beep();
    Sys().MsgBox(QStringLiteral("Invalid Methods File.  RUN ABORTED.\rOffending string : ") + offending +
                     QStringLiteral("\rPlease rebuild or try a different methods file."),
                 vbOKOnly | vbExclamation, QStringLiteral("KOBRIX ERROR"));
    KOB1::MethodReadError = True;
    // The result is fixed, so a reader can report and give up in one return statement.
    return false;
}

// The readers of one method file; last_ is the value of the last line read
// as text, the offending text of a number that cannot be read.
class MethodReader {
  public:
    explicit MethodReader(MethodRecord& m) : m_(m) {}

    bool Read();

  private:
    // A text line; false at the end of the file (the caller reports it).
    bool Text(QString& value)
    {
        // last_ is set before the test, so a file that ends too early is reported with EofMark as
        // the offending text.
        value = ReadStringValue();
        last_ = value;
        return value != EofMark;
    }
    template <typename T>
    bool Number(T& field)
    {
        // Reads into a local, so a bad number leaves the field as it was. last_ is not touched:
        // when ReadTime cannot be read, the box quotes the Spillover value, the last text before
        // it.
        T v{};
        bool ok = false;
        if constexpr (std::is_same_v<T, Integer>)
            ok = ReadIntegerValue(v);
        else
            ok = ReadSingleValue(v);
        if (ok)
            field = v;
        return ok;
    }
    // The failure report quoting the last line read as text.
    bool FailAtLast() { return Failure(CutForBox(last_)); }
    bool FixedSection();
    bool SynchSection();
    bool AutosamplerSection();

    MethodRecord& m_;
    QString last_;
};

// Splits a colour row into its five values; false when it holds anything
// else than five numbers or the colour index is outside -1..13.
bool ParseColorRow(const QString& row, Single (&wl)[4], Integer& idx)
{
    // A run of separators counts as one and empty parts are dropped, so leading blanks and padding
    // do no harm. "488, 520 4 4 1" gives five parts.
    static const QRegularExpression separators(QStringLiteral("[ \\t,]+"));
    const QStringList parts = row.split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 5)
        return false;
    // On failure wl may be partly filled; FixedSection uses it only after success.
    for (int k = 0; k < 4; ++k) {
        double d = 0;
        if (!ParseNumber(parts[k], d) || !ToSingle(d, wl[k]))
            return false;
    }
    double d = 0;
    if (!ParseNumber(parts[4], d) || !ToInteger(d, idx))
        return false;
    return idx >= -1 && idx <= 13;
}

bool MethodReader::FixedSection()
{
    SeqInput& f = File5();
    QString line;
    if (!f.LineInput(line))  // the column titles, not looked at
        return Failure(EofMark);
    // The number of rows comes from the header line, already limited to MaxColors in Read. With 3
    // announced and only two rows present, the next section title is taken as a row and refused,
    // as it does not split into five numbers.
    for (int i = 1; i <= m_.NumColors; ++i) {
        if (!f.LineInput(line))
            return Failure(EofMark);
        Single wl[4] = {};
        Integer idx = 0;
        if (!ParseColorRow(line, wl, idx))
            return Failure(CutForBox(line));
        m_.Colors.ExWl[i] = wl[0];
        m_.Colors.EmWl[i] = wl[1];
        m_.Colors.ExSl[i] = wl[2];
        m_.Colors.EmSl[i] = wl[3];
        m_.Colors.ColorIdx[i] = idx;
    }
    return true;
}

bool MethodReader::SynchSection()
{
    // The order of these pointers is the order of the lines in the file, as MethodFileBytes writes
    // them.
    for (Single* field : {&m_.SynchExSl, &m_.SynchEmSl, &m_.LowerLimit, &m_.UpperLimit,
                          &m_.MonochromatorOffset, &m_.ScanDataInterval})
        if (!Number(*field))
            return FailAtLast();
    return true;
}

bool MethodReader::AutosamplerSection()
{
    AutosamplerSettings& a = m_.ASSettings;
    AutosamplerControls* controls = installedControls;
    QString v;
    // Also in file order. A value that fails ends the section, with the fields before it already
    // changed.
    for (Integer* field :
         {&a.SampleVolume, &a.AirVolume, &a.BackFlowVolume, &a.FillSpeed, &a.DispenseSpeed, &a.FillSpeedFlush,
          &a.DispenseSpeedFlush, &a.FlushTime, &a.AirDryTime, &a.SyringeVolume})
        if (!Number(*field))
            return FailAtLast();
    if (!Text(v))
        return FailAtLast();
    // Only the exact word selects 2; any other text, a misspelling included, counts as 1 and is
    // not an error.
    a.Resolution = v == QLatin1String("Fine") ? 2 : 1;
    if (!Number(a.StartingTube) || !Number(a.EndingTube))
        return FailAtLast();

    // The check boxes' click handlers set the flag from the box: -1 ticked.
    auto flagLine = [&](Flag& flag, void (AutosamplerControls::*set)(bool)) {
        flag = 0;
        if (controls)
            (controls->*set)(false);
        if (v == kTrue) {
            flag = 1;
            if (controls)
                (controls->*set)(true);
            // Written after the box is ticked, since a click handler may store its own value in
            // the same flag. The outcome is thus the same with and without controls.
            flag = True;
        }
    };
    if (!Text(v))
        return FailAtLast();
    flagLine(a.HasStandard, &AutosamplerControls::SetStandardBox);
    if (!Number(a.StandardTube) || !Number(a.StandardFreq))
        return FailAtLast();
    if (!Text(v))
        return FailAtLast();
    flagLine(a.HasBlank, &AutosamplerControls::SetBlankBox);
    if (!Number(a.BlankTube) || !Number(a.BlankFreq))
        return FailAtLast();
    if (!Text(v))
        return FailAtLast();
    a.SampleDisposition = v == QLatin1String("Save") ? 2 : 1;
    // These slots match the five height lines of the writer, RinseHeight to StandardBFHeight. The
    // other slots keep their values.
    for (int h : {1, 2, 3, 9, 10})
        if (!Number(a.ProbeHeight[h]))
            return FailAtLast();
    if (!Text(v))
        return FailAtLast();
    a.TrayGeometryFile = v;
    if (!Number(a.PumpDirection))
        return FailAtLast();
    return true;
}

bool MethodReader::Read()
{
    QString v;
    // Lines 2 to 4: "False" is false, any other text true.
    for (Flag* flag : {&m_.Fixed, &m_.Synch, &m_.Spillover}) {
        if (!Text(v))
            return FailAtLast();
        *flag = v == kFalse ? False : True;
    }
    // Read into a local first, so a count such as 31 is refused before it reaches NumColors, which
    // FixedSection uses to index the colour table.
    Integer colors = 0;
    if (!Number(colors))
        return FailAtLast();
    if (colors > MaxColors)
        return Failure(PlainInt(colors));
    m_.NumColors = colors;
    if (!Number(m_.NumPures) || !Number(m_.ReadTime) || !Number(m_.ReadTimePures) || !Number(m_.ScanSpeed))
        return FailAtLast();
    if (!Text(v))
        return FailAtLast();
    for (const FilterEntry& e : kFilters)
        if (v == QLatin1String(e.text))
            m_.FilterSetting = e.setting;  // any other text leaves the filter
    if (!Number(m_.PMTVoltage))
        return FailAtLast();
    if (!Text(v))
        return FailAtLast();
    m_.DeliveryMethod = v == QLatin1String("AutoSampler") ? 2 : 1;
    if (!Text(v))
        return FailAtLast();
    m_.PrintResults = v == kTrue ? 1 : 0;
    if (!Number(m_.AmtSolvent) || !Number(m_.Repetitions))
        return FailAtLast();
    if (!Text(v))
        return FailAtLast();
    m_.FileType = v == QLatin1String("Macintosh") ? 2 : 1;
    // Lines 17 and 18 are texts of any content, but they must be there.
    if (!Text(v))
        return FailAtLast();
    m_.Operator = v;
    if (!Text(v))
        return FailAtLast();
    m_.StudyId = v;

    // The sections, each recognised only after the one before it.
    SeqInput& f = File5();
    QString current;
    // The next title, while the file goes on. At its end `current` keeps the
    // title read last, which no later section has.
    auto nextTitle = [&]() {
        if (f.AtEnd())
            return;
        current.clear();
        f.InputField(current);
        last_ = current;
    };
    // A title that does not match is carried on to the next test, so a section may be absent: a
    // file with only the autosampler title passes the first two tests and matches the third. The
    // sections must keep this order, since no test is repeated. A title that matches none ends the
    // read with success.
    nextTitle();
    if (current == kFixedTitle) {
        if (!FixedSection())
            return false;
        nextTitle();
    }
    if (current == kSynchTitle) {
        if (!SynchSection())
            return false;
        nextTitle();
    }
    if (current == kAutosamplerTitle) {
        if (!AutosamplerSection())
            return false;
    }
    // Closes the file on success; each failing path has closed it in Failure.
    f.Close();
    return true;
}

}  // namespace

// Returns the former pointer so that a caller can put it back. Install null or another object
// before the current one is destroyed, because later reads and defaults call through it.
AutosamplerControls* SetAutosamplerControls(AutosamplerControls* controls)
{
    AutosamplerControls* previous = installedControls;
    installedControls = controls;
    return previous;
}

QString FilterText(Integer setting)
{
    for (const FilterEntry& e : kFilters)
        if (e.setting == setting)
            return QLatin1String(e.text);
    return QString();
}

QByteArray MethodFileBytes(const MethodRecord& m)
{
    Lines out;
    out.Keyed("Version?=", MethodFileVersion);
    out.Keyed("Fixed?=", TrueFalse(m.Fixed));
    out.Keyed("Synch?=", TrueFalse(m.Synch));
    out.Keyed("Spillover?=", TrueFalse(m.Spillover));
    out.Keyed("No.Colors?=", m.NumColors);
    out.Keyed("No.Pures?=", m.NumPures);
    out.Keyed("ReadTime?=", m.ReadTime);
    out.Keyed("ReadTimePures?=", m.ReadTimePures);
    out.Keyed("ScanSpeed?=", m.ScanSpeed);
    out.Keyed("FilterSetting?=", FilterText(m.FilterSetting));
    out.Keyed("PMTVoltage?=", m.PMTVoltage);
    out.Keyed("DeliveryMethod?=",
              m.DeliveryMethod == 2 ? QStringLiteral("AutoSampler") : QStringLiteral("Cuvette"));
    out.Keyed("PrintResults?=", TrueFalse(m.PrintResults));
    out.Keyed("AmtSolvent?=", m.AmtSolvent);
    out.Keyed("Repetitions?=", m.Repetitions);
    out.Keyed("FileType?=", m.FileType == 2 ? QStringLiteral("Macintosh") : QStringLiteral("DOS/Windows"));
    out.Keyed("Operator?=", OneLine(m.Operator));
    out.Keyed("StudyId?=", OneLine(m.StudyId));

    // A section is written only while its part is in use. Reading such a file leaves the fields of
    // an absent section as they were in CurMethod.
    if (IsSet(m.Fixed)) {
        out.Add(kFixedTitle);
        out.Add(kColumnTitles);
        // For a count within MaxColors this writes exactly as many rows as the No.Colors line
        // announces, which FixedSection depends on.
        const int rows = qMin<int>(m.NumColors, MaxColors);
        for (int i = 1; i <= rows; ++i)
            out.Add(ColorRow(m.Colors, i));
    }
    if (IsSet(m.Synch)) {
        out.Add(kSynchTitle);
        out.Keyed("ExSl?=", m.SynchExSl);
        out.Keyed("EmSl?=", m.SynchEmSl);
        out.Keyed("LowerLimit?=", m.LowerLimit);
        out.Keyed("UpperLimit?=", m.UpperLimit);
        out.Keyed("MonochromatorOffset?=", m.MonochromatorOffset);
        out.Keyed("ScanDataInterval?=", m.ScanDataInterval);
    }
    // The section depends on the delivery method alone, so a cuvette method loses its autosampler
    // settings when saved.
    if (m.DeliveryMethod == 2) {
        const AutosamplerSettings& a = m.ASSettings;
        out.Add(kAutosamplerTitle);
        out.Keyed("SampleVolume?=", a.SampleVolume);
        out.Keyed("AirVolume?=", a.AirVolume);
        out.Keyed("BackFlowVolume?=", a.BackFlowVolume);
        out.Keyed("FillSpeed?=", a.FillSpeed);
        out.Keyed("DispenseSpeed?=", a.DispenseSpeed);
        out.Keyed("FillSpeedFlush?=", a.FillSpeedFlush);
        out.Keyed("DispenseSpeedFlush?=", a.DispenseSpeedFlush);
        out.Keyed("FlushTime?=", a.FlushTime);
        out.Keyed("AirDryTime?=", a.AirDryTime);
        out.Keyed("SyringeVolume?=", a.SyringeVolume);
        out.Keyed("Resolution?=", a.Resolution == 2 ? QStringLiteral("Fine") : QStringLiteral("Standard"));
        out.Keyed("StartingTube?=", a.StartingTube);
        out.Keyed("EndingTube?=", a.EndingTube);
        out.Keyed("HasStandard?=", TrueFalse(a.HasStandard));
        out.Keyed("StandardTube?=", a.StandardTube);
        out.Keyed("StandardFreq?=", a.StandardFreq);
        out.Keyed("HasBlank?=", TrueFalse(a.HasBlank));
        out.Keyed("BlankTube?=", a.BlankTube);
        out.Keyed("BlankFreq?=", a.BlankFreq);
        out.Keyed("SampleDisposition?=",
                  a.SampleDisposition == 2 ? QStringLiteral("Save") : QStringLiteral("Throw Away"));
        // Rinse, standard and tube heights sit in slots 1 to 3, the two back-fill heights in 9 and
        // 10.
        out.Keyed("RinseHeight?=", a.ProbeHeight[1]);
        out.Keyed("StandardHeight?=", a.ProbeHeight[2]);
        out.Keyed("TubeHeight?=", a.ProbeHeight[3]);
        out.Keyed("BackFillHeight?=", a.ProbeHeight[9]);
        out.Keyed("StandardBFHeight?=", a.ProbeHeight[10]);
        out.Keyed("TrayDescriptorFile?=", OneLine(a.TrayGeometryFile));
        out.Keyed("PumpDirection?=", a.PumpDirection);
    }
    return out.Bytes();
}

QString ResolveMethodPath(const QString& path)
{
    // A relative name means the METHODS folder, without changing folders.
    if (KOB1::Prefs.MethodsDir.isEmpty() || path.isEmpty())
        return path;
    // QDir::filePath returns an absolute path unchanged, so only relative names are moved: with
    // "/data/methods", "a.mth" becomes "/data/methods/a.mth" and "/tmp/a.mth" stays.
    return QDir(KOB1::Prefs.MethodsDir).filePath(path);
}

bool WriteMethodFile(const QString& path)
{
    const QString target = ResolveMethodPath(path);
    QString error;
    // The text is complete before the file is touched. A failure is shown here, so callers only
    // pass the result on.
    if (WriteWholeFile(target, MethodFileBytes(KOB1::CurMethod), error))
        return true;
    Sys().MsgBox(target + QStringLiteral(": ") + error, vbOKOnly | vbExclamation,
                 QStringLiteral("KOBRIX ERROR"));
    return false;
}

bool ReadMethodFile(const QString& path)
{
    // Cleared first, so that an earlier failure is not taken for one of this read. The path is
    // opened as given, without ResolveMethodPath.
    KOB1::MethodReadError = False;
    SeqInput& f = File5();
    if (!f.Open(path))
        return Failure(path + QStringLiteral(": ") + f.ErrorString());
    const QString version = ReadStringValue();
    // Tested before any field is stored, so a mismatch leaves CurMethod untouched.
    if (version != MethodFileVersion) {
        f.Close();
        Sys().Beep();
        return Failure(QStringLiteral("Method file version mismatch.  Expected ") + MethodFileVersion +
                       QStringLiteral(" but found ") + CutForBox(version) + QStringLiteral("."));
    }
    return MethodReader(KOB1::CurMethod).Read();
}

QString DefaultMethodPath()
{
    QString dir = KOB1::Prefs.MethodsDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString name = QStringLiteral("default.mth");
    // The Save-As dialog may have written it as "default.MTH": any letter
    // case is the new-method file. The name as written wins, else the first
    // in name order.
    if (!KOB1::Prefs.MethodsDir.isEmpty() && !QFileInfo(dir + name).exists()) {
        // The sorted list makes the choice repeatable when several spellings exist: QDir::Name
        // fixes which comes first.
        const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
        for (const QString& entry : entries)
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return dir + entry;
    }
    // Reached also when nothing matched; the path then names no file, which sends
    // LoadDefaultMethod to its built-in values.
    return dir + name;
}

DefaultMethodSource LoadDefaultMethod()
{
    using namespace KOB1;
    const QString path = DefaultMethodPath();
    if (IsSet(FILESEL::FileExists(path))) {
        // The result is not used: DefaultFile tells which source was chosen, not that it was
        // readable. MethodReadError tells whether the read worked.
        ReadMethodFile(path);
        CurMethod.MethodFileName = path;
        return DefaultMethodSource::DefaultFile;
    }
    MethodRecord& m = CurMethod;
    m.Fixed = True;
    m.Spillover = True;
    m.Synch = False;
    m.PMTVoltage = 820;
    m.FilterSetting = 2;
    m.NumColors = 1;
    m.NumPures = 1;
    m.ScanSpeed = 480;
    m.ReadTime = 1;
    m.ReadTimePures = 10;
    // These values meet checks 7 to 13 as they stand: 4 fits both slit ranges, and 700 + 15 = 715
    // stays below 900.
    m.SynchExSl = 4;
    m.SynchEmSl = 4;
    m.LowerLimit = 360;
    m.UpperLimit = 700;
    m.MonochromatorOffset = 15;
    m.ScanDataInterval = 0.5f;
    ValidationDB.CtlGroupNo = 1;
    ValidationDB.BlankGroupNo = 1;
    m.FileType = 1;
    // Goes with FileType 1, which the method file spells "DOS/Windows".
    LineEnd = QStringLiteral("\r\n");
    m.DeliveryMethod = 1;
    m.PrintResults = 0;
    m.AmtSolvent = 2;
    m.StartSampleNumber = 1;
    m.Repetitions = 1;
    // An empty operator and study text stop checks 16 and 18, so the user has to fill them in
    // before saving.
    m.StudyId.clear();  // what emptying sampid_box and Op_Box stores
    m.Operator.clear();
    CurrentSample = 1;
    // Clears the whole table and not just NumColors entries, so raising the count later brings up
    // no values of an earlier method. A 0 is outside every range of CheckColorTable and must be
    // replaced before a fixed scan can be saved.
    for (int i = 1; i <= MaxColors; ++i) {
        m.Colors.ExWl[i] = 0;
        m.Colors.EmWl[i] = 0;
        m.Colors.ExSl[i] = 0;
        m.Colors.EmSl[i] = 0;
        m.Colors.ColorIdx[i] = 0;
    }
    SetAutosamplerDefaults();
    m.MethodFileName.clear();
    m.MethodFromFile = False;
    // Cleared after SetAutosamplerDefaults, so a change noted while the controls were being set
    // does not count as an edit.
    MethodChanged = False;
    return DefaultMethodSource::BuiltIn;
}

void SetAutosamplerDefaults()
{
    using namespace KOB1;
    AutosamplerSettings& a = CurMethod.ASSettings;
    AutosamplerControls* controls = installedControls;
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
    // Each control is set before its field, so the value stored below wins over one a handler may
    // write. HasStandard therefore ends as 1 here, where the reader leaves -1.
    if (controls)
        controls->SelectResolution(1);
    a.Resolution = 1;
    if (controls)
        controls->SetStandardBox(true);
    a.StandardTube = 1;
    a.StandardFreq = 50;
    a.BlankFreq = 50;
    a.HasStandard = 1;
    a.BlankTube = 2;
    a.HasBlank = 1;
    if (controls)
        controls->HideFreqLabel();
    a.SampleDisposition = 1;
    a.PumpDirection = 1;
    // TrayMaxPos is not set here and must already hold the tray's size. With 40 positions and a
    // start at 5, check 21 counts 36 tubes.
    a.EndingTube = a.TrayMaxPos;
    a.ProbeHeight[3] = 105;
    // Repeats ProbeHeight[3], and SelKind below is 3 as well; change them together.
    SelHeight = 105;
    a.StartingTube = 5;
    a.ProbeHeight[2] = 100;
    a.ProbeHeight[1] = 70;
    a.ProbeHeight[9] = 70;
    a.ProbeHeight[10] = 30;
    CurProbeHeight = 0;
    SelKind = 3;
    XOffset = 0;
    YOffset = 0;
    // Called last, when all the defaults are in the record.
    if (controls)
        controls->HideIncrementInfoAndSelectSampleVolume();
}

}  // namespace kobrix
