// The water-cell check over any bytes: the status lines of its set-up, the
// time drive's header and its value stream, then the verdict against a
// history (bit 0 of the first byte: a history of two records is there, else
// this is the first check) and "Exit". The rest is what the instrument
// sends (fed_line.h).
#include <QFile>

#include "checks/watercell.h"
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
    const QString history = KOB1::AppDir + QStringLiteral("KOBRIX.MSF");
    QFile::remove(history);
    if (data[0] & 1) {
        QFile f(history);
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(WaterCellTitleLine().toUtf8() + "\r\n"
                "100.000000\t1.000000\t03-01-2024\t08:00:00\t2.10\t0\t350.0\t397.5\t5.0\t5.0\t0.0\t240\t0.5\r\n"
                "110.000000\t1.500000\t03-02-2024\t08:00:00\t2.10\t0\t350.0\t397.5\t5.0\t5.0\t0.0\t240\t0.5\r\n");
    }
    SerialControl port;
    fuzz::NullPanels panels;
    fuzz::FeedLine(data + 1, size - 1);
    fuzz::Guarded([&] {
        const WaterCellResult r = RunWatercell(port, panels);
        if (r.verdict != WaterVerdict::Stopped)
            WaterCellExit(r.verdict == WaterVerdict::Within);
    });
    return 0;
}
