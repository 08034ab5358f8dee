/*
 * Runs the water-cell check from instrument set-up to verdict and keeps the history it is judged
 * by. RunWatercell sends the set-up commands, ReadDriveHeader gathers the header up to "0000", and
 * RunDrive collects the values, which MeanAndSD reduces to a mean and deviation stored in
 * KOB1::WaterCell. JudgeAgainstHistory then reads the history file, making it first if need be,
 * and BandAround turns its average into the accepted range. WaterCellExit and WaterCellCancel
 * later write or log whatever record stands in KOB1::WaterCell. The serial readers share
 * AwaitChar, which tells a character, silence and a lost line apart.
 */
#include "checks/watercell.h"

#include <algorithm>
#include <cmath>

#include <QElapsedTimer>
#include <QFile>

#include "core/filesel.h"
#include "core/kob1.h"
#include "core/ls50_link.h"
#include "core/numtext.h"
#include "core/savefile.h"
#include "core/seqfile.h"

namespace kobrix {

namespace {

const QChar TAB = QLatin1Char('\t');
const QString kStopped = QStringLiteral("The water-cell check has been stopped.");

// A header longer than this never closed with its "0000"; a number longer
// than this is cut; this many characters without an accepted value mean the
// drive sends nothing the check can use.
constexpr int kMaxHeader = 1024;
// A run of 64 number characters is handed over as it stands; what follows is read as the start of
// the next number.
constexpr int kMaxNumber = 64;
constexpr int kMaxNoise = 4096;

// Six decimals serve the history and the log, three the panels. The verdict compares the unrounded
// mean.
QString Six(Double v) { return FormatPattern(v, QStringLiteral("0.000000")); }
QString Three(Double v) { return FormatPattern(v, QStringLiteral("0.000")); }

// A header field as it may stand in a TAB-separated line.
QString Field(const QString& text)
{
    // One blank replaces one character. A TAB left in would shift the later columns, and a CR or
    // LF would split the record into two lines.
    QString out = text;
    for (QChar& c : out)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return out;
}

QByteArray LineBytes(const QString& line) { return line.toUtf8() + "\r\n"; }

// Silent leaves the message to the caller. On Lost the port error has been reported where there
// was one, so callers return without a box of their own.
enum class CharWait { Got, Silent, Lost };

// Waits for a character at most the silence limit of a record; a lost line
// is reported.
CharWait AwaitChar(SerialControl& port, QElapsedTimer& quiet)
{
    // The buffer is looked at before the port state, so characters that came in before the line
    // went down are still handed out.
    while (port.InBufferCount() == 0) {
        if (!port.PortOpen()) {
            if (port.Lost())
                ReportPortError(port);
            // A port that is closed but not lost also ends here, without a report.
            return CharWait::Lost;
        }
        // The limit counts from the last restart of the timer, not from the start of this call.
        if (quiet.elapsed() > LinkTiming().fieldSilenceMs)
            return CharWait::Silent;
        port.WaitForInput(LinkTiming().pollMs);
    }
    quiet.restart();
    return CharWait::Got;
}

CharWait AwaitChar(SerialControl& port)
{
    // A fresh timer gives each header character the full silence limit.
    QElapsedTimer quiet;
    quiet.start();
    return AwaitChar(port, quiet);
}

// The header record: characters up to four "0" in a row.
bool ReadDriveHeader(SerialControl& port, QByteArray collected, WaterCellRecord& into)
{
    // Zeros at the end of what the command cycle already took in count too: if it ends in "00",
    // two more close the header, and if it ends in "0000" the port is not read at all.
    int zeros = 0;
    for (char c : collected)
        zeros = c == '0' ? zeros + 1 : 0;
    while (zeros < 4) {
        const CharWait w = AwaitChar(port);
        if (w == CharWait::Lost)
            return false;
        // The size is tested beside the silence because a stream that keeps sending without four
        // zeros in a row would not fall silent.
        if (w == CharWait::Silent || collected.size() > kMaxHeader) {
            TellCheckStopped(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                             QStringLiteral("The header of the time drive did not arrive."), kStopped);
            return false;
        }
        const QByteArray c = port.Input();
        if (c.isEmpty())
            continue;
        collected += c;
        // Any other character starts the count again: after "0010" it stands at 1.
        zeros = c.at(0) == '0' ? zeros + 1 : 0;
    }
    ParseDriveHeader(collected, into);
    return true;
}

// The next number of the value stream: characters of "0123456789-." up to
// any other character, which is dropped.
CharWait ReadDriveValue(SerialControl& port, QElapsedTimer& quiet, QByteArray& number)
{
    number.clear();
    for (;;) {
        const CharWait w = AwaitChar(port, quiet);
        // The number may be cut short here; RunDrive uses it only on Got.
        if (w != CharWait::Got)
            return w;
        const QByteArray c = port.Input();
        // Without this test the at(0) below could be asked of an empty array.
        if (c.isEmpty())
            continue;
        // Two separators in a row give Got with an empty number: "123456" CR LF yields the number
        // first and an empty one next, which RunDrive passes over.
        if (!QByteArrayLiteral("0123456789-.").contains(c.at(0)))
            return CharWait::Got;
        number += c;
        if (number.size() >= kMaxNumber)
            return CharWait::Got;
    }
}

// The 240 accepted values of the drive, with the progress bar kept up.
bool RunDrive(SerialControl& port, CheckPanels& panels, std::vector<Single>& values)
{
    values.clear();
    values.reserve(kWaterDrivePoints);
    // Characters read since the last accepted value.
    int noise = 0;
    double start = Sys().Now().SecondsSinceMidnight;
    double shown = 0;
    // One timer spans the whole loop. AwaitChar restarts it with each character, so silence is
    // measured from the last one received, even when the waiting is done in this loop.
    QElapsedTimer quiet;
    quiet.start();
    while (int(values.size()) < kWaterDrivePoints) {
        CharWait w = CharWait::Got;
        // The wait between numbers is done here in short polls, not inside ReadDriveValue, so that
        // the progress bar moves on meanwhile.
        if (port.InBufferCount() > 0) {
            QByteArray number;
            w = ReadDriveValue(port, quiet, number);
            // The 1 stands for the separator, so separators alone count as well: 4097 of them in a
            // row stop the drive.
            noise += int(number.size()) + 1;
            if (w == CharWait::Got && !number.isEmpty()) {
                // The drive's numbers are divided by 1000: "123456" becomes 123.456.
                const Single v = Single(LeadingNumber(QString::fromLatin1(number)) / 1000.0);
                // A result of exactly -9999 is not stored, so it does not count towards the 240,
                // and its characters stay in the noise count.
                if (v != Single(-9999)) {
                    values.push_back(v);
                    noise = 0;
                }
            }
        } else if (!port.PortOpen()) {
            w = AwaitChar(port, quiet);  // reports the lost line
        } else if (quiet.elapsed() > LinkTiming().fieldSilenceMs) {
            w = CharWait::Silent;
        } else {
            port.WaitForInput(LinkTiming().pollMs);
        }
        if (w == CharWait::Lost)
            return false;
        if (w == CharWait::Silent || noise > kMaxNoise) {
            TellCheckStopped(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                             QStringLiteral("The time drive stopped before %1 readings had arrived.")
                                 .arg(kWaterDrivePoints),
                             kStopped);
            return false;
        }
        // Progress runs from the first accepted value.
        const double now = Sys().Now().SecondsSinceMidnight;
        if (values.empty()) {
            start = now;
        } else {
            // The clock starts again at midnight: a start at 86390 and a reading at 5 give -86385,
            // which becomes 15 seconds.
            double elapsed = now - start;
            if (elapsed < 0)
                elapsed += 86400;  // past midnight
            // The bar is set when time has moved on, not for each number.
            if (elapsed > shown) {
                shown = elapsed;
                panels.SetProgress(DriveProgress(elapsed));
            }
        }
    }
    return true;
}

struct SetUpStep {
    const char* text;
    QByteArray command;
};

bool ReadFileOrReport(const QString& path, QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Sys().MsgBox(path + QStringLiteral(": ") + f.errorString(), vbOKOnly | vbExclamation,
                     QStringLiteral("KOBRIX"));
        return false;
    }
    bytes = f.readAll();
    // readAll returns what it got without signalling a failure, so the error state is asked
    // afterwards; a history cut short would otherwise give a different average.
    if (f.error() != QFileDevice::NoError) {
        Sys().MsgBox(path + QStringLiteral(": ") + f.errorString(), vbOKOnly | vbExclamation,
                     QStringLiteral("KOBRIX"));
        return false;
    }
    return true;
}

// The history's records, made when there is none: a file without any record
// is taken as a first check, the analyst told.
bool JudgeAgainstHistory(const WaterCellRecord& w, WaterCellHistory& history)
{
    const QString& path = w.MsfPath;
    // A missing file is made from this very run, so the read below finds one record and the run is
    // compared with a band around its own mean.
    if (!IsSet(FILESEL::FileExists(path)) && !CreateWaterCellHistory(path, w))
        return false;
    QByteArray bytes;
    if (!ReadFileOrReport(path, bytes))
        return false;
    history = ReadWaterCellHistory(bytes);
    if (history.records > 0)
        return true;

    Sys().MsgBox(QStringLiteral("The water-cell history KOBRIX.MSF holds no record.  This check is "
                                "taken as the first one and starts the history."),
                 vbOKOnly, QStringLiteral("KOBRIX"));
    // An empty file needs the title as well, because the reader drops the first line. A file that
    // has content but no record gets the record alone.
    if (bytes.isEmpty()) {
        if (!CreateWaterCellHistory(path, w))
            return false;
    } else {
        if (!AppendToFileOrReport(path, LineBytes(WaterCellRecordLine(w, Sys().Now(), WaterRecordLayout::Creation))))
            return false;
    }
    // The file is read again so that the average comes from what it now holds; if there is still
    // no record, the check stops.
    if (!ReadFileOrReport(path, bytes))
        return false;
    history = ReadWaterCellHistory(bytes);
    return history.records > 0;
}

}  // namespace

// ---- the history file ---------------------------------------------------------------

QString WaterCellTitleLine()
{
    return QStringLiteral(
        "Mean\tSD\tDate\tTime\tSoft. Rev.\tMisc.\tEx Mono Pos\tEm Mono Pos\tEx Slit\tEm Slit\t"
        "Scan Speed.Response Time\t# Pts Used\tCollection Interval");
}

QString WaterCellRecordLine(const WaterCellRecord& w, const ClockStamp& when, WaterRecordLayout layout)
{
    // Both layouts give the same thirteen columns parted by twelve TABs and differ only in where
    // blanks stand. Padding works on the line built so far, so moving a PadToNextZone call changes
    // the blanks written.
    const bool creation = layout == WaterRecordLayout::Creation;
    QString line = Six(w.WaterMean) + TAB + Six(w.WaterSD) + TAB + when.Date + TAB + when.Time + TAB;
    if (creation)
        PadToNextZone(line);
    line += Field(w.WaterSoftRev);
    if (!creation)
        PadToNextZone(line);
    line += TAB + Field(w.WaterMisc) + TAB + Field(w.WaterExMonoPos) + TAB + Field(w.WaterEmMonoPos) + TAB;
    if (creation)
        PadToNextZone(line);
    line += Field(w.WaterExSlit) + TAB + Field(w.WaterEmSlit) + TAB + Field(w.WaterScanResp) + TAB +
            Field(w.WaterPtsUsed) + TAB;
    if (creation)
        PadToNextZone(line);
    line += Field(w.WaterCollInterval);
    return line;
}

WaterCellHistory ReadWaterCellHistory(const QByteArray& bytes)
{
    WaterCellHistory h;
    SeqInput in;
    in.OpenText(bytes);
    QString line;
    // The first line is taken as the title whatever it holds, so a record placed there would not
    // be counted.
    if (!in.LineInput(line))
        return h;  // not even a title
    while (in.LineInput(line)) {
        const int tab = int(line.indexOf(TAB));
        if (tab < 0)
            continue;  // no record (an empty line)
        // A line with a TAB but no number before it still counts, as 0: records of 100 and 0
        // average 50.
        h.sum += Single(LeadingNumber(line.left(tab)));
        ++h.records;
    }
    return h;
}

// An average of 100 gives t = 5 and the range 95 to 105. The absolute value keeps low below high
// for a negative average: -100 gives -105 to -95. For 0 both bounds are 0.
WaterCellBand BandAround(Single average)
{
    // The product is taken in double and then stored as a single.
    const Single t = Single(std::fabs(double(average)) * 0.05);
    return WaterCellBand{average - t, average + t};
}

bool CreateWaterCellHistory(const QString& path, const WaterCellRecord& w)
{
    const QByteArray bytes = LineBytes(WaterCellTitleLine()) +
                             LineBytes(WaterCellRecordLine(w, Sys().Now(), WaterRecordLayout::Creation));
    return WriteWholeFileOrReport(path, bytes);
}

bool AppendWaterCellRecord(const QString& path, const WaterCellRecord& w)
{
    // Date and time are those of the moment of writing, not of the drive.
    return AppendToFileOrReport(path, LineBytes(WaterCellRecordLine(w, Sys().Now(), WaterRecordLayout::Exit)));
}

void LogAbortRecord()
{
    // The title goes with the record so that the columns can be read in the log by themselves.
    FILESEL::AppendLogLine(QStringLiteral("Watercell out of limits.  Aborted"));
    FILESEL::AppendLogText(WaterCellTitleLine());
    FILESEL::AppendLogText(WaterCellRecordLine(KOB1::WaterCell, Sys().Now(), WaterRecordLayout::Exit));
}

// ---- the time drive -----------------------------------------------------------------

void ParseDriveHeader(const QByteArray& collected, WaterCellRecord& into)
{
    // With DEL in "ab" DEL "1.0,x" the first field becomes "1.0". Without a DEL, position 1 drops
    // one character.
    const int del = int(collected.indexOf(KOB1::DEL));
    QString rest = QString::fromLatin1(collected.mid(del >= 0 ? del + 1 : 1));
    // Cuts the next field off the front of rest, together with its separator. Once rest is used
    // up, the remaining fields come out empty.
    auto next = [&rest](QChar separator) {
        const int at = int(rest.indexOf(separator));
        QString field;
        if (at < 0) {
            field = rest;
            rest.clear();
        } else {
            field = rest.left(at);
            rest.remove(0, at + 1);
        }
        return field;
    };
    const QChar comma = QLatin1Char(',');
    into.WaterSoftRev = next(comma);
    into.WaterMisc = next(comma);
    into.WaterExMonoPos = next(comma);
    into.WaterEmMonoPos = next(comma);
    // The instrument sends this field ahead of the slits, while the history record puts it after
    // them, so the two orders must not be matched up.
    into.WaterScanResp = next(comma);
    into.WaterExSlit = next(comma);
    into.WaterEmSlit = next(comma);
    into.WaterPtsUsed = next(comma);
    // Cutting at CR keeps the closing zeros out: "0.5" CR "0000" leaves "0.5".
    into.WaterCollInterval = next(QLatin1Char('\r'));
}

// The squared deviations are divided by n - 1: for 1, 2 and 3 the mean is 2, the squares add up to
// 2 and the SD is 1. No values give 0 for both.
DriveStatistics MeanAndSD(const std::vector<Single>& values)
{
    DriveStatistics s;
    if (values.empty())
        return s;
    Double sum = 0;
    for (Single v : values)
        sum += Double(v);
    s.mean = sum / Double(values.size());
    if (values.size() < 2)
        return s;
    Double squares = 0;
    for (Single v : values) {
        const Double d = Double(v) - s.mean;
        squares += d * d;
    }
    s.sd = std::sqrt(squares / Double(values.size() - 1));
    return s;
}

int DriveProgress(double elapsedSeconds)
{
    // (240 - 10) / 2 is 115 seconds, so 57.5 seconds show as 50. The cast drops the fraction, and
    // the clamp holds a longer drive at 100.
    const double percent = elapsedSeconds / ((kWaterDrivePoints - 10) / 2.0) * 100.0;
    return int(std::clamp(percent, 0.0, 100.0));
}

// ---- the check ----------------------------------------------------------------------

WaterCellResult RunWatercell(SerialControl& LS50, CheckPanels& panels)
{
    WaterCellResult result;
    FILESEL::AppendLogLine(QStringLiteral("Watercell run started"));
    panels.ShowMessage(true, 1, QStringLiteral("Setting-up Instrument...Please Wait"));

    // Lives to the end of the function, so the early returns below need no clean-up of their own.
    CheckSession session(LS50);
    if (!session.Open())
        return result;
    session.Busy();
    panels.ClearStatus();

    // The commands go out in this order. The time drive must stay last, because the header and the
    // values follow its reply.
    const SetUpStep steps[] = {
        {"Set Free Run Mode", KOB1::LS50FreeRunCommand()},
        {"Set Excitation Slit", KOB1::LS50ExSlitCommand(5)},
        {"Set Emission Slit", KOB1::LS50EmSlitCommand(5)},
        {"Set Filter Wheel", KOB1::LS50FilterCommand(2)},
        {"Set PMT Voltage", KOB1::LS50PMTVoltageCommand(820)},
        {"Set Monochromators", KOB1::LS50MonochromatorsCommand(350, 397.5f)},
        {"Set Time Interval", KOB1::LS50TimeIntervalCommand()},
        {"Set Response Time", KOB1::LS50ResponseTimeCommand()},
        {"Starting Time Drive", KOB1::LS50TimeDriveCommand(kWaterDrivePoints)},
    };
    QByteArray extra;  // what followed the time drive's status line
    for (const SetUpStep& step : steps) {
        panels.ShowStatus(true, 1, QString::fromLatin1(step.text));
        int refusals = 0;
        if (CheckCommandCycle(LS50, step.command, LS50ReplyRule::WaterCell, refusals, kStopped, &extra) !=
            CheckSend::Accepted)
            return result;
    }

    // The work is done on a copy, so a header or drive that fails leaves KOB1::WaterCell as it
    // was.
    WaterCellRecord run = KOB1::WaterCell;
    if (!ReadDriveHeader(LS50, extra, run))
        return result;

    panels.ShowMessage(true, 1, QStringLiteral("Running 2 Minute Time Drive"));
    panels.ClearStatus();
    panels.SetProgress(0);
    panels.ShowProgress(true);
    std::vector<Single> values;
    const bool complete = RunDrive(LS50, panels, values);
    // Hidden before the outcome is tested, so the bar also goes away when the drive stopped.
    panels.ShowProgress(false);
    if (!complete)
        return result;

    const DriveStatistics stats = MeanAndSD(values);
    run.WaterMean = stats.mean;
    run.WaterSD = stats.sd;
    run.MsfPath = KOB1::AppDir + QStringLiteral("KOBRIX.MSF");
    // Stored before the history is judged, so the new figures remain here even if the history
    // stops the check.
    KOB1::WaterCell = run;
    panels.ShowStatus(true, 1, Three(stats.mean) + QStringLiteral(" +/- ") + Three(stats.sd));

    WaterCellHistory history;
    if (!JudgeAgainstHistory(KOB1::WaterCell, history))
        return result;
    result.band = BandAround(history.Average());
    const QString range = Three(result.band.low) + QStringLiteral(" - ") + Three(result.band.high);
    // The panel figures are rounded but the test is not: with an upper bound of 105, a mean of
    // 105.0004 shows as 105.000 and is outside.
    if (result.band.Holds(stats.mean)) {
        result.verdict = WaterVerdict::Within;
        panels.ShowStatus(false, 3,
                          QStringLiteral("Intensity level is WITHIN the expected range (") + range +
                              QStringLiteral(")."));
    } else {
        result.verdict = WaterVerdict::Outside;
        panels.ShowStatus(false, 3,
                          QStringLiteral("Intensity level is OUTSIDE expected range (") + range +
                              QStringLiteral("). If water"));
        panels.ShowStatus(false, 4,
                          QStringLiteral("cell is present in cuvette holder then the spectrofluorimeter needs to"));
        panels.ShowStatus(false, 5,
                          QStringLiteral("be restarted.  Please restart the spectrofluorimeter and run another water"));
        panels.ShowStatus(false, 6,
                          QStringLiteral("cell time drive.  If it remains out of expected limits, please DO NOT run"));
        panels.ShowStatus(false, 7,
                          QStringLiteral("samples until the source of the problem has been diagnosed."));
    }
    return result;
}

bool WaterCellExit(bool within)
{
    // Stays true when there is nothing to append, so false means a failed write.
    bool written = true;
    if (within)
        written = AppendWaterCellRecord(KOB1::WaterCell.MsfPath, KOB1::WaterCell);
    FILESEL::AppendLogLine(QStringLiteral("Watercell run complete"));
    return written;
}

void WaterCellCancel()
{
    // The abort lines come first, so "Watercell run complete" closes the entry here as it does in
    // WaterCellExit.
    LogAbortRecord();
    FILESEL::AppendLogLine(QStringLiteral("Watercell run complete"));
}

}  // namespace kobrix
