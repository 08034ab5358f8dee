// The water-cell history KOBRIX.MSF over any bytes, as the check reads its
// column 1, and the same bytes as the characters of a time-drive header.
#include "checks/watercell.h"
#include "fuzz/fuzz_platform.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const WaterCellHistory history = ReadWaterCellHistory(bytes);
    BandAround(history.Average());
    WaterCellRecord header;
    ParseDriveHeader(bytes, header);
    return 0;
}
