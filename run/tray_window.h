#pragma once
// The autosampler tray run of the run window: "&Read Sample" in autosampler
// mode runs the whole tray in one call (TrayRun), and the window's key
// preview hands F5 (abort) and F11 (pause) to TrayKeyDown, which only sets
// the request flags; the run reacts at its next check point.
class SAMPLING;

namespace kobrix {

void TrayRun(SAMPLING& w);
void TrayKeyDown(SAMPLING& w, int& KeyCode, int Shift);

}  // namespace kobrix
