#pragma once
// The one seam through which the program asks anything of a person or of the
// platform: message and input boxes, the file dialog, the printer, the beep,
// the busy pointer, pending events, the clock and the end of the program.
// The program installs the Qt implementation (core/qt_platform.h) at its
// start; tests install a scripted one.
#include <QString>
#include <QStringList>

namespace kobrix {

// Message box styles: one button set plus one icon, added together.
enum MsgStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbQuestion = 32,
    vbExclamation = 48,
};
constexpr int ButtonsOf(int style) { return style & 0x0F; }
constexpr int IconOf(int style) { return style & 0x70; }

// Message box answers.
enum MsgAnswer : int { vbOK = 1, vbCancel = 2, vbRetry = 4, vbYes = 6, vbNo = 7 };

// File dialog flags.
enum FileDialogFlags : long { cdlOFNOverwritePrompt = 2, cdlOFNFileMustExist = 4096 };

struct FileDialogRequest {
    int Action = 1;  // 1 Open, 2 Save As
    long Flags = 0;
    QString InitDir;
    QString DefaultExt;
    QString Filter;    // "text|pattern|text|pattern"
    QString Filename;  // initial file name text
    QString DialogTitle;
};

// One reading of the clock: the three views always come from the same moment.
struct ClockStamp {
    double SecondsSinceMidnight = 0;
    QString Date;  // mm-dd-yyyy
    QString Time;  // hh:mm:ss
};

// The computer's clock as one stamp (the Qt platform's Now).
ClockStamp SystemClock();

class Platform {
  public:
    virtual ~Platform() = default;

    // A modal message box; returns the answer (vbOK, vbYes, ...). The text is
    // shown as plain text.
    virtual int MsgBox(const QString& text, int style, const QString& title) = 0;
    // A modal input box; "" when cancelled.
    virtual QString InputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;
    // The common file dialog; the chosen path, or "" when cancelled.
    virtual QString FileDialog(const FileDialogRequest& request) = 0;

    virtual void Beep() = 0;
    virtual void SetBusy(bool busy) = 0;
    // Lets the window system serve pending events (repaint, keys, menus).
    virtual void DoEvents() = 0;
    // Waits until at least one window event has come and serves what came
    // (a pause that waits for a key without spinning).
    virtual void WaitForEvents();

    // The default printer: one text line (already laid out in columns, for a
    // fixed-pitch font), a new page (nothing when the current page is still
    // empty), and the end of the document. The first line starts a document.
    virtual void PrintLine(const QString& line) = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;

    virtual ClockStamp Now() = 0;
    // Seconds on a monotonic clock (never set back; its zero is arbitrary),
    // and a wait of `ms` milliseconds that serves no events. The device
    // waits of the tube handling are made of these.
    virtual double Uptime();
    virtual void Sleep(int ms);
    // Screen size in twips.
    virtual int ScreenWidthTwips() = 0;
    virtual int ScreenHeightTwips() = 0;

    // Ends the program at once; never returns to the caller.
    [[noreturn]] virtual void EndProgram() = 0;
};

// The platform in use. Asking for it before one is installed is a
// programming error and ends the program with a message.
Platform& Sys();
// Installs a platform (nullptr: none); returns the previous one.
Platform* SetPlatform(Platform* platform);

// A filter text, "Selected Files (*.MTH)|*.MTH|All files (*.*)|*.*", turned
// into the name filters of a QFileDialog ("Selected Files (*.MTH)", "All files
// (*)"); the dialog matches them in either letter case.
QStringList FilterToNameFilters(const QString& filter);

}  // namespace kobrix
