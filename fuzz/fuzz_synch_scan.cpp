// The synchronous scan over any bytes: the reply to "$SC 1", the scan's
// header record and its value stream, as the run takes them. The first byte
// picks cuvette or tray (bit 0) and one of four valid scans (bits 1-2); the
// rest is what the instrument sends (fed_line.h). A silent header or stream
// counts as a time-out and the scan is asked again, so the scan ends with a
// complete stream or with the second time-out.
#include "core/kob1.h"
#include "core/ls50_link.h"
#include "fuzz/fed_line.h"
#include "fuzz/fuzz_platform.h"
#include "run/band_colors.h"
#include "run/run_sequences.h"
#include "run/spectrum_plot.h"
#include "tests/run/fake_run_view.h"

using namespace kobrix;

namespace {

struct Scan {
    Single lower, upper, interval, speed;
};

// The shortest, a usual one, the widest at the finest interval (1400
// points) and one with a step that does not divide the range.
const Scan kScans[] = {
    {500, 501, 1, 1500},
    {360, 700, 0.5f, 480},
    {200, 900, 0.5f, 1500},
    {250, 600, 0.7f, 60},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool bands = (KOB1::InitBandColors(), true);
    (void)bands;
    const fuzz::Session session;
    if (size == 0)
        return 0;
    const Scan& s = kScans[(data[0] >> 1) & 3];
    KOB1::Prefs.FlComPort = 1;
    KOB1::Prefs.Fluorimeter = 2;
    MethodRecord& m = KOB1::CurMethod;
    m.DeliveryMethod = (data[0] & 1) ? 2 : 1;
    m.Fixed = False;
    m.Synch = True;
    m.SynchExSl = 4;
    m.SynchEmSl = 4;
    m.LowerLimit = s.lower;
    m.UpperLimit = s.upper;
    m.ScanDataInterval = s.interval;
    m.ScanSpeed = s.speed;
    m.MonochromatorOffset = 15;
    m.NumColors = 1;
    KOB1::ScanSetupPending = False;
    KOB1::CurrentSample = 1;

    SerialControl port;
    KOB1::OpenLS50Port(port);
    test::FakeRunView view;
    fuzz::FeedLine(data + 1, size - 1);
    fuzz::Guarded([&] { RunSequences(port, view).RunSynchScan(QStringLiteral("Sample")); });
    return 0;
}
