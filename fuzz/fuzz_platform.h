#pragma once
// What every fuzz target shares: a platform that answers every box by itself
// and turns the end of the program into an exception the target catches,
// the program state made fresh for each input, and the input as a file.
#include <cstddef>
#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>

#include "core/platform.h"

namespace kobrix::fuzz {

// Thrown by EndProgram: the program would end here; the input is done.
struct ProgramEnded {};

// Answers a box with its last button (OK, Cancel or No), so that no
// retry loop goes on for ever; input boxes and file dialogs are cancelled.
class FuzzPlatform : public Platform {
  public:
    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString&, const QString&, const QString&) override { return QString(); }
    QString FileDialog(const FileDialogRequest&) override { return QString(); }
    void Beep() override {}
    void SetBusy(bool) override {}
    void DoEvents() override {}
    void PrintLine(const QString&) override {}
    void NewPage() override {}
    void EndDoc() override {}
    ClockStamp Now() override;
    int ScreenWidthTwips() override { return 1024 * 15; }
    int ScreenHeightTwips() override { return 768 * 15; }
    [[noreturn]] void EndProgram() override;
};

// One input's program: made before the input with the platform installed
// (once), the program-wide state as at a fresh start with the fluorimeter
// names filled, and the links' time-outs passed at once (see fed_line.h).
// When it goes, the state is emptied again and the fed line cleared, so that
// an input holds no memory afterwards: the fuzzer then looks for leaks only
// where one may be.
class Session {
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// Runs one reader; the end of the program is a normal end of the input.
void Guarded(const std::function<void()>& reader);

// The input written to a file of this name in the target's own temporary
// folder; its path.
QString InputFile(const uint8_t* data, size_t size, const QString& name);

}  // namespace kobrix::fuzz
