#pragma once
// The scripted platform: tests queue the interactions they expect (message
// boxes, input boxes, file dialogs) with their answers. Every interaction is
// recorded; one the test did not expect fails the test and shows its text.
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "core/platform.h"

namespace kobrix::test {

// Thrown by EndProgram so that the code after the program's end never runs.
struct ProgramEnded {};

// The answer of a box nobody answered (a failed test goes on with it): OK,
// No, or Cancel, as the box's buttons allow.
int UnansweredReply(int style);

class ScriptedPlatform : public Platform {
  public:
    enum class Kind { MsgBox, InputBox, FileDialog };

    struct Interaction {
        Kind kind = Kind::MsgBox;
        QString title;
        QString text;  // message text, input prompt
        int buttons = 0;
        int icon = 0;
        FileDialogRequest request;
    };

    struct Expectation {
        Kind kind = Kind::MsgBox;
        std::optional<QString> title;
        std::optional<QString> text;
        std::optional<int> buttons;
        std::optional<int> icon;
        int answer = vbOK;
        QString textAnswer;                      // input box text, file dialog path
        std::function<void(const Interaction&)> during;  // runs while the box is "open"
    };

    // Installs itself as the platform; the destructor puts the previous one
    // back and fails the test when expected interactions did not happen.
    ScriptedPlatform();
    ~ScriptedPlatform() override;
    ScriptedPlatform(const ScriptedPlatform&) = delete;
    ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

    // A message box with this title, text and style (buttons + icon).
    ScriptedPlatform& ExpectMsgBox(const QString& title, const QString& text, int style, int answer,
                                   std::function<void(const Interaction&)> during = {});
    // A message box with this title and style whose text only `during`
    // looks at (a text that holds a path or the system's error text).
    ScriptedPlatform& ExpectMsgBoxOfStyle(const QString& title, int style, int answer,
                                          std::function<void(const Interaction&)> during);
    // A message box of which only the title is checked.
    ScriptedPlatform& ExpectAnyMsgBox(const QString& title, int answer);
    ScriptedPlatform& ExpectInputBox(const QString& title, const QString& prompt, const QString& answer);
    // A file dialog of this action (1 Open, 2 Save As); "" answers Cancel.
    ScriptedPlatform& ExpectFileDialog(int action, const QString& answer,
                                       std::function<void(const Interaction&)> during = {});
    ScriptedPlatform& Expect(Expectation e);

    // Fails the test when expected interactions are still waiting.
    void VerifyDone();
    size_t Pending() const { return queue_.size(); }

    // The clock: fixed until changed. AdvanceClock moves the monotonic
    // clock (Uptime) too, SetClock only the date and time; Sleep advances
    // both at once, so that a wait of seconds takes no time.
    void SetClock(int month, int day, int year, int hour, int minute, int second, double fraction = 0);
    void AdvanceClock(double seconds);

    std::vector<Interaction> history;
    std::vector<QString> printed;
    int endDocs = 0;
    int beeps = 0;
    int doEvents = 0;
    int sleptMs = 0;  // what Sleep was asked for, in total
    bool busy = false;
    bool ended = false;

    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString FileDialog(const FileDialogRequest& request) override;
    void Beep() override { ++beeps; }
    void SetBusy(bool b) override { busy = b; }
    void DoEvents() override;
    void PrintLine(const QString& line) override { printed.push_back(line); }
    // A new page shows in `printed` as a form feed of its own.
    void NewPage() override { printed.push_back(QStringLiteral("\f")); }
    void EndDoc() override { ++endDocs; }
    ClockStamp Now() override;
    double Uptime() override { return uptime_; }
    void Sleep(int ms) override;
    int ScreenWidthTwips() override { return 1024 * 15; }
    int ScreenHeightTwips() override { return 768 * 15; }
    [[noreturn]] void EndProgram() override;

  private:
    std::optional<Expectation> Take(const Interaction& seen);
    std::deque<Expectation> queue_;
    Platform* previous_ = nullptr;
    int month_ = 1, day_ = 1, year_ = 2000;
    double seconds_ = 0;
    double uptime_ = 1000;
};

}  // namespace kobrix::test
