// kobrix-sim: plays the fluorimeter, the autosampler and the dilutor station
// on pseudo-terminals and links COMn entries in a folder (normally the
// program's start-up folder) to them, for runs of the whole program without
// the instruments.
//
//   kobrix-sim [--folder DIR] [--fluorimeter N] [--model LS-50|LS-50B]
//              [--autosampler N] [--dilutor N] [--scale X] [--pace]
//              [--intensity VALUE] [--transcript FILE]
//
// Runs until interrupted (Ctrl+C); then removes its links and, when asked,
// writes the transcripts.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <QDir>
#include <QFile>

#include "sim/autosampler_sim.h"
#include "sim/dilutor_sim.h"
#include "sim/ls50_sim.h"

using namespace kobrix::sim;

namespace {

// A signal handler may do very little, so it just sets this flag. The type makes the store
// indivisible, and volatile makes main read it afresh on each turn of its waiting loop.
volatile sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

void Usage()
{
    std::fprintf(stderr,
                 "usage: kobrix-sim [--folder DIR] [--fluorimeter N] [--model LS-50|LS-50B]\n"
                 "                  [--autosampler N] [--dilutor N] [--scale X] [--pace]\n"
                 "                  [--intensity VALUE] [--transcript FILE]\n"
                 "Links DIR/COMn (default: the current folder) to simulated devices;\n"
                 "ports 1 to 4, 0 leaves a device out. Defaults: fluorimeter 1 (LS-50B),\n"
                 "autosampler 2, dilutor 3, time scale 1.\n");
}

bool PortArg(const char* text, int& port)
{
    char* end = nullptr;
    // strtol leaves `end` at the first character it could not use, so "2x" is refused for its rest
    // and "5" for its range. On failure `port` keeps its earlier value.
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 4)
        return false;
    port = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QString folder = QDir::currentPath();
    int flPort = 1, asPort = 2, dilPort = 3;
    LS50Simulator::Model model = LS50Simulator::LS50B;
    SimOptions options;
    // A negative value means not set: SetDefaultIntensity is then not called and the simulator
    // keeps its own default.
    double intensity = -1;
    QString transcript;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last matches none of the branches below, so it
        // ends in the usage text and exit status 2, like an unknown option.
        const bool hasValue = i + 1 < argc;
        if (a == "--folder" && hasValue) {
            folder = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--fluorimeter" && hasValue) {
            if (!PortArg(argv[++i], flPort))
                return Usage(), 2;
        } else if (a == "--autosampler" && hasValue) {
            if (!PortArg(argv[++i], asPort))
                return Usage(), 2;
        } else if (a == "--dilutor" && hasValue) {
            if (!PortArg(argv[++i], dilPort))
                return Usage(), 2;
        } else if (a == "--model" && hasValue) {
            const std::string m = argv[++i];
            if (m == "LS-50")
                model = LS50Simulator::LS50;
            else if (m == "LS-50B")
                model = LS50Simulator::LS50B;
            else
                return Usage(), 2;
        } else if (a == "--scale" && hasValue) {
            options.timeScale = std::atof(argv[++i]);
        } else if (a == "--pace") {
            options.pace = true;
        } else if (a == "--intensity" && hasValue) {
            intensity = std::atof(argv[++i]);
        } else if (a == "--transcript" && hasValue) {
            transcript = QString::fromLocal8Bit(argv[++i]);
        } else {
            Usage();
            return 2;
        }
    }
    // Port 0 means left out and may occur more than once: 0, 0, 3 passes, while 1, 2, 1 is refused
    // because two devices would claim COM1.
    if ((flPort && (flPort == asPort || flPort == dilPort)) || (asPort && asPort == dilPort)) {
        std::fprintf(stderr, "kobrix-sim: each device needs its own port\n");
        return 2;
    }

    // The simulators are held at the level of main so that they live until it returns; their
    // destructors then take the links away, also when a later device fails and main returns 1.
    std::unique_ptr<LS50Simulator> fl;
    std::unique_ptr<AutosamplerSimulator> as;
    std::unique_ptr<DilutorSimulator> dil;
    auto bring = [&](SimDevice& d, int port, const char* what) {
        // The order matters: a terminal that could not be opened is reported with its own error
        // before LinkAs could replace that text, and the link is in place before the device starts
        // to run.
        if (!d.Error().isEmpty() || !d.LinkAs(folder, port) || !d.Start()) {
            std::fprintf(stderr, "kobrix-sim: %s: %s\n", what, qPrintable(d.Error()));
            return false;
        }
        std::printf("%s on COM%d: %s -> %s\n", what, port,
                    qPrintable(QDir(folder).filePath(QStringLiteral("COM%1").arg(port))),
                    qPrintable(d.SlavePath()));
        return true;
    };
    if (flPort) {
        fl = std::make_unique<LS50Simulator>(model, options);
        if (intensity >= 0)
            fl->SetDefaultIntensity(intensity);
        if (!bring(*fl, flPort, model == LS50Simulator::LS50 ? "LS-50" : "LS-50B"))
            return 1;
    }
    if (asPort) {
        as = std::make_unique<AutosamplerSimulator>(options);
        if (!bring(*as, asPort, "autosampler"))
            return 1;
    }
    if (dilPort) {
        dil = std::make_unique<DilutorSimulator>(options);
        if (!bring(*dil, dilPort, "dilutor"))
            return 1;
    }
    // Output to a pipe or file is buffered in full, so without the flush a script waiting for
    // these lines would not see them while main sleeps.
    std::fflush(stdout);

    // By default either signal would end the process at once, without the destructors that remove
    // the links and without the transcripts.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    while (!stopRequested)
        pause();

    QString text;
    auto add = [&](const char* what, SimDevice* d) {
        // A device that was left out has a null pointer here.
        if (!d)
            return;
        // Stop waits for the device thread to end, so the transcript and the violations read next
        // are complete and belong to the same run.
        d->Stop();
        text += QStringLiteral("== %1\n").arg(QLatin1String(what)) + d->TranscriptText();
        for (const QString& v : d->Violations())
            text += QStringLiteral("!! ") + v + QLatin1Char('\n');
    };
    add("fluorimeter", fl.get());
    add("autosampler", as.get());
    add("dilutor", dil.get());
    // The sections of all devices go into one file, which replaces an existing one. A file that
    // cannot be opened gives a message, but the exit status stays 0.
    if (!transcript.isEmpty()) {
        QFile out(transcript);
        if (out.open(QIODevice::WriteOnly))
            out.write(text.toUtf8());
        else
            std::fprintf(stderr, "kobrix-sim: cannot write %s\n", qPrintable(transcript));
    }
    return 0;
}
