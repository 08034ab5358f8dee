// Continuing a run on an existing data file, over any bytes: the input's
// parts (separated as on the fed line, fed_line.h) are the run's files
// RUN.FIX, RUN.SYN, RUN.CTL, RUN.BLK and the method file mix.mth, in that
// order; a file without its part does not exist. Bit 0 of the first byte
// picks the file chosen (.FIX or .SYN). The files lie in the current folder
// while the input is read, so a data file names its method as "mix.mth". A continued run numbers its
// samples up to 32767 at most and its histories hold at most 50 readings.
#include <cstdlib>

#include <QDir>
#include <QFile>

#include "core/kob1.h"
#include "fuzz/fed_line.h"
#include "fuzz/fuzz_platform.h"
#include "run/append_reader.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    if (size == 0)
        return 0;
    KOB1::ValidationDB.DbHeaderLines = 3;
    static const char* const names[] = {"RUN.FIX", "RUN.SYN", "RUN.CTL", "RUN.BLK", "mix.mth"};
    const std::vector<QByteArray> parts = fuzz::SplitParts(data + 1, size - 1);
    QString chosen;
    for (size_t i = 0; i < std::size(names); ++i) {
        const QString name = QLatin1String(names[i]);
        QString path = KOB1::AppDir + name;
        QFile::remove(path);
        if (i < parts.size())
            path = fuzz::InputFile(reinterpret_cast<const uint8_t*>(parts[i].constData()), size_t(parts[i].size()),
                                   name);
        if (i == size_t(data[0] & 1))
            chosen = path;
    }
    AppendCaptions captions;
    bool read = false;
    const QString current = QDir::currentPath();
    QDir::setCurrent(KOB1::AppDir);
    fuzz::Guarded([&] { read = ReadExistingDataFile(chosen, captions); });
    QDir::setCurrent(current);
    const ValidationDatabase& db = KOB1::ValidationDB;
    if (db.NumControls < 0 || db.NumControls > MaxReadings || db.NumBlanks < 0 || db.NumBlanks > MaxReadings)
        std::abort();
    if (read && KOB1::CurrentSample > 32767)
        std::abort();
    return 0;
}
