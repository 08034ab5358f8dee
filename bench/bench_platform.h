#pragma once
// The platform of the benchmarks: no windows; messages go to the terminal
// and the end of the program ends the benchmark with code 2.
#include <cstdio>
#include <cstdlib>

#include "core/platform.h"

namespace kobrix {

class BenchPlatform : public Platform {
  public:
    int MsgBox(const QString& text, int, const QString& title) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
        return vbOK;
    }
    QString InputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString FileDialog(const FileDialogRequest&) override { return {}; }
    void Beep() override {}
    void SetBusy(bool) override {}
    void DoEvents() override {}
    void PrintLine(const QString&) override {}
    void NewPage() override {}
    void EndDoc() override {}
    ClockStamp Now() override { return {}; }
    int ScreenWidthTwips() override { return 0; }
    int ScreenHeightTwips() override { return 0; }
    [[noreturn]] void EndProgram() override
    {
        std::fprintf(stderr, "program ended\n");
        std::_Exit(2);
    }
};

}  // namespace kobrix
