// Soak run of the tray: 500 tubes, that is 469 sample tubes (positions 3 to
// 471) with a control before the first, after every 25 and at the end (20,
// from position 1) and a blank likewise every 50 (11, from position 2), through
// the real run window and serial code against the three simulators, each in
// a process of its own so that this process holds only the program. Time is
// scaled: the devices' durations and the program's own waits at 1/500, the
// lines unpaced.
//
// The program's resident size (VmRSS) and heap in use are taken after the
// first tubes and at the end; afterwards every record is looked for in the
// data files (the sample records one by one, the control and blank
// databases by count) and the files are read back by the program's own
// reader of the append road. Target: no growth beyond a few MB.
// Run on demand: tray_soak [--tubes N] (N tubes in all, at least 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QTimer>

#include "bench/tray_rig.h"
#include "core/forms_grid.h"
#include "run/append_reader.h"

using namespace kobrix;
using namespace kobrix::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kScale = 0.002;
constexpr Integer kStandardFreq = 25;
constexpr Integer kBlankFreq = 50;
constexpr Integer kStartAfter = 10;  // tubes done before the first measurement

// Interleaved readings before tube t of first..last: every `freq` tubes from
// the first.
int Interleaved(Integer first, Integer last, Integer freq)
{
    int n = 0;
    for (Integer t = first + 1; t <= last; ++t)
        n += (t - first) % freq == 0;
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    TrayRigOptions options;
    options.scale = kScale;
    options.pace = false;
    options.processes = true;
    options.first = 3;
    options.standardFreq = kStandardFreq;
    options.blankFreq = kBlankFreq;
    int tubes = 500;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--tubes") && i + 1 < argc)
            tubes = std::clamp(std::atoi(argv[++i]), 20, 500);
    // The most sample tubes whose run, with its controls and blanks, has
    // no more tubes than asked for.
    const auto cycles = [&](Integer last) {
        return last - options.first + 1 + 4 + Interleaved(options.first, last, kStandardFreq) +
               Interleaved(options.first, last, kBlankFreq);
    };
    options.last = options.first;
    while (options.last < MaxTrayPos && cycles(Integer(options.last + 1)) <= tubes)
        ++options.last;
    tubes = cycles(options.last);
    const int samplesWanted = options.last - options.first + 1;

    TrayRig rig(options);
    if (!rig.StartDevices()) {  // forked before any thread is running here
        std::fprintf(stderr, "set-up: %s\n", qPrintable(rig.Error()));
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TrayPlatform platform(options.scale);
    SetPlatform(&platform);
    if (!rig.Open()) {
        std::fprintf(stderr, "set-up: %s\n", qPrintable(rig.Error()));
        return 1;
    }

    // The memory while the run goes: the timer is served at the run's event
    // points.
    long rssStart = -1, heapStart = -1, rssPeak = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const long rss = ResidentKb();
        rssPeak = std::max(rssPeak, rss);
        if (rssStart < 0 && KOB1::CurrentTube >= options.first + kStartAfter &&
            KOB1::CurrentTube <= options.last) {
            rssStart = rss;
            heapStart = HeapKb();
            std::printf("after %d tubes: VmRSS %ld kB, heap %ld kB\n", int(KOB1::CurrentTube - options.first),
                        rssStart, heapStart);
            std::fflush(stdout);
        }
    });
    probe.start(50);
    const auto t0 = Clock::now();
    rig.Run();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    probe.stop();
    const long rssEnd = ResidentKb();
    const long heapEnd = HeapKb();
    rssPeak = std::max(rssPeak, rssEnd);
    const QString end = rig.StatusLines().value(0);
    // The results grid keeps a row for every reading by design; with its
    // rows let go, what the heap still holds above the start is the rest.
    FlexGrid* grid = Forms::Get<SAMPLING>().GrdData;
    const int gridRows = grid->Rows();
    grid->SetRows(std::min(gridRows, 2));
    const long heapNoGrid = HeapKb();

    // Every record in its file.
    const QList<QByteArray> samples = RecordLines(rig.DataPath(QStringLiteral("run.FIX")), 'S');
    const QList<QByteArray> controls = RecordLines(rig.DataPath(QStringLiteral("run.CTL")), 'C');
    const QList<QByteArray> blanks = RecordLines(rig.DataPath(QStringLiteral("run.BLK")), 'B');
    int bad = 0;
    for (int i = 0; i < samples.size(); ++i) {
        // "S<n>", TAB, the tube, TAB and the two colours' readings.
        const QByteArray expected = "S" + QByteArray::number(i + 1) + '\t' + QByteArray::number(options.first + i) +
                                    "\t12.346\t12.346";
        if (samples[i] != expected) {
            if (++bad <= 5)
                std::fprintf(stderr, "record %d: \"%s\"\n", i + 1, samples[i].constData());
        }
    }
    const int wantControls = 2 + Interleaved(options.first, options.last, kStandardFreq);
    const int wantBlanks = 2 + Interleaved(options.first, options.last, kBlankFreq);
    for (const QList<QByteArray>* db : {&controls, &blanks})
        for (const QByteArray& l : *db)
            bad += !l.contains("\t 12.3456 \t 12.3456 \t");

    // The append road reads the family back: numbering goes on after the
    // last sample, both databases loaded.
    AppendCaptions captions;
    const bool readBack = ReadExistingDataFile(rig.DataPath(QStringLiteral("run.FIX")), captions);
    const bool numbering = KOB1::CurrentSample == Integer(samplesWanted + 1);
    const bool histories = KOB1::ValidationDB.NumControls == std::min(wantControls, int(MaxReadings)) &&
                           KOB1::ValidationDB.NumBlanks == std::min(wantBlanks, int(MaxReadings));
    rig.CloseWindows();
    SetPlatform(nullptr);

    const int records = int(samples.size() + controls.size() + blanks.size());
    std::printf("%d tubes in %.1f s (\"%s\"): %d sample, %d control, %d blank records (expected %d, %d, %d); "
                "%d bad; read back %s, numbering %s, histories %s\n",
                tubes, wall, qPrintable(end), int(samples.size()), int(controls.size()), int(blanks.size()),
                samplesWanted, wantControls, wantBlanks, bad, readBack ? "yes" : "NO", numbering ? "on" : "WRONG",
                histories ? "loaded" : "WRONG");
    std::printf("VmRSS start %ld kB, end %ld kB, peak %ld kB (growth %ld kB); heap in use start %ld kB, end %ld kB "
                "(growth %ld kB); results grid %d rows, heap without them %ld kB (growth %ld kB); "
                "%d message boxes\n",
                rssStart, rssEnd, rssPeak, rssEnd - rssStart, heapStart, heapEnd, heapEnd - heapStart, gridRows,
                heapNoGrid, heapNoGrid - heapStart, platform.boxes);
    std::printf("KOBRIX_TRAY_SOAK tubes=%d records=%d rss_start_kb=%ld rss_end_kb=%ld\n", tubes, records, rssStart,
                rssEnd);
    const bool complete = end == QLatin1String("Run completed.") && samples.size() == samplesWanted &&
                          controls.size() == wantControls && blanks.size() == wantBlanks && bad == 0;
    return complete && readBack && numbering && histories && rssStart > 0 && rssEnd - rssStart < 4096 ? 0 : 1;
}
