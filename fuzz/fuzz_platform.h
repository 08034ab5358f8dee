#pragma once
// What every fuzz target shares: a platform that answers every box by itself
// and turns the end of the program into an exception the target catches,
// the program state made fresh for each input, and the input as a file.
#include <cstddef>
#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QString>

#include "bench/bench_platform.h"

namespace kobrix::fuzz {

// Thrown by EndProgram: the program would end here; the input is done.
struct ProgramEnded {};

// The benchmarks' platform (no windows, input boxes and file dialogs
// cancelled), silent: a box is answered with its last button (OK, Cancel or
// No), so that no retry loop goes on for ever. The clock stands at noon.
class FuzzPlatform : public BenchPlatform {
  public:
    int MsgBox(const QString& text, int style, const QString& title) override;
    ClockStamp Now() override;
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
