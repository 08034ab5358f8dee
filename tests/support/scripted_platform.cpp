/*
 * Answers the program's boxes and dialogs from a first-in, first-out queue. The Expect functions
 * append expectations; MsgBox, InputBox and FileDialog each pack their arguments into an
 * Interaction and pass it to Take, which compares it with the front of the queue. On a match the
 * queued answer goes back to the program, otherwise a test failure is added and a fallback reply
 * lets the run go on. Time comes from plain members, so it moves only when a test or Sleep moves
 * it.
 */
#include "support/scripted_platform.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace kobrix::test {

namespace {
const char* KindName(ScriptedPlatform::Kind k)
{
    switch (k) {
    case ScriptedPlatform::Kind::MsgBox:
        return "message box";
    case ScriptedPlatform::Kind::InputBox:
        return "input box";
    case ScriptedPlatform::Kind::FileDialog:
        return "file dialog";
    }
    return "?";
}

std::string Describe(const ScriptedPlatform::Interaction& i)
{
    return std::string(KindName(i.kind)) + " title=\"" + i.title.toStdString() + "\" text=\"" +
           i.text.toStdString() + "\" buttons=" + std::to_string(i.buttons) +
           " icon=" + std::to_string(i.icon) +
           (i.kind == ScriptedPlatform::Kind::FileDialog
                ? " action=" + std::to_string(i.request.Action) + " initdir=\"" +
                      i.request.InitDir.toStdString() + "\" filter=\"" +
                      i.request.Filter.toStdString() + "\""
                : std::string());
}

// Splits the style into buttons and icon because Take compares them separately. The text stays
// unset, which Take accepts as any text; ExpectMsgBox fills it in afterwards.
ScriptedPlatform::Expectation MsgBoxOfStyle(const QString& title, int style, int answer,
                                            std::function<void(const ScriptedPlatform::Interaction&)> during)
{
    ScriptedPlatform::Expectation e;
    e.kind = ScriptedPlatform::Kind::MsgBox;
    e.title = title;
    e.buttons = ButtonsOf(style);
    e.icon = IconOf(style);
    e.answer = answer;
    e.during = std::move(during);
    return e;
}
}  // namespace

int UnansweredReply(int style)
{
    // Only the button part of the style decides, so vbYesNo gives vbNo whatever icon comes with
    // it.
    switch (ButtonsOf(style)) {
    case vbOKOnly:
        return vbOK;
    case vbYesNo:
        return vbNo;
    default:
        return vbCancel;
    }
}

// SetPlatform hands back the platform it replaces. Instances can therefore nest, as long as they
// are destroyed in the reverse order of their construction.
ScriptedPlatform::ScriptedPlatform() { previous_ = SetPlatform(this); }

ScriptedPlatform::~ScriptedPlatform()
{
    VerifyDone();
    SetPlatform(previous_);
}

void ScriptedPlatform::VerifyDone()
{
    for (const Expectation& e : queue_)
        ADD_FAILURE() << "expected " << KindName(e.kind) << " did not happen: title=\""
                      << e.title.value_or(QStringLiteral("(any)")).toStdString() << "\" text=\""
                      << e.text.value_or(QStringLiteral("(any)")).toStdString() << "\"";
    // Emptied so that the destructor does not report the same expectations again after a test has
    // called this itself.
    queue_.clear();
}

ScriptedPlatform& ScriptedPlatform::Expect(Expectation e)
{
    queue_.push_back(std::move(e));
    return *this;
}

ScriptedPlatform& ScriptedPlatform::ExpectMsgBox(const QString& title, const QString& text, int style,
                                                 int answer,
                                                 std::function<void(const Interaction&)> during)
{
    Expectation e = MsgBoxOfStyle(title, style, answer, std::move(during));
    e.text = text;
    return Expect(std::move(e));
}

ScriptedPlatform& ScriptedPlatform::ExpectMsgBoxOfStyle(const QString& title, int style, int answer,
                                                        std::function<void(const Interaction&)> during)
{
    return Expect(MsgBoxOfStyle(title, style, answer, std::move(during)));
}

// Buttons, icon and text stay unset, so Take compares just the kind and the title.
ScriptedPlatform& ScriptedPlatform::ExpectAnyMsgBox(const QString& title, int answer)
{
    Expectation e;
    e.kind = Kind::MsgBox;
    e.title = title;
    e.answer = answer;
    return Expect(std::move(e));
}

ScriptedPlatform& ScriptedPlatform::ExpectInputBox(const QString& title, const QString& prompt,
                                                   const QString& answer)
{
    Expectation e;
    e.kind = Kind::InputBox;
    e.title = title;
    e.text = prompt;
    e.textAnswer = answer;
    return Expect(std::move(e));
}

ScriptedPlatform& ScriptedPlatform::ExpectFileDialog(int action, const QString& answer,
                                                     std::function<void(const Interaction&)> during)
{
    Expectation e;
    e.kind = Kind::FileDialog;
    // For a file dialog, answer holds no reply but the action that Take compares with the request;
    // the reply is the path in textAnswer.
    e.answer = action;
    e.textAnswer = answer;
    e.during = std::move(during);
    return Expect(std::move(e));
}

std::optional<ScriptedPlatform::Expectation> ScriptedPlatform::Take(const Interaction& seen)
{
    // Recorded before any check, so history also holds the interactions that fail the test.
    history.push_back(seen);
    if (queue_.empty()) {
        ADD_FAILURE() << "unexpected " << Describe(seen);
        return std::nullopt;
    }
    // Copied and removed before `during` runs, so that a box opened from inside it meets the next
    // expectation. A mismatch uses up its expectation too: with A and B queued, a B that comes
    // first fails against A, and the next interaction is compared with B.
    Expectation e = queue_.front();
    queue_.pop_front();
    bool match = e.kind == seen.kind;
    // An unset field matches anything. Once one comparison fails, the later ones are skipped.
    if (match && e.title)
        match = *e.title == seen.title;
    if (match && e.text)
        match = *e.text == seen.text;
    if (match && e.buttons)
        match = *e.buttons == seen.buttons;
    if (match && e.icon)
        match = *e.icon == seen.icon;
    if (match && e.kind == Kind::FileDialog)
        match = e.answer == seen.request.Action;
    if (!match) {
        ADD_FAILURE() << "unexpected " << Describe(seen) << "\n  expected " << KindName(e.kind)
                      << " title=\"" << e.title.value_or(QStringLiteral("(any)")).toStdString()
                      << "\" text=\"" << e.text.value_or(QStringLiteral("(any)")).toStdString() << "\"";
        return std::nullopt;
    }
    // Runs only after a match and before the answer is returned, so the program is still waiting
    // in its call.
    if (e.during)
        e.during(seen);
    return e;
}

int ScriptedPlatform::MsgBox(const QString& text, int style, const QString& title)
{
    Interaction i;
    i.kind = Kind::MsgBox;
    i.title = title;
    i.text = text;
    i.buttons = ButtonsOf(style);
    i.icon = IconOf(style);
    if (auto e = Take(i))
        return e->answer;
    return UnansweredReply(style);
}

// The default text is neither recorded nor compared.
QString ScriptedPlatform::InputBox(const QString& prompt, const QString& title, const QString&)
{
    Interaction i;
    i.kind = Kind::InputBox;
    i.title = title;
    i.text = prompt;
    if (auto e = Take(i))
        return e->textAnswer;
    return QString();
}

QString ScriptedPlatform::FileDialog(const FileDialogRequest& request)
{
    Interaction i;
    i.kind = Kind::FileDialog;
    i.title = request.DialogTitle;
    // The requested file name serves as the text, so an expectation with its text set checks that
    // name.
    i.text = request.Filename;
    i.request = request;
    if (auto e = Take(i))
        return e->textAnswer;
    return QString();
}

void ScriptedPlatform::DoEvents()
{
    ++doEvents;
    // Without an application object there are no events to process, but the call is still counted.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void ScriptedPlatform::SetClock(int month, int day, int year, int hour, int minute, int second,
                                double fraction)
{
    month_ = month;
    day_ = day;
    year_ = year;
    seconds_ = hour * 3600 + minute * 60 + second + fraction;
}

void ScriptedPlatform::Sleep(int ms)
{
    // A zero or negative wait leaves both the clocks and sleptMs unchanged.
    if (ms <= 0)
        return;
    sleptMs += ms;
    AdvanceClock(ms / 1000.0);
}

void ScriptedPlatform::AdvanceClock(double seconds)
{
    uptime_ += seconds;
    seconds_ += seconds;
    // Keeps seconds_ below one day: at 86399.5, advancing by 1 gives 86400.5, which becomes 0.5 on
    // the next day. The loop also handles steps of several days.
    while (seconds_ >= 86400) {
        seconds_ -= 86400;
        ++day_;  // tests never cross a month end
    }
}

ClockStamp ScriptedPlatform::Now()
{
    ClockStamp s;
    s.SecondsSinceMidnight = seconds_;
    // Time drops the fraction that SecondsSinceMidnight keeps. For 3723.5 the whole part is 3723,
    // giving hour 1, minute 62 % 60 = 2 and second 3, so "01:02:03".
    const int whole = int(seconds_);
    s.Date = QStringLiteral("%1-%2-%3")
                 .arg(month_, 2, 10, QLatin1Char('0'))
                 .arg(day_, 2, 10, QLatin1Char('0'))
                 .arg(year_, 4, 10, QLatin1Char('0'));
    s.Time = QStringLiteral("%1:%2:%3")
                 .arg(whole / 3600, 2, 10, QLatin1Char('0'))
                 .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(whole % 60, 2, 10, QLatin1Char('0'));
    return s;
}

void ScriptedPlatform::EndProgram()
{
    ended = true;
    // The exception satisfies [[noreturn]] and unwinds the stack, so destructors on the way still
    // run. `ended` is set first, so a test can check it after catching.
    throw ProgramEnded{};
}

}  // namespace kobrix::test
