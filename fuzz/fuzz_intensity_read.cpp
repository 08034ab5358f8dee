// The intensity check's read over any bytes: the status replies of its
// set-up and the records of "$RD", read again until the echoed positions
// match or the check gives up. The rest is what the instrument sends
// (fed_line.h); bit 0 of the first byte picks the model.
#include "checks/intensity.h"
#include "core/kob1.h"
#include "fuzz/fed_line.h"
#include "fuzz/fuzz_platform.h"
#include "fuzz/null_panels.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    if (size == 0)
        return 0;
    KOB1::Prefs.FlComPort = 1;
    KOB1::Prefs.Fluorimeter = (data[0] & 1) ? 2 : 1;
    SerialControl port;
    fuzz::NullPanels panels;
    IntensityCheck check;
    fuzz::FeedLine(data + 1, size - 1);
    fuzz::Guarded([&] { check.ReadSample(port, panels, false, QStringLiteral("820")); });
    return 0;
}
