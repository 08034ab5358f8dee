// Benchmark of the fluorimeter link against the simulator on a
// pseudo-terminal (the simulator runs in a process of its own):
//  (a) processor time of the program / wall time while a status-reply wait
//      sits out its 10 s on a silent instrument (target below 0.02);
//  (b) wall time / time the characters need on the wire for 200 command
//      cycles with the simulator pacing at 9600 baud (target below 1.05).
// Run on demand: serial_bench [--wait-seconds N]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "core/kob1.h"
#include "core/ls50_link.h"
#include "core/platform.h"
#include "core/serial_port.h"
#include "sim/ls50_sim.h"
#include "bench_platform.h"

using namespace kobrix;
using Clock = std::chrono::steady_clock;

namespace {

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv)
{
    double waitSeconds = 10;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--wait-seconds") && i + 1 < argc)
            waitSeconds = std::atof(argv[++i]);
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    // The instruments, each in a process of its own, started before anything
    // else runs here.
    sim::SimOptions silentOptions;
    silentOptions.timeScale = 0;
    sim::LS50Simulator silent(sim::LS50Simulator::LS50, silentOptions);
    silent.Inject(sim::LS50Fault::Silent().Times(-1));
    sim::SimOptions pacedOptions;
    pacedOptions.timeScale = 0;  // the device itself takes no time: only the wire counts
    pacedOptions.pace = true;
    sim::LS50Simulator paced(sim::LS50Simulator::LS50, pacedOptions);
    paced.SetIntensity(350, 397.5, 12345.678);
    if (!silent.LinkAs(dir.path(), 1) || !paced.LinkAs(dir.path(), 2) || !silent.StartProcess() ||
        !paced.StartProcess()) {
        std::fprintf(stderr, "simulator: %s %s\n", qPrintable(silent.Error()), qPrintable(paced.Error()));
        return 1;
    }

    QCoreApplication app(argc, argv);
    BenchPlatform platform;
    SetPlatform(&platform);
    KOB1::ResetState();
    KOB1::AppDir = dir.path() + QLatin1Char('/');
    KOB1::Prefs.Fluorimeter = 1;
    LinkTiming().statusReplyMs = int(waitSeconds * 1000);

    // (a) A status wait on a silent instrument.
    SerialControl LS50;
    KOB1::Prefs.FlComPort = 1;
    if (!KOB1::OpenLS50Port(LS50))
        return 1;
    KOB1::SendLS50Command(LS50, KOB1::LS50FreeRunCommand());
    const double cpu0 = CpuSeconds();
    const auto wall0 = Clock::now();
    const bool again = KOB1::WaitLS50Reply(LS50, KOB1::LS50ReplyRule::Run);
    const double wallA = Since(wall0);
    const double cpuA = CpuSeconds() - cpu0;
    LS50.SetPortOpen(false);
    if (!again || KOB1::LS50TimeoutCount != 1) {
        std::fprintf(stderr, "the silent instrument answered\n");
        return 1;
    }
    const double ratioA = cpuA / wallA;

    // (b) 200 command cycles at 9600 baud: a run's colour loop, 50 times
    // excitation slit, emission slit, monochromators and a reading with its
    // data record.
    LinkTiming() = LinkTimeouts{};
    KOB1::LS50TimeoutCount = 0;
    SerialControl paced50;
    KOB1::Prefs.FlComPort = 2;
    if (!KOB1::OpenLS50Port(paced50))
        return 1;
    const QByteArray loop[] = {KOB1::LS50ExSlitCommand(5), KOB1::LS50EmSlitCommand(10),
                               KOB1::LS50MonochromatorsCommand(350, 397.5f), KOB1::LS50ReadCommand(1)};
    // The host's scheduling noise shows in these figures: the 200 cycles are
    // measured three times and the median counts.
    constexpr int kRuns = 3;
    double ratios[kRuns] = {};
    double walls[kRuns] = {};
    long bytes = 0;
    int cycles = 0;
    int badRecords = 0;
    for (int run = 0; run < kRuns; ++run) {
        bytes = 0;
        cycles = 0;
        const auto wall1 = Clock::now();
        for (int round = 0; round < 50; ++round) {
            for (const QByteArray& command : loop) {
                KOB1::LS50CommandCycle(paced50, command, KOB1::LS50ReplyRule::Run);
                bytes += command.size() + 1 + 6;  // the command and CR, the status reply
                ++cycles;
                if (command.startsWith("$RD")) {
                    QString ex, em, value;
                    Flag bad = 0;
                    KOB1::ReadLS50Record(paced50, ex, em, value, bad);
                    if (IsSet(bad))
                        ++badRecords;
                    // DEL, "ex,em,", value CR LF, status CR; the record's last
                    // LF travels while the next command goes out: not counted.
                    bytes += 1 + ex.size() + 1 + em.size() + 1 + value.size() + 2 + 4 + 1;
                }
            }
        }
        walls[run] = Since(wall1);
        ratios[run] = walls[run] / (double(bytes) / 960.0);
    }
    paced50.SetPortOpen(false);
    const double wire = double(bytes) / 960.0;
    double sorted[kRuns];
    std::copy(ratios, ratios + kRuns, sorted);
    std::sort(sorted, sorted + kRuns);
    const double ratioB = sorted[kRuns / 2];

    silent.Stop();
    paced.Stop();
    SetPlatform(nullptr);

    std::printf("(a) status wait on a silent instrument: %.3f s wall, %.4f s processor: "
                "processor/wall = %.4f (target < 0.02)\n",
                wallA, cpuA, ratioA);
    std::printf("(b) %d command cycles at 9600 baud: %ld characters, %.3f s on the wire; "
                "wall %.3f / %.3f / %.3f s: wall/wire = %.4f / %.4f / %.4f, median %.4f (target < 1.05)%s\n",
                cycles, bytes, wire, walls[0], walls[1], walls[2], ratios[0], ratios[1], ratios[2],
                ratioB, badRecords ? " -- with bad records!" : "");
    std::printf("KOBRIX_SERIAL_BENCH cpu_wall=%.4f wall_wire=%.4f\n", ratioA, ratioB);
    return ratioA < 0.02 && ratioB < 1.05 && badRecords == 0 && KOB1::LS50TimeoutCount == 0 ? 0 : 1;
}
