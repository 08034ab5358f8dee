// Benchmark of a synchronous scan as the run reads it: a 1410-point scan
// (350 to 702.5 nm at 0.25 nm) streamed by the fluorimeter simulator at
// 9600 baud, every point stored, counted and drawn at once into an
// off-screen image as the live plot does.
//  cpu_wall: processor time of the program's thread / wall time of the scan
//            (target below 0.05);
//  lag_ms:   from the arrival of the last drawn point's text (its ending CR
//            leaving the simulator) to that point being drawn (target below
//            50 ms).
// Each figure is the median of three scans. Run on demand: scan_bench [--runs N]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "core/kob1.h"
#include "core/ls50_link.h"
#include "core/platform.h"
#include "core/serial_port.h"
#include "run/band_colors.h"
#include "run/run_sequences.h"
#include "sim/ls50_sim.h"
#include "bench_platform.h"

using namespace kobrix;

namespace {

// The simulator's own durations vanish at this scale; only the wire counts.
constexpr double kScale = 1e-6;

// The plot box: an image of the plot's size in pixels, points drawn into it
// one by one.
class ImageCanvas : public PlotCanvas {
  public:
    explicit ImageCanvas(const sim::LS50Simulator& dev) : dev_(dev), image_(575, 271, QImage::Format_RGB32)
    {
        image_.fill(Qt::white);
    }
    void SetScale(Single left, Single top, Single width, Single height) override
    {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
    }
    void Clear() override { image_.fill(Qt::white); }
    void SetRedrawMemory(bool on) override { memory_ = on; }
    void DrawPoint(Single x, Single y, Colour c) override
    {
        const int px = int((x - left_) / width_ * (image_.width() - 1));
        const int py = int((y - top_) / height_ * (image_.height() - 1));
        QPainter p(&image_);
        p.setPen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        p.drawPoint(px, py);
        if (!memory_) {
            ++live;
            lastLiveAt = dev_.DeviceNow() * kScale;  // real seconds on the simulator's clock
        }
    }

    int live = 0;
    double lastLiveAt = 0;

  private:
    const sim::LS50Simulator& dev_;
    QImage image_;
    Single left_ = 0, top_ = 0, width_ = 1, height_ = -1;
    bool memory_ = true;
};

class BenchView : public RunScreen {
  public:
    explicit BenchView(PlotCanvas& canvas) : canvas_(canvas) {}
    void ShowCommentBox(bool) override {}
    PlotCanvas& Spectra() override { return canvas_; }
    void SetScanLabels(const QString&, const QString&, const QString&) override {}
    void SetProgressVisible(bool) override {}
    void SetProgress(Single) override {}
    void SetAnswerTag(const QString&) override {}
    void SetAnswerFrameVisible(bool) override {}
    void SetAcceptButtons(bool, bool, bool, bool, bool) override {}
    bool AnswerButtonVisible(int) override { return false; }
    void FocusAnswerButton(int) override {}
    void CloseRunDataFiles() override {}
    bool StoreFixedRecord(const QString&, const QString&, Integer&) override { return true; }

  private:
    PlotCanvas& canvas_;
};

double ThreadCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// When the simulator wrote the CR that ends value number `n` of the last
// scan's stream (real seconds on its clock); -1 when it is not there.
double ArrivalOfValue(const std::vector<sim::TranscriptEntry>& transcript, int n)
{
    struct Byte {
        char c;
        double at;
    };
    std::vector<Byte> bytes;
    for (const sim::TranscriptEntry& e : transcript) {
        if (e.direction != sim::TranscriptEntry::Sent)
            continue;
        for (int i = 0; i < e.bytes.size(); ++i)  // paced: one byte every 1/960 s
            bytes.push_back({e.bytes.at(i), e.at + i / 960.0});
    }
    // The last header: DEL, nine fields up to CR LF, the status CR LF.
    size_t p = bytes.size();
    while (p > 0 && bytes[p - 1].c != char(127))
        --p;
    int crs = 0;
    for (; p < bytes.size(); ++p) {
        if (bytes[p].c != '\r')
            continue;
        ++crs;
        if (crs == 2 + n)
            return bytes[p].at;
    }
    return -1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    sim::SimOptions options;
    options.timeScale = kScale;
    options.pace = true;  // 960 characters a second
    sim::LS50Simulator dev(sim::LS50Simulator::LS50B, options);
    dev.SetScanInterval(0.25);
    std::vector<double> values;
    for (int k = 0; k <= 1410; ++k)
        values.push_back(12345.678 + k % 97);  // "12xxx.678": 11 characters a value with CR LF
    dev.SetScanValues(values);
    if (!dev.LinkAs(dir.path(), 1) || !dev.Start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(dev.Error()));
        return 1;
    }

    QGuiApplication app(argc, argv);
    BenchPlatform platform;
    SetPlatform(&platform);
    KOB1::ResetState();
    KOB1::AppDir = dir.path() + QLatin1Char('/');
    KOB1::Prefs.Fluorimeter = 2;
    KOB1::Prefs.FlComPort = 1;
    KOB1::InitBandColors();
    MethodRecord& m = KOB1::CurMethod;
    m.DeliveryMethod = 2;  // no answer to wait for
    m.Fixed = False;
    m.Synch = True;
    m.ScanSpeed = 1500;
    m.SynchExSl = 5;
    m.SynchEmSl = 5;
    m.LowerLimit = 350;
    m.UpperLimit = 702.5f;
    m.MonochromatorOffset = 15;
    m.ScanDataInterval = 0.25f;

    SerialControl LS50;
    ImageCanvas canvas(dev);
    BenchView view(canvas);
    RunSequences seq(LS50, view);
    if (!KOB1::OpenLS50Port(LS50))
        return 1;

    std::vector<double> ratios, lags, walls;
    bool complete = true;
    for (int run = 0; run < runs; ++run) {
        KOB1::ScanSetupPending = run == 0 ? True : False;  // the limits once
        dev.ClearTranscript();
        canvas.live = 0;
        const double cpu0 = ThreadCpuSeconds();
        const double wall0 = dev.DeviceNow() * kScale;
        seq.RunSynchScan(QStringLiteral("Sample"));
        const double wall = dev.DeviceNow() * kScale - wall0;
        const double cpu = ThreadCpuSeconds() - cpu0;
        const double arrival = ArrivalOfValue(dev.Transcript(), 1410);
        if (canvas.live != 1410 || KOB1::NumScanPoints != 1410 || arrival < 0)
            complete = false;
        ratios.push_back(cpu / wall);
        lags.push_back((canvas.lastLiveAt - arrival) * 1000);
        walls.push_back(wall);
        std::printf("scan %d: %d points drawn, wall %.3f s, processor %.4f s, cpu/wall %.4f, "
                    "last point drawn %.2f ms after its arrival\n",
                    run + 1, canvas.live, wall, cpu, ratios.back(), lags.back());
    }
    LS50.SetPortOpen(false);
    dev.Stop();
    SetPlatform(nullptr);

    const double ratio = Median(ratios);
    const double lag = Median(lags);
    std::printf("median of %d: cpu/wall %.4f (target < 0.05), lag %.2f ms (target < 50)%s\n", runs, ratio, lag,
                complete ? "" : " -- incomplete scan!");
    std::printf("KOBRIX_SCAN_BENCH cpu_wall=%.4f lag_ms=%.2f\n", ratio, lag);
    return ratio < 0.05 && lag < 50 && complete ? 0 : 1;
}
