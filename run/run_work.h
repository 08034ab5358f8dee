#pragma once
// Work of the run window on the stack: a reading, a scan, a tray run or a
// question box of the run. While one guard lives, the run window and the
// main window refuse to close, and the run window's handlers refuse to start
// anything else, so that a click or key served by the events a reading lets
// run can neither start a second command cycle nor destroy the window under
// the running call.
#include <functional>

namespace kobrix {

class RunWork {
  public:
    RunWork();
    ~RunWork();
    RunWork(const RunWork&) = delete;
    RunWork& operator=(const RunWork&) = delete;

    // Some work of the run window is under way.
    static bool Busy() { return Depth() > 0; }
    static int Depth();

    // A tray run letting the window's events run at one of its own points
    // between device steps (not inside a reading). The run window's menus
    // are served there: a tray run captured what it needs of the settings.
    class EventPoint {
      public:
        EventPoint();
        ~EventPoint();
        EventPoint(const EventPoint&) = delete;
        EventPoint& operator=(const EventPoint&) = delete;
    };
    static bool AtEventPoint();

    // Runs when the run window's work starts (true) and when the last guard
    // ends (false); the run window installs it to disable and enable the
    // buttons that start device work.
    static void SetObserver(std::function<void(bool busy)> observer);
};

}  // namespace kobrix
