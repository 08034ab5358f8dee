#pragma once
// The platform every test program runs on while a test has installed none:
// anything that would ask a person (a message box, an input box, a file
// dialog), print, or end the program fails the test at once instead of
// waiting for an answer that never comes. The clock, the beep, the busy
// pointer, pending events and the screen size come from `base` (the window
// tests pass the program's Qt platform); without one the clock is the
// system's, pending events are Qt Core's and the screen is 1024 x 768 pixels.
#include "core/platform.h"

namespace kobrix::test {

class StrictPlatform : public Platform {
  public:
    explicit StrictPlatform(Platform* base = nullptr) : base_(base) {}

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString FileDialog(const FileDialogRequest& request) override;
    void Beep() override;
    void SetBusy(bool busy) override;
    void DoEvents() override;
    void PrintLine(const QString& line) override;
    void NewPage() override;
    void EndDoc() override;
    ClockStamp Now() override;
    int ScreenWidthTwips() override;
    int ScreenHeightTwips() override;
    [[noreturn]] void EndProgram() override;

  private:
    Platform* base_;
};

}  // namespace kobrix::test
