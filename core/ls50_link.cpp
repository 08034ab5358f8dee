#include "core/ls50_link.h"

#include <algorithm>
#include <exception>

#include <QElapsedTimer>

#include "core/kob1.h"
#include "core/numtext.h"
#include "core/platform.h"
#include "core/seqfile.h"

namespace KOB1 {

using namespace kobrix;

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr int kMaxField = 256;

// Records in a row that came back unusable (not whole, or a value that is
// no number) since the port was opened or the last good record.
int unusableRecords = 0;

QByteArray Latin1(const QString& text) { return text.toLatin1(); }
QByteArray Plain(Single v) { return Latin1(PlainSingle(v)); }
QByteArray OneDecimal(Single v) { return Latin1(FormatPattern(double(v), QStringLiteral("0.0"))); }

}  // namespace

const QString BadField = QStringLiteral("Bad**");

QByteArray LS50FreeRunCommand() { return QByteArrayLiteral("$RE 0"); }
QByteArray LS50FluorescenceCommand() { return QByteArrayLiteral("$PH 0"); }
QByteArray LS50LampOnCommand() { return QByteArrayLiteral("$ES 0"); }
QByteArray LS50FilterCommand(Integer filter) { return "$FW " + Latin1(PlainInt(filter)); }
QByteArray LS50PMTVoltageCommand(Single volts) { return "$PV " + Plain(volts); }
QByteArray LS50ScanSpeedCommand(Single nmPerMin) { return "$SS " + Plain(nmPerMin); }
QByteArray LS50ExSlitCommand(Single nm) { return "$SX " + OneDecimal(nm); }
QByteArray LS50EmSlitCommand(Single nm) { return "$SM " + OneDecimal(nm); }
QByteArray LS50MonochromatorsCommand(Single ex, Single em)
{
    return "$GM " + OneDecimal(ex) + ',' + OneDecimal(em);
}
QByteArray LS50ReadCommand(Single seconds) { return "$RD " + OneDecimal(seconds); }
QByteArray LS50MonochromatorCommand(int which) { return "$MX " + QByteArray::number(which); }
QByteArray LS50LowerLimitCommand(Single nm) { return "$AL " + OneDecimal(nm); }
QByteArray LS50UpperLimitCommand(Single nm) { return "$AH " + OneDecimal(nm); }
QByteArray LS50FullLowerLimitCommand() { return QByteArrayLiteral("$AL 200"); }
QByteArray LS50FullUpperLimitCommand(int nm) { return "$AH " + QByteArray::number(nm); }
QByteArray LS50QualifierCommand() { return QByteArrayLiteral("$MQ 0"); }
QByteArray LS50ScanCommand() { return QByteArrayLiteral("$SC 1"); }
QByteArray LS50TimeIntervalCommand() { return QByteArrayLiteral("$TI 0.5"); }
QByteArray LS50ResponseTimeCommand() { return QByteArrayLiteral("$RT 0.0"); }
QByteArray LS50TimeDriveCommand(long points) { return "$TD " + QByteArray::number(qlonglong(points)); }

bool OpenLS50Port(SerialControl& port)
{
    port.SetCommPort(Prefs.FlComPort);
    port.SetSettings(QStringLiteral("9600,N,8,1"));
    if (!port.SetPortOpen(true)) {
        ReportPortError(port);
        return false;
    }
    port.SetInputLen(1);
    DrainLS50Input(port);
    unusableRecords = 0;
    return true;
}

void SendLS50Command(SerialControl& port, const QByteArray& command) { port.Output(command + CR); }

QString LS50ErrorText(const QByteArray& status, LS50ReplyRule rule)
{
    if (status == "0002")
        return rule == LS50ReplyRule::WaterCell ? QStringLiteral("UNRECOGNIZED COMMAND") : QString();
    if (status == "0003")
        return QStringLiteral("INVALID PARAMETER");
    if (status == "0006")
        return QStringLiteral("ILLEGAL CHARACTER");
    if (status == "0009")
        return QStringLiteral("VALUE OUT OF RANGE");
    if (status == "0013")
        return QStringLiteral("ORDINATE OVERFLOW");
    if (status == "0023")
        return QStringLiteral("OUTPUT BUFFER OVERFLOW");
    return QString();
}

void ShowLS50Error(const QByteArray& status, LS50ReplyRule rule)
{
    const QString text = LS50ErrorText(status, rule);
    if (!text.isEmpty())
        Sys().MsgBox(text, vbOKOnly + vbExclamation, QStringLiteral("KOBRIX LS50 ERROR"));
}

namespace {

// The water-cell form: exactly one status line, four characters, CR, LF;
// whatever follows stays in the buffer for the record readers.
LS50WaitResult AwaitWaterCellReply(SerialControl& port, int limitMs)
{
    port.SetInputLen(1);
    QElapsedTimer t0;
    t0.start();
    LS50WaitResult r;
    QByteArray reply;
    bool gotSomething = false;
    // Waits for one character; false on the time-out or a lost line.
    auto next = [&](QByteArray& c) {
        while (port.InBufferCount() == 0) {
            if (!port.PortOpen()) {
                if (port.Lost())
                    ReportPortError(port);
                r.what = LS50Wait::Lost;
                return false;
            }
            if (limitMs >= 0 && t0.elapsed() > limitMs) {
                r.what = gotSomething ? LS50Wait::Refused : LS50Wait::Silent;
                return false;
            }
            port.WaitForInput(limitMs >= 0 ? NextWait(t0, limitMs) : LinkTiming().pollMs);
        }
        c = port.Input();
        return true;
    };
    for (;;) {
        QByteArray c;
        if (!next(c)) {
            r.status = reply.left(4);
            if (r.what == LS50Wait::Refused)
                ShowLS50Error(r.status, LS50ReplyRule::WaterCell);
            return r;
        }
        if (c.isEmpty())
            continue;
        if (c.at(0) == CR)
            break;
        if (reply.isEmpty() && c.at(0) == LF)
            continue;  // the late LF of the line before
        gotSomething = true;
        reply += c;
        if (reply.size() > kMaxField)
            break;  // no CR in sight: not a status reply
    }
    // The LF that ends the line. Without a limit it is taken only when it is
    // there; a character that is not an LF is handed back to the caller.
    if (limitMs >= 0) {
        QByteArray c;
        if (next(c) && c != QByteArray(1, LF))
            r.extra = c;
    } else if (port.InBufferCount() > 0) {
        port.Input();
    }
    r.status = reply.left(4);
    if (r.status == "0000") {
        r.what = LS50Wait::Accepted;
        return r;
    }
    r.what = LS50Wait::Refused;
    ShowLS50Error(r.status, LS50ReplyRule::WaterCell);
    return r;
}

}  // namespace

LS50WaitResult AwaitLS50Reply(SerialControl& port, LS50ReplyRule rule, int limitMs)
{
    if (rule == LS50ReplyRule::WaterCell)
        return AwaitWaterCellReply(port, limitMs);
    const int limit = limitMs < 0 ? LinkTiming().statusReplyMs : limitMs;
    port.SetInputLen(1);
    QElapsedTimer t0;  // monotonic: a wait across midnight still ends
    t0.start();
    LS50WaitResult r;
    bool refused = false;  // an error status was seen (intensity check: waits on)
    QByteArray held;  // the first character of the reply, already taken
    for (;;) {
        // Wait for the six characters of a reply. An LF in front of it is the
        // late end of the line before and does not count.
        for (;;) {
            while (held.isEmpty() && port.InBufferCount() > 0) {
                const QByteArray c = port.Input();
                if (c != QByteArray(1, LF))
                    held = c;
            }
            if (held.size() + port.InBufferCount() >= 6)
                break;
            if (t0.elapsed() > limit) {
                r.what = refused ? LS50Wait::Refused : LS50Wait::Silent;
                return r;
            }
            port.WaitForInput(NextWait(t0, limit));
        }
        // The status: the characters up to CR, at most as many as are there.
        const int available = held.size() + port.InBufferCount();
        QByteArray status;
        bool sawCR = false;
        for (int i = 0; i < available; ++i) {
            QByteArray c;
            if (!held.isEmpty())
                c.swap(held);
            else
                c = port.Input();
            if (c.isEmpty())
                break;
            if (c.at(0) == CR) {
                sawCR = true;
                break;
            }
            status += c;
        }
        if (sawCR)
            port.Input();  // the LF; nothing when it is not there yet
        if (status == "0000") {
            r.what = LS50Wait::Accepted;
            r.status = status;
            return r;
        }
        if (status == "0110")
            continue;  // another reply follows, same time-out
        ShowLS50Error(status, rule);
        r.status = status;
        if (rule == LS50ReplyRule::Run) {
            r.what = LS50Wait::Refused;
            return r;
        }
        // The intensity check waits on for a further reply.
        refused = true;
    }
}

bool WaitLS50Reply(SerialControl& port, LS50ReplyRule rule)
{
    if (rule == LS50ReplyRule::WaterCell) {
        const LS50WaitResult r = AwaitWaterCellReply(port, -1);
        if (r.what == LS50Wait::Lost)
            CommFailureHalt();
        return r.what != LS50Wait::Accepted;
    }
    const LS50WaitResult r = AwaitLS50Reply(port, rule, LinkTiming().statusReplyMs);
    if (r.what == LS50Wait::Accepted)
        return false;
    if (r.what == LS50Wait::Refused && rule == LS50ReplyRule::Run)
        return true;
    // No reply in time (in the intensity check also after an error status).
    ++LS50TimeoutCount;
    if (LS50TimeoutCount >= 2)
        CommFailureHalt();
    return true;
}

void LS50CommandCycle(SerialControl& port, const QByteArray& command, LS50ReplyRule rule)
{
    do {
        SendLS50Command(port, command);
    } while (WaitLS50Reply(port, rule));
}

namespace {

enum class FieldEnd { Delimiter, Silent, Overrun };

// The characters up to the delimiter into `got` (without it); Silent after
// the 30 s without a character, Overrun when the field grows too long.
FieldEnd TakeField(char delimiter, SerialControl& port, QByteArray& got)
{
    const int limit = LinkTiming().fieldSilenceMs;
    port.SetInputLen(1);
    got.clear();
    for (;;) {
        QElapsedTimer t0;
        t0.start();
        while (port.InBufferCount() == 0) {
            if (t0.elapsed() > limit)
                return FieldEnd::Silent;
            port.WaitForInput(NextWait(t0, limit));
        }
        while (port.InBufferCount() > 0) {
            const QByteArray c = port.Input();
            if (c.isEmpty())
                break;
            const char ch = c.at(0);
            if (ch == delimiter) {
                if (delimiter == CR && port.InBufferCount() > 0)
                    port.Input();  // the LF
                return FieldEnd::Delimiter;
            }
            if (got.isEmpty() && ch == LF && delimiter != LF)
                continue;  // the late LF of the line before
            got += ch;
            if (got.size() > kMaxField)
                return FieldEnd::Overrun;
        }
    }
}

// The record as received, for a box: line ends and other control
// characters as blanks, cut to a readable length.
QString Shown(const QByteArray& received)
{
    QString text = QString::fromLatin1(received);
    for (QChar& c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    return CutForBox(text.simplified());
}

// A record that could not be used: the count goes up, and once the limit
// is reached the instrument is taken not to be the model the program is set
// to (an LS-50B's record read as an LS-50's has no number for its value):
// the text received is shown and the program ends as on the second time-out.
void Unusable(const QByteArray& received)
{
    if (++unusableRecords < MaxUnusableLS50Records)
        return;
    unusableRecords = 0;
    const QString text = received.isEmpty() ? QStringLiteral("nothing received")
                                            : QLatin1Char('"') + Shown(received) + QLatin1Char('"');
    Sys().MsgBox(QStringLiteral("The fluorimeter's readings cannot be used: ") + text +
                     QStringLiteral(".\rThe model chosen in Setup Fluorimeter may not match the instrument."),
                 vbOKOnly + vbExclamation, QStringLiteral("KOBRIX LS50 RETURN ERROR"));
    CommFailureHalt();
}

}  // namespace

QString ReadLS50Field(char delimiter, SerialControl& port)
{
    QByteArray got;
    return TakeField(delimiter, port, got) == FieldEnd::Delimiter ? QString::fromLatin1(got) : BadField;
}

void ReadLS50Record(SerialControl& port, QString& ex, QString& em, QString& value, Flag& bad)
{
    bad = True;
    QByteArray received;  // the record after its DEL, as it came
    // One field into `out`; false when it did not end with its delimiter.
    auto field = [&](char delimiter, QString* out) {
        QByteArray got;
        const FieldEnd end = TakeField(delimiter, port, got);
        received += got;
        if (end == FieldEnd::Delimiter)
            received += delimiter;
        if (out)
            *out = end == FieldEnd::Delimiter ? QString::fromLatin1(got) : BadField;
        return end == FieldEnd::Delimiter;
    };
    if (!field(DEL, nullptr)) {
        Unusable(received);
        return;
    }
    received.clear();  // what came before the DEL is no part of the record
    QString status;
    if (!field(',', &ex) || !field(',', &em) || (Prefs.Fluorimeter == 2 && !field(',', nullptr)) ||
        !field(CR, &value) || !field(CR, &status)) {
        Unusable(received);
        return;
    }
    if (status != QLatin1String("0000")) {
        unusableRecords = 0;  // a whole record whose fault is told
        Sys().MsgBox(QStringLiteral("<> 0000: ") + status, vbOKOnly + vbExclamation,
                     QStringLiteral("KOBRIX LS50 RETURN ERROR"));
        return;
    }
    // A value that is not a number (a record of the other model, a garbled
    // line) is never taken as a reading.
    if (!IsNumeric(value)) {
        Unusable(received);
        return;
    }
    unusableRecords = 0;
    bad = False;
}

void DrainLS50Input(SerialControl& port)
{
    if (!port.PortOpen())
        return;
    port.SetInputLen(1);
    while (port.InBufferCount() > 0)
        port.Input();
}

void CommFailureHalt()
{
    Sys().MsgBox(QStringLiteral("Communication with the fluorimeter has failed.  Program halted."),
                 vbOKOnly + vbExclamation, QStringLiteral("KOBRIX COMMUNICATION ERROR"));
    // The results printed so far leave the printer before the program goes.
    if (IsSet(CurMethod.PrintResults))
        Sys().EndDoc();
    Sys().EndProgram();
    std::terminate();  // EndProgram never returns
}

}  // namespace KOB1
