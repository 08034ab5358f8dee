#pragma once
// The fluorimeter link: the "$" command texts, the status-reply wait and the
// record readers shared by the run window, the intensity check and the
// water-cell check. Each of those windows owns its own port control LS50 and
// passes it in.
//
// A command is "$", two capital letters, optionally a blank and an argument,
// then CR. Every command is answered by a status reply: four characters,
// CR, LF. Readings, scans and time drives add records and value streams.
// The 10 s and 30 s time-outs are those of LinkTiming() (serial_port.h),
// measured on a monotonic clock, so a wait across midnight still ends.
#include <QByteArray>
#include <QString>

#include "core/serial_port.h"
#include "core/types.h"

namespace KOB1 {

using kobrix::Flag;
using kobrix::Integer;
using kobrix::SerialControl;
using kobrix::Single;

// ---- Command texts (without the CR that SendLS50Command adds) -------------
// Plain decimal: the shortest text of the number ("2", "820", "-1", "480").
// Pattern "0.0": one digit after the point ("5.0", "397.5", "-1.0").
QByteArray LS50FreeRunCommand();           // "$RE 0"
QByteArray LS50FluorescenceCommand();      // "$PH 0"
QByteArray LS50LampOnCommand();            // "$ES 0"
QByteArray LS50FilterCommand(Integer filter);       // "$FW " plain
QByteArray LS50PMTVoltageCommand(Single volts);     // "$PV " plain; -1 = default voltage
QByteArray LS50ScanSpeedCommand(Single nmPerMin);   // "$SS " plain
QByteArray LS50ExSlitCommand(Single nm);            // "$SX " 0.0
QByteArray LS50EmSlitCommand(Single nm);            // "$SM " 0.0
QByteArray LS50MonochromatorsCommand(Single ex, Single em);  // "$GM " 0.0 "," 0.0
QByteArray LS50ReadCommand(Single seconds);         // "$RD " 0.0
QByteArray LS50MonochromatorCommand(int which);     // "$MX 0", "$MX 1", "$MX 2"
QByteArray LS50LowerLimitCommand(Single nm);        // "$AL " 0.0
QByteArray LS50UpperLimitCommand(Single nm);        // "$AH " 0.0
QByteArray LS50FullLowerLimitCommand();             // "$AL 200"
QByteArray LS50FullUpperLimitCommand(int nm);       // "$AH 800", "$AH 900"
QByteArray LS50QualifierCommand();                  // "$MQ 0"
QByteArray LS50ScanCommand();                       // "$SC 1"
QByteArray LS50TimeIntervalCommand();               // "$TI 0.5"
QByteArray LS50ResponseTimeCommand();               // "$RT 0.0"
QByteArray LS50TimeDriveCommand(long points);       // "$TD " plain

// ---- Port --------------------------------------------------------------
// Opens a fluorimeter port: port Prefs.FlComPort, "9600,N,8,1", InputLen 1,
// and every character already waiting read and dropped. A port that cannot
// be opened is reported (OK box, "KOBRIX COMMUNICATION ERROR") and false is
// returned.
bool OpenLS50Port(SerialControl& port);

// Sends the command text followed by CR (nothing else) as one output.
void SendLS50Command(SerialControl& port, const QByteArray& command);

// ---- Status reply --------------------------------------------------------
// The three forms of the status-reply wait:
//  Run            the run window: 10 s time-out from the first wait; an
//                 error status is shown (if it has a text) and the command
//                 must be sent again at once.
//  IntensityCheck the intensity check: as Run, but after an error status the
//                 wait goes on, so it normally ends in the time-out.
//  WaterCell      the water-cell check: no time-out; any status other than
//                 "0000" (an interim "0110" included) asks for the command
//                 again; "0002" has a text here too. A line that is lost
//                 while it waits ends the program like the second time-out.
enum class LS50ReplyRule { Run, IntensityCheck, WaterCell };

// Waits for the status reply of the command just sent. Returns true when the
// command must be sent again, false when the instrument accepted it ("0000";
// an interim "0110" waits for the next reply within the same time-out).
// A time-out adds 1 to LS50TimeoutCount; the second one calls
// CommFailureHalt, which does not return.
bool WaitLS50Reply(SerialControl& port, LS50ReplyRule rule);

// One status-reply wait as it went, before any time-out is counted (the
// checks put their own bounds on resends).
enum class LS50Wait {
    Accepted,  // "0000"
    Refused,   // an error status (shown when it has a text), or a reply cut short;
               // in the intensity-check form: and no further reply within the limit
    Silent,    // no reply within the limit
    Lost,      // the line went away while waiting (water-cell form; reported)
};
struct LS50WaitResult {
    LS50Wait what = LS50Wait::Silent;
    QByteArray status;  // the status seen last
    QByteArray extra;   // water-cell form: a character after the CR that was no LF
};
// The wait under the rule, limited to `limitMs` (< 0: the rule's own limit,
// none for the water-cell form). The water-cell form reads exactly one status
// line, four characters, CR, LF, and leaves what follows in the buffer.
LS50WaitResult AwaitLS50Reply(SerialControl& port, LS50ReplyRule rule, int limitMs);

// The text of an error status under the rule ("" when the status is shown
// with no box), and the box itself: OK, exclamation, "KOBRIX LS50 ERROR".
QString LS50ErrorText(const QByteArray& status, LS50ReplyRule rule);
void ShowLS50Error(const QByteArray& status, LS50ReplyRule rule);

// The command cycle: sends the command and waits, sending it again as long
// as the wait asks for it (without limit).
void LS50CommandCycle(SerialControl& port, const QByteArray& command, LS50ReplyRule rule);

// ---- Records -------------------------------------------------------------
constexpr char DEL = char(127);
extern const QString BadField;  // "Bad**"

// The characters received up to the delimiter (without it), or "Bad**"
// after 30 s without any character, or when the field grows beyond 256
// characters without its delimiter. After a CR delimiter the next
// character (the LF) is dropped when it has arrived; an LF that arrives
// late is dropped at the start of the next field instead.
QString ReadLS50Field(char delimiter, SerialControl& port);

// Reads one data record: anything up to DEL, excitation ",", emission ","
// (on the LS-50B, Prefs.Fluorimeter 2, one more field ","), value CR LF,
// status CR LF. `bad` is true when a field timed out, the value is not a
// number, or the status is not "0000" (which is shown: "<> 0000: " and the
// status, "KOBRIX LS50 RETURN ERROR").
//
// The callers read a bad record again, so an instrument of the other model
// would be read for ever: after MaxUnusableLS50Records records in a row that
// did not come whole or whose value is no number (counted from the opening
// of the port; a good record or a whole one with a bad status ends the row),
// the text received is shown in an OK box (exclamation, "KOBRIX LS50 RETURN
// ERROR"): "The fluorimeter's readings cannot be used: "<record>"." CR "The
// model chosen in Setup Fluorimeter may not match the instrument.", and the
// program ends through CommFailureHalt.
constexpr int MaxUnusableLS50Records = 5;
void ReadLS50Record(SerialControl& port, QString& ex, QString& em, QString& value, Flag& bad);

// Drops every character waiting on the port (nothing when it is closed).
void DrainLS50Input(SerialControl& port);

// "Communication with the fluorimeter has failed.  Program halted." (OK box,
// exclamation, "KOBRIX COMMUNICATION ERROR"); then the print job is ended
// when results are printed (CurMethod.PrintResults), and the program ends.
[[noreturn]] void CommFailureHalt();

}  // namespace KOB1
