#pragma once
// The dilutor link: a syringe pump (device 1) and a valve (device 3) on the
// control cavrocom of the autosampler dialog. Each command goes out once in
// a frame with an XOR checksum; the device is then queried until a whole
// reply frame comes back whose status byte is 0x60 (ready, no error).
//
// Frame: 0xFF, STX 0x02, address "1".."3", sequence "1", the command bytes,
// ETX 0x03, and the XOR of STX .. ETX. "ZR" to device 1 is
// FF 02 31 31 5A 52 03 09.
#include <QByteArray>
#include <QString>

#include "core/types.h"

namespace CAVRO1 {

using kobrix::Integer;

constexpr unsigned char ReadyByte = 0x60;

// The frame of a command to device 1..3; empty for any other device.
QByteArray PumpFrame(Integer device, const QByteArray& command);
// The status query: the frame of "Q".
QByteArray PumpQuery(Integer device);

// Opens cavrocom on Prefs.DilComPort (its settings stay "9600,N,8,1") and
// initialises the pump ("ZR") and the valve ("Z4R"). A port that cannot be
// opened is reported (OK box, "KOBRIX COMMUNICATION ERROR"); false then.
bool OpenDilutorPort();

// Sends one framed command and returns when the device reports ready. A
// query goes out only once the replies to the frames sent before it have
// come whole, or a reply has come and the line then stayed quiet 250 ms; so
// at most the command's reply and one query's are ever on their way. The
// replies still owed when the ready reply came are taken before the return
// (each waited for at most 250 ms of silence, all of them 1 s). Ends
// with one box ("KOBRIX COMMUNICATION ERROR") naming the device and the
// command, and false, when a query stays unanswered for
// LinkTiming().pumpReplyMs, when the device is not ready after
// LinkTiming().pumpReadyMs, or when a reply carries an error code (the low
// four bits of its status byte). False without a box when nothing could be
// sent (port closed, device outside 1..3), and when the line was lost while
// polling (reported as a lost line).
bool SendPumpCommand(Integer device, const QString& command);

// Closes cavrocom when it is open.
void CloseDilutorPort();

}  // namespace CAVRO1
