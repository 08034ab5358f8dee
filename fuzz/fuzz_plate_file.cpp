// The plate description file over any bytes, through the reader the windows
// call: the tray table and its largest tube stay within positions 0 to 500.
#include <cstdlib>

#include "core/kob1.h"
#include "core/plate_file.h"
#include "fuzz/fuzz_platform.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    const QString path = fuzz::InputFile(data, size, QStringLiteral("PLATE.TGF"));
    ReadTrayGeometryFile(path);
    const Integer maxPos = KOB1::CurMethod.ASSettings.TrayMaxPos;
    if (maxPos < 0 || maxPos > MaxTrayPos)
        std::abort();
    return 0;
}
