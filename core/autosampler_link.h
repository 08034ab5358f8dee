#pragma once
// The autosampler link: text commands ended by CR on the control Comm1 of
// the autosampler dialog, each answered by a reply containing "OK". The arm
// state of KOB1 (CurPosition, CurProbeHeight, CurX, CurY) follows the
// commands sent.
//
// Commands: "RESET", "SETM ABSPOS=" x "," y, "SET DOWN=" d, "SET UP=" d and
// "Status", numbers in plain decimal ("152.5", "302", "30").
#include <QByteArray>
#include <QString>

#include "core/types.h"

namespace KOB1 {

using kobrix::Integer;

// The arm's travel, mm: X 0..302, Y 0..181.
constexpr float MaxArmX = 302;
constexpr float MaxArmY = 181;
// The deepest probe position, autosampler units.
constexpr Integer MaxProbeHeight = 146;

// Opens Comm1 on Prefs.AutoSampComPort with "9600,N,8,1". A port that cannot
// be opened is reported (OK box, "KOBRIX COMMUNICATION ERROR") and stays
// closed.
void ConnectAutosampler();
// Closes Comm1 when it is open.
void CloseAutosamplerPort();

// Sends one command (CR added) and returns when the autosampler has answered:
// a first reply containing "OK", or else one "Status" query answered. The
// command is never sent twice. Each of the two waits ends after
// LinkTiming().armReplyMs: one box names the command the autosampler did not
// answer ("KOBRIX COMMUNICATION ERROR"). False then, and when the port could
// not be opened or the line was lost (both reported).
bool SendAutosamplerCommand(const QString& command);

// Sends "Status" and waits for a reply: the text gathered since the query
// (its last 256 characters) containing "OK", or being "ok: re" in any
// letter case. False when the line was lost or the wait timed out (reported).
bool QueryAutosamplerStatus();

// Moves the arm to tray position 0..500 of TrayGeometry (0 = the rinse
// station), offsets added and X capped at 302; nothing is sent when the
// position equals CurPosition. Coordinates that still fall outside the arm's
// travel (X below 0, Y outside 0..181) are refused with a box ("KOBRIX
// ERROR"): nothing sent, CurX and CurY kept, CurPosition -1, false. -1 sends "RESET" (home). Other positions are
// outside the tray and change nothing (false). True when the arm is there:
// a move that could not be sent or was not answered leaves CurPosition -1
// (unknown), so that the next move is sent whatever it aims at.
bool MoveToPosition(Integer position);

// Where MoveToPosition sends the arm for tray position 0..500: the
// offsets added, X capped at 302 (x and y are untouched for another one).
void TrayPlace(Integer position, kobrix::Single& x, kobrix::Single& y);

// Brings the probe to a depth 0..146 (0 = fully up) with "SET DOWN=" or
// "SET UP=" and the difference from CurProbeHeight; equal heights send
// nothing. A depth outside 0..146 is refused with a box ("KOBRIX ERROR") and
// nothing is sent. True when the probe is there; after a command that was
// not answered CurProbeHeight stays, CurPosition becomes -1 and the depth is
// unknown (ProbeDepthUnknown): until an answered move or reset, a height
// command first raises the probe with a move to CurX, CurY, and is not sent
// when that move fails.
bool SetProbeHeight(Integer height);

// Sends the move to x, y ("SETM ABSPOS="), which raises the probe:
// CurProbeHeight 0 once it went out; answered, the depth is known again.
// CurPosition is the caller's. True when answered.
bool MoveArmTo(float x, float y);

// The command text of a move, "SETM ABSPOS=" x "," y.
QString MoveCommand(float x, float y);

}  // namespace KOB1
