// Benchmark of a tray run against devices that take their real time: 20
// sample tubes (5 to 24) with a control and a blank before the first, after
// every 10 and at the end, through the real run window and serial code. The
// simulators run at time scale 1: the arm at its own travel speeds, the
// syringe strokes at their speed codes, the fluorimeter's read time, every
// line at 9600 baud. The method is shortened where it only repeats the same
// motion (2 s of air drying, 2000 ul of flush), so that a run takes minutes.
//
// Device time: what the three simulators spent at work and on their wires
// (overlaps counted once) plus the waits the sequences prescribe (1 s in
// each flush, the air drying, 1 s after each sample). wall_device = the
// run's wall time over that sum (target at most 1.02); the median of the
// runs counts. Run on demand: tray_bench [--runs N] [--tubes N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QApplication>

#include "bench/tray_rig.h"

using namespace kobrix;
using namespace kobrix::bench;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    double wall = 0;
    double device = 0;
    double waits = 0;
    sim::SimDevice::BusyReport fl, arm, pump;
    int records = 0;
};

sim::SimDevice::BusyReport Minus(const sim::SimDevice::BusyReport& a, const sim::SimDevice::BusyReport& b)
{
    return {a.work - b.work, a.wire - b.wire, a.busy - b.busy};
}

bool OneRun(const TrayRigOptions& options, Figures& f)
{
    TrayRig rig(options);
    if (!rig.StartDevices() || !rig.Open()) {
        std::fprintf(stderr, "set-up: %s\n", qPrintable(rig.Error()));
        return false;
    }
    const auto fl0 = rig.fl->Busy();
    const auto arm0 = rig.arm->Busy();
    const auto pump0 = rig.pump->Busy();
    const int commands0 = int(rig.pump->Commands('1').size());
    const auto t0 = Clock::now();
    rig.Run();
    f.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    f.fl = Minus(rig.fl->Busy(), fl0);
    f.arm = Minus(rig.arm->Busy(), arm0);
    f.pump = Minus(rig.pump->Busy(), pump0);

    // The prescribed waits, from the pump commands of the run: a flush is
    // "OS...", an air drying "BR"; and 1 s after each sample tube.
    const QList<QByteArray> pumpCommands = rig.pump->Commands('1').mid(commands0);
    int flushes = 0, dryings = 0;
    for (const QByteArray& c : pumpCommands) {
        flushes += c.startsWith("OS");
        dryings += c == "BR";
    }
    const int samples = options.last - options.first + 1;
    f.waits = flushes * 1.0 + dryings * double(options.airDrySeconds) + samples * 1.0;
    f.device = f.fl.busy + f.arm.busy + f.pump.busy + f.waits;

    // KOBRIX_TRAY_TRANSCRIPTS=folder keeps what each device heard and said.
    const QString keep = qEnvironmentVariable("KOBRIX_TRAY_TRANSCRIPTS");
    if (!keep.isEmpty()) {
        const std::pair<const char*, const sim::SimDevice*> devices[] = {
            {"fluorimeter", rig.fl.get()}, {"arm", rig.arm.get()}, {"dilutor", rig.pump.get()}};
        for (const auto& [name, d] : devices) {
            QFile out(keep + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".txt"));
            if (out.open(QIODevice::WriteOnly))
                out.write(d->TranscriptText().toUtf8());
        }
    }

    f.records = int(RecordLines(rig.DataPath(QStringLiteral("run.FIX")), 'S').size());
    const QString end = rig.StatusLines().value(0);
    if (end != QLatin1String("Run completed.") || f.records != samples) {
        std::fprintf(stderr, "the run ended \"%s\" with %d sample records\n", qPrintable(end), f.records);
        // The dilutor's and the arm's last exchanges, to see where.
        for (const auto* d : {static_cast<const sim::SimDevice*>(rig.pump.get()),
                              static_cast<const sim::SimDevice*>(rig.arm.get())}) {
            const QStringList lines = d->TranscriptText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& l : lines.mid(std::max(0, int(lines.size()) - 400)))
                std::fprintf(stderr, "  %s\n", qPrintable(l));
        }
        return false;
    }
    if (!rig.arm->Violations().isEmpty() || !rig.pump->Violations().isEmpty() || !rig.fl->Violations().isEmpty())
        std::fprintf(stderr, "protocol faults: %s %s %s\n", qPrintable(rig.arm->Violations().join(';')),
                     qPrintable(rig.pump->Violations().join(';')), qPrintable(rig.fl->Violations().join(';')));
    return true;
}

void Print(const char* name, const sim::SimDevice::BusyReport& b)
{
    std::printf("    %-12s work %8.3f s  wire %7.3f s  busy %8.3f s\n", name, b.work, b.wire, b.busy);
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    TrayRigOptions options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--tubes") && i + 1 < argc)
            options.last = Integer(options.first - 1 + std::clamp(std::atoi(argv[++i]), 1, 400));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TrayPlatform platform(options.scale);
    SetPlatform(&platform);

    std::vector<double> ratios;
    for (int r = 1; r <= runs; ++r) {
        Figures f;
        if (!OneRun(options, f))
            return 1;
        const double ratio = f.wall / f.device;
        ratios.push_back(ratio);
        std::printf("run %d: %d tubes, wall %.3f s, device %.3f s (waits %.3f s): wall/device = %.4f\n", r,
                    f.records, f.wall, f.device, f.waits, ratio);
        Print("fluorimeter", f.fl);
        Print("arm", f.arm);
        Print("dilutor", f.pump);
        std::fflush(stdout);
    }
    SetPlatform(nullptr);
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf("median of %d runs: wall/device = %.4f (target <= 1.02)%s\n", runs, median,
                platform.boxes ? " -- with message boxes!" : "");
    std::printf("KOBRIX_TRAY_BENCH wall_device=%.4f\n", median);
    return median <= 1.02 && platform.boxes == 0 ? 0 : 1;
}
