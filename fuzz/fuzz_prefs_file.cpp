// The preferences file KOBRIX.PRF at start-up over any bytes. A file that
// breaks its rules ends the program, which here ends the input; one that is
// taken leaves a known model and ports 1 to 4.
#include <cstdlib>

#include "core/kob1.h"
#include "core/prefs_file.h"
#include "fuzz/fuzz_platform.h"

using namespace kobrix;

namespace {

bool IsPort(Integer p) { return p >= MinPort && p <= MaxPort; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    fuzz::InputFile(data, size, QStringLiteral("KOBRIX.PRF"));
    bool taken = false;
    fuzz::Guarded([&] {
        ReadPreferences();
        taken = true;
    });
    const Preferences& p = KOB1::Prefs;
    if (taken && (p.Fluorimeter < 1 || p.Fluorimeter > 2 || !IsPort(p.FlComPort) ||
                  !IsPort(p.DilComPort) || !IsPort(p.AutoSampComPort)))
        std::abort();
    const Integer maxPos = KOB1::CurMethod.ASSettings.TrayMaxPos;
    if (maxPos < 0 || maxPos > MaxTrayPos)
        std::abort();
    return 0;
}
