#include "run/run_sequences.h"

#include <algorithm>
#include <cmath>

#include <QElapsedTimer>
#include <QThread>

#include "core/busy_pointer.h"
#include "core/kob1.h"
#include "core/ls50_link.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "core/seqfile.h"
#include "run/band_colors.h"
#include "run/sample_flow.h"
#include "run/spectrum_plot.h"

namespace kobrix {

using namespace KOB1;

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
// A number text of the value stream longer than this is cut (the rest of
// its characters is read and dropped).
constexpr int kMaxToken = 64;

bool Cuvette() { return CurMethod.DeliveryMethod == 1; }

QString OneDecimal(double v) { return FormatPattern(v, QStringLiteral("0.0")); }

// The echoed position is within 0.15 nm (the single-precision 0.15) of the
// one set; a text that is no number never is.
bool EchoWithin(const QString& echoed, Single expected)
{
    double v = 0;
    if (!ParseNumber(echoed, v))
        return false;
    return std::fabs(v - double(expected)) <= double(0.15f);
}

// The numeric value of a number text of the stream: its longest leading
// part that is a number ("12-3" is 12); 0 when it has none ("-", ".").
double TokenValue(const QByteArray& token)
{
    for (int n = int(token.size()); n > 0; --n) {
        double v = 0;
        if (ParseNumber(QString::fromLatin1(token.left(n)), v))
            return v;
    }
    return 0;
}

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The value stream's times on the links' time scale: the silence that ends
// it (the record silence and twice the time one point takes at the scan
// speed) and the time its points take from the lower to the upper limit.
struct StreamTimes {
    int silenceMs;
    int wholeMs;
};

StreamTimes ScanStreamTimes(const MethodRecord& m)
{
    const double scale = LinkTiming().fieldSilenceMs / 30000.0;
    const double pointMs =
        (m.ScanSpeed != 0 ? double(m.ScanDataInterval) / std::fabs(double(m.ScanSpeed)) * 60 : 0) * 1000 *
        scale;
    const double points = double(ScanPointCount(m)) + 1;
    // The whole stream is taken as an hour at most, whatever the method says.
    return {int(LinkTiming().fieldSilenceMs + 2 * pointMs), int(std::min(points * pointMs, 3.6e6 * scale))};
}

}  // namespace

void RunSequences::CountTimeOut()
{
    ++LS50TimeoutCount;
    if (LS50TimeoutCount >= 2)
        CommFailureHalt();
}

void RunSequences::StartCycle(const QByteArray& command)
{
    command_ = command;
    refusals_ = 0;
}

void RunSequences::CountRefusal(const QByteArray& status)
{
    if (++refusals_ < MaxLS50Resends)
        return;
    refusals_ = 0;
    QString text = QStringLiteral("The fluorimeter refused \"") + QString::fromLatin1(command_) +
                   QStringLiteral("\" %1 times in a row").arg(MaxLS50Resends);
    if (!status.isEmpty())
        text += QStringLiteral(" (status ") + CutForBox(QString::fromLatin1(status).simplified()) + QLatin1Char(')');
    Sys().MsgBox(text + QLatin1Char('.'), vbOKOnly + vbExclamation, QStringLiteral("KOBRIX LS50 ERROR"));
    CommFailureHalt();
}

void RunSequences::SendCommand(const QString& statusText, const QByteArray& command, bool clearCount)
{
    view_.ShowStatus(true, 1, statusText);
    if (clearCount)
        LS50TimeoutCount = 0;
    StartCycle(command);
    do {
        SendLS50Command(LS50, command);
    } while (WaitLS50Reply());
}

bool RunSequences::WaitLS50Reply()
{
    const LS50WaitResult r = AwaitLS50Reply(LS50, LS50ReplyRule::Run, LinkTiming().statusReplyMs);
    switch (r.what) {
    case LS50Wait::Accepted:
        return false;
    case LS50Wait::Refused:  // shown by the wait when the status has a text
        CountRefusal(r.status);
        return true;
    default:
        CountTimeOut();
        return true;
    }
}

void RunSequences::ShowLS50Error(const QByteArray& status) { KOB1::ShowLS50Error(status, LS50ReplyRule::Run); }

bool RunSequences::WaitLS50ScanReply()
{
    const int limit = LinkTiming().statusReplyMs;
    QElapsedTimer t0;  // renewed by an interim reply: the instrument is at work
    t0.start();
    QByteArray reply;  // the reply's first character, once taken
    for (;;) {
        LS50.SetInputLen(1);
        // An LF in front of the reply is the late end of the line before.
        while (reply.isEmpty() && LS50.InBufferCount() > 0) {
            const QByteArray c = LS50.Input();
            if (c != QByteArray(1, LF))
                reply = c;
        }
        if (!reply.isEmpty() && reply.size() + LS50.InBufferCount() >= 6) {
            LS50.SetInputLen(6 - int(reply.size()));
            reply += LS50.Input();
            LS50.SetInputLen(1);
            const QByteArray status = reply.left(4);
            reply.clear();
            if (status == "0000")
                return false;
            if (status == "0110") {
                t0.restart();
                continue;
            }
            ShowLS50Error(status);
            // A reply that is no status code at all may be a garbled "0000":
            // the scan the instrument may be streaming is let pass first, or
            // it would be read as the replies to the next requests.
            bool code = status.size() == 4;
            for (char ch : status)
                code = code && ch >= '0' && ch <= '9';
            if (!code)
                DropScanStream();
            CountRefusal(status);
            return true;
        }
        if (t0.elapsed() > limit) {
            CountTimeOut();
            return true;
        }
        LS50.WaitForInput(NextWait(t0, limit));
    }
}

bool RunSequences::SetupInstrument()
{
    BusyPointer busy;
    view_.CloseRunDataFiles();
    view_.ClearStatus();
    view_.ShowStatus(false, 1, QStringLiteral("Setting-up Instrument...Please Wait"));
    if (!OpenLS50Port(LS50)) {
        view_.ShowStatus(true, 1, QStringLiteral("[I]nitialize Fluorimeter, [Q]uit Analysis."));
        return false;
    }
    Sys().DoEvents();

    // One time-out count for the six: the second time-out anywhere ends the
    // program, one left over from before included.
    const QString head = QStringLiteral("Setting-up Instrument...");
    SendCommand(head + QStringLiteral("Set Free Run Mode"), LS50FreeRunCommand(), false);
    SendCommand(head + QStringLiteral("Set Fluorescence Mode"), LS50FluorescenceCommand(), false);
    SendCommand(head + QStringLiteral("Turn Lamp On"), LS50LampOnCommand(), false);
    SendCommand(head + QStringLiteral("Set Filter"), LS50FilterCommand(CurMethod.FilterSetting), false);
    SendCommand(head + QStringLiteral("Set PMT Voltage"), LS50PMTVoltageCommand(CurMethod.PMTVoltage), false);
    SendCommand(head + QStringLiteral("Set Scan Speed"), LS50ScanSpeedCommand(CurMethod.ScanSpeed), false);

    QString prompt = QStringLiteral("Analysis Configuration Complete\r");
    if (Cuvette()) {
        if (IsSet(BuildingDBs))
            prompt = QStringLiteral("Building Control [") + PlainInt(ValidationDB.NumControls) +
                     QStringLiteral("] and Blank [") + PlainInt(ValidationDB.NumBlanks) +
                     QStringLiteral("] Databases\r");
        else if (IsSet(PuresPending))
            prompt += QStringLiteral("Sample needed: Pure solvent blank.\r");
        else
            prompt += QStringLiteral("Sample needed: Sample ") + PlainInt(CurrentSample) + CR;
        prompt += QStringLiteral("[R]ead Sample or [Q]uit");
    } else {
        prompt += QStringLiteral("[R]ead Tray or [Q]uit");
    }
    view_.ShowStatus(true, 1, prompt);
    return true;
}

void RunSequences::SendSlit(bool excitation, Single slit, const QString& statusText)
{
    Single& cached = excitation ? CurExSl : CurEmSl;
    if (slit == cached)
        return;
    SendCommand(statusText, excitation ? LS50ExSlitCommand(slit) : LS50EmSlitCommand(slit), true);
    cached = slit;
}

void RunSequences::ResetFullLimits()
{
    SendCommand(QStringLiteral("Set Monochromators"), LS50MonochromatorCommand(0), true);
    SendCommand(QStringLiteral("Set Lower Limit"), LS50FullLowerLimitCommand(), true);
    SendCommand(QStringLiteral("Set Upper Limit"), LS50FullUpperLimitCommand(800), true);
    SendCommand(QStringLiteral("Set Monochromator"), LS50MonochromatorCommand(1), true);
    SendCommand(QStringLiteral("Set Lower Limit"), LS50FullLowerLimitCommand(), true);
    SendCommand(QStringLiteral("Set Upper Limit"), LS50FullUpperLimitCommand(900), true);
    SendCommand(QStringLiteral("Set Monochromator"), LS50MonochromatorCommand(0), true);
}

void RunSequences::AskForAnswer(bool accept, bool reject, bool control, bool blank, const QString& prompt)
{
    view_.SetAcceptButtons(true, accept, reject, control, blank);
    view_.SetAnswerTag(QStringLiteral("Fixed"));
    view_.ShowStatus(true, 1, prompt);
    Sys().DoEvents();
}

bool RunSequences::ReadFixedWavelengths(const QString& type, bool lastReplicate)
{
    const Integer sample = CurrentSample;
    view_.AddSampleRow(sample);
    view_.ClearStatus();
    if (IsSet(CurMethod.Synch))
        ResetFullLimits();

    const ColorTable& t = CurMethod.Colors;
    const int colours = ColourCount(CurMethod);
    for (int i = 1; i <= colours; ++i) {
        const size_t c = size_t(i);
        SendSlit(true, t.ExSl[c], QStringLiteral("Setting Excitation Slit"));
        SendSlit(false, t.EmSl[c], QStringLiteral("Setting Emission Slit"));
        if (!(CurExWl == t.ExWl[c] && CurEmWl == t.EmWl[c])) {
            SendCommand(QStringLiteral("Setting Monochromators"), LS50MonochromatorsCommand(t.ExWl[c], t.EmWl[c]),
                        true);
            CurExWl = t.ExWl[c];
            CurEmWl = t.EmWl[c];
        }
        ReadIntensity(Integer(i), IsSet(PuresPending) ? CurMethod.ReadTimePures : CurMethod.ReadTime);
    }
    Sys().DoEvents();

    const bool pures = IsSet(PuresPending);
    const bool building = IsSet(BuildingDBs);
    if (!Cuvette()) {
        const QString code = RecordCode(type);
        if (type != QLatin1String("Sample"))
            view_.LabelCurrentRow(code + PlainInt(CurrentSample));
        Integer answer = vbYes;
        // A control's answer is not used here; a record not written does
        // not count as read.
        if (view_.StoreFixedRecord(type, code, answer))
            return true;
        view_.LabelCurrentRow(QStringLiteral("NS"));
        return false;
    }
    if (pures && !building)
        view_.LabelCurrentRow(IsSet(SolventBlankPending) ? QStringLiteral("Blank")
                                                         : QStringLiteral("P") + PlainInt(CurrentSample));
    if (!lastReplicate) {
        Integer answer = vbYes;
        return view_.StoreFixedRecord(QStringLiteral("Sample"), QStringLiteral("R"), answer);
    }
    QString prompt;
    if (!pures) {
        view_.ShowCommentBox(true);
        prompt = QStringLiteral("Enter Comments NOW if needed\r");
    }
    if (pures && !building)
        AskForAnswer(true, true, false, false, prompt + QStringLiteral("[A]ccept/[R]eject"));
    else if (building)
        AskForAnswer(false, true, true, true, prompt + QStringLiteral("[R]eject/[C]ontrol/[B]lank"));
    else
        AskForAnswer(true, true, true, true, prompt + QStringLiteral("[A]ccept/[R]eject/[C]ontrol/[B]lank"));
    return true;
}

void RunSequences::ReadIntensity(Integer colour, Single readTime)
{
    if (colour < 1 || colour > MaxColors)
        return;
    const size_t c = size_t(colour);
    const Single em = CurMethod.Colors.EmWl[c];
    const Single ex = CurMethod.Colors.ExWl[c];
    LS50TimeoutCount = 0;
    view_.ShowStatus(true, 1, QStringLiteral("Reading Sample"));
    const QByteArray command = LS50ReadCommand(readTime);
    int unusable = 0;  // whole records in a row whose reading cannot be taken
    StartCycle(command);
    for (;;) {
        do {
            SendLS50Command(LS50, command);
        } while (WaitLS50Reply());
        QString exText, emText, valueText;
        Flag bad = False;
        ReadLS50Record(LS50, exText, emText, valueText, bad);
        if (IsSet(bad))
            continue;  // shown (and bounded) by the reader; the same command again
        double raw = 0;
        Single value = 0;
        // Echoed positions off by more than 0.15 nm: the instrument is not
        // where it was set; the reading is requested again.
        if (EchoWithin(emText, em) && EchoWithin(exText, ex) && ParseNumber(valueText, raw) &&
            ToSingle(raw, value)) {
            const Single reading = value / 1000;
            Readings[c] = QVariant(reading);
            view_.ShowReadingInGrid(colour, reading);
            return;
        }
        if (++unusable < MaxLS50Resends)
            continue;
        Sys().MsgBox(QStringLiteral("The fluorimeter's readings at ") + OneDecimal(ex) + QLatin1Char('/') +
                         OneDecimal(em) + QStringLiteral(" nm cannot be used: \"") +
                         CutForBox(exText + QLatin1Char(',') + emText + QLatin1Char(',') + valueText) +
                         QStringLiteral("\"."),
                     vbOKOnly + vbExclamation, QStringLiteral("KOBRIX LS50 RETURN ERROR"));
        CommFailureHalt();
    }
}
void RunSequences::SendScanSetup()
{
    const MethodRecord& m = CurMethod;
    SendSlit(true, m.SynchExSl, QStringLiteral("Resetting Excitation slit"));
    SendSlit(false, m.SynchEmSl, QStringLiteral("Resetting Emission slit"));
    const Single low = m.LowerLimit;
    const Single high = m.UpperLimit;
    const Single lowEm = m.LowerLimit + m.MonochromatorOffset;
    const Single highEm = m.UpperLimit + m.MonochromatorOffset;
    SendCommand(QStringLiteral("Set Monochromator"), LS50MonochromatorCommand(0), true);
    SendCommand(QStringLiteral("Set Lower Limit"), LS50LowerLimitCommand(low), true);
    SendCommand(QStringLiteral("Set Upper Limit"), LS50UpperLimitCommand(high), true);
    SendCommand(QStringLiteral("Set Monochromator"), LS50MonochromatorCommand(1), true);
    SendCommand(QStringLiteral("Set Lower Limit"), LS50LowerLimitCommand(lowEm), true);
    SendCommand(QStringLiteral("Set Upper Limit"), LS50UpperLimitCommand(highEm), true);
    SendCommand(QStringLiteral("Set Monohcromator Qualifier"), LS50QualifierCommand(), true);
    SendCommand(QStringLiteral("Set Monochromator"), LS50MonochromatorCommand(2), true);
}

bool RunSequences::RunSynchScan(const QString& type)
{
    const MethodRecord& m = CurMethod;
    view_.SetAnswerTag(QStringLiteral("Synch"));
    view_.SetAnswerFrameVisible(false);
    view_.ClearStatus();
    if (IsSet(m.Fixed) || IsSet(ScanSetupPending))
        SendScanSetup();

    SetScanScale(view_.Spectra(), m, 1000);
    view_.SetScanLabels(OneDecimal(m.LowerLimit), OneDecimal(m.UpperLimit), QStringLiteral("1000"));
    Sys().DoEvents();

    LS50TimeoutCount = 0;
    // The scan's value stream comes in a larger input buffer, which stays.
    LS50.SetPortOpen(false);
    LS50.SetInBufferSize(4096);
    if (!OpenLS50Port(LS50)) {
        // The link has told why; nothing is sent into a closed port, and the
        // instrument is set up again before the next reading.
        view_.ShowStatus(true, 1, QStringLiteral("[I]nitialize Fluorimeter, [Q]uit Analysis."));
        return false;
    }

    QString scanning;
    if (IsSet(BuildingDBs)) {
        scanning = QStringLiteral("Scanning validation sample");
    } else {
        scanning = QStringLiteral("Scanning:  ") + type;
        if (type != QLatin1String("Control") && type != QLatin1String("Blank"))
            scanning += QLatin1Char(' ') + PlainInt(CurrentSample);
    }
    // Refused requests and bad headers count together.
    StartCycle(LS50ScanCommand());
    for (;;) {
        do {
            view_.ShowStatus(true, 1, QStringLiteral("Retrieving Scan Status Record"));
            do {
                SendLS50Command(LS50, LS50ScanCommand());
            } while (WaitLS50ScanReply());
        } while (ReadScanStatus());
        view_.ShowStatus(true, 1, scanning);
        if (AcquireScanData() == Stream::Complete)
            break;
        // The stream fell silent: counted as a time-out, the scan asked again.
    }

    CurExWl = m.UpperLimit;
    CurEmWl = m.UpperLimit + m.MonochromatorOffset;
    if (Cuvette() && view_.AnswerButtonVisible(1))
        view_.FocusAnswerButton(1);
    return true;
}

bool RunSequences::ReadScanStatus()
{
    announcedPoints_ = -1;
    // Nine fields: the first after DEL, eight ended by ",", the ninth by CR;
    // then the status, ended by CR.
    QString points;
    bool silent = ReadLS50Field(DEL, LS50) == BadField;
    for (int i = 1; i <= 9 && !silent; ++i) {
        const QString field = ReadLS50Field(i <= 8 ? ',' : CR, LS50);
        silent = field == BadField;
        if (i == 8)
            points = field;
    }
    const QString status = silent ? BadField : ReadLS50Field(CR, LS50);
    if (status == BadField) {
        CountTimeOut();  // no header: like a status reply that never came
        return true;
    }
    if (status != QLatin1String("0000")) {
        // The instrument may stream the scan's values all the same: they are
        // let pass, or they would be read as the reply to the next request.
        DropScanStream();
        CountRefusal(status.toLatin1());
        return true;
    }
    double n = 0;
    if (ParseNumber(points, n) && n >= 0 && n <= 32767 && n == std::floor(n))
        announcedPoints_ = long(n);
    return false;
}

bool RunSequences::ReadNumberToken(QByteArray& token, int silenceMs)
{
    token.clear();
    for (;;) {
        while (streamAt_ < stream_.size()) {
            const char c = stream_.at(streamAt_++);
            if (!IsNumberChar(c))
                return true;  // the separator ends the text and is dropped
            if (token.size() < kMaxToken)
                token += c;
        }
        if (!TakeStream(silenceMs))
            return false;
    }
}

bool RunSequences::TakeStream(int silenceMs)
{
    // Whatever has come is taken at once; while nothing has, the line is
    // looked at again after one short wait of the links rather than woken
    // for every character, so that a stream at the wire rate costs little
    // processor time and each value is still drawn within that wait.
    stream_.clear();
    streamAt_ = 0;
    QElapsedTimer quiet;
    quiet.start();
    LS50.SetInputLen(0);
    for (;;) {
        stream_ = LS50.Input();
        if (!stream_.isEmpty())
            break;
        if (!LS50.PortOpen()) {
            if (LS50.Lost())
                ReportPortError(LS50);
            break;
        }
        if (quiet.elapsed() > silenceMs)
            break;
        QThread::msleep(NextWait(quiet, silenceMs));
    }
    LS50.SetInputLen(1);
    return !stream_.isEmpty();
}

void RunSequences::DropScanStream()
{
    const StreamTimes t = ScanStreamTimes(CurMethod);
    QElapsedTimer whole;  // a line that never falls quiet is left at last
    whole.start();
    while (whole.elapsed() <= t.wholeMs + t.silenceMs && TakeStream(t.silenceMs)) {
    }
    stream_.clear();
    streamAt_ = 0;
}

RunSequences::Stream RunSequences::AcquireScanData()
{
    const MethodRecord& m = CurMethod;
    const Integer points = ScanPointCount(m);
    NumScanPoints = points;
    const int stored = StoredScanPoints(m);
    // The points from the lower to the upper limit, both included; a header
    // that announces fewer values ends the stream early, never later.
    const long wanted = points > 0 ? long(points) + 1 : 0;
    const Single range = m.UpperLimit - m.LowerLimit;
    const int silenceMs = ScanStreamTimes(m).silenceMs;

    std::fill(ScanY.begin(), ScanY.end(), Single(0));
    view_.SetProgress(0);
    view_.SetProgressVisible(true);
    PlotCanvas& plot = view_.Spectra();
    plot.SetRedrawMemory(false);

    stream_.clear();
    streamAt_ = 0;
    Single maximum = 0;
    long k = 0;       // points of the scan taken: the wavelength advanced
    long values = 0;  // values received, -9999 included
    QByteArray token;
    while (k < wanted && (announcedPoints_ < 0 || values < announcedPoints_)) {
        if (!ReadNumberToken(token, silenceMs)) {
            if (k >= points)
                break;  // only the point at the upper limit never came
            view_.SetProgressVisible(false);
            plot.Clear();
            stream_.clear();
            DrainLS50Input(LS50);
            CountTimeOut();
            return Stream::Silent;
        }
        if (token.isEmpty())
            continue;
        ++values;
        const double v = TokenValue(token) / 1000;
        if (v == -9999)
            continue;  // no value at this point: the wavelength does not advance
        const Single value = Single(v);
        if (k < stored) {
            const Single x = ScanWavelength(m, k);
            ScanY[size_t(k + 1)] = value;
            maximum = std::max(maximum, value);
            plot.DrawPoint(x, value, BandColourAt(x));
        }
        if (range > 0)
            view_.SetProgress(std::min<Single>(100, Single(k) * m.ScanDataInterval / range * 100));
        ++k;
    }

    plot.Clear();
    plot.SetRedrawMemory(true);
    PlotSpectrum(plot);
    view_.SetAnswerTag(QStringLiteral("Synch"));

    QString prompt = QStringLiteral("Maximum Synch Value: ") +
                     FormatPattern(double(maximum), QStringLiteral("0.000")) + CR;
    if (Cuvette()) {
        const bool pures = IsSet(PuresPending);
        const bool building = IsSet(BuildingDBs);
        const bool fixed = IsSet(m.Fixed);
        if ((pures && !building) || fixed) {
            view_.SetAcceptButtons(true, true, true, false, false);
            prompt += QStringLiteral("[A]ccept/[R]eject");
        } else if (!building) {
            view_.SetAcceptButtons(true, true, true, true, true);
            prompt += QStringLiteral("[A]ccept/[R]eject/[C]ontrol/[B]lank");
        } else {
            view_.SetAcceptButtons(true, false, true, true, true);
            prompt += QStringLiteral("[R]eject/[C]ontrol/[B]lank");
        }
        if (view_.AnswerButtonVisible(3))
            view_.FocusAnswerButton(3);
    }
    view_.ShowStatus(false, 2, prompt);

    view_.SetProgressVisible(false);
    stream_.clear();  // what came after the last value, with what still waits
    DrainLS50Input(LS50);
    if (!Cuvette())
        plot.Clear();
    return Stream::Complete;
}

}  // namespace kobrix
