// The control and blank history loaders over any bytes: the first byte
// picks the history (bit 0: controls or blanks) and the colours of the
// method (1 to 30); the rest is the .CTL or .BLK file. A history holds at
// most 50 readings; the append road's statistics follow a load.
#include <cstdlib>

#include "core/kob1.h"
#include "fuzz/fuzz_platform.h"
#include "run/validation.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    if (size == 0)
        return 0;
    const bool controls = !(data[0] & 1);
    MethodRecord& m = KOB1::CurMethod;
    m.Fixed = True;
    m.NumColors = Integer(1 + (data[0] >> 1) % MaxColors);
    ValidationDatabase& db = KOB1::ValidationDB;
    db.DbHeaderLines = 3;
    const QString path = fuzz::InputFile(data + 1, size - 1, QStringLiteral("RUN.HST"));
    m.FixControlFile = m.FixBlankFile = path;
    QString error;
    fuzz::Guarded([&] {
        const bool loaded = controls ? KOB1::LoadControlDatabase(error) : KOB1::LoadBlankDatabase(error);
        if (db.NumControls < 0 || db.NumControls > MaxReadings || db.NumBlanks < 0 || db.NumBlanks > MaxReadings)
            std::abort();
        if (loaded)
            ComputeAppendStatistics();
    });
    return 0;
}
