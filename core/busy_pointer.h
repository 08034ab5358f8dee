#pragma once
// The busy mouse pointer as a guard: the pointer is busy while at least one
// guard lives, and goes back to normal when the outermost one ends, on every
// way out of it (return, the program's end, an exception). Nested sequences
// (a reading inside a tray run, a pump command inside a tube cycle) each
// hold their own guard without restoring the pointer under their caller.
namespace kobrix {

class BusyPointer {
  public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    // How many guards live now (0 = normal pointer).
    static int Depth();
};

}  // namespace kobrix
