// The method file over any bytes, read as "&Edit Method File" reads it; a
// file read without failure holds at most 30 colours.
#include <cstdlib>

#include "core/kob1.h"
#include "method/method_file.h"
#include "fuzz/fuzz_platform.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    const QString path = fuzz::InputFile(data, size, QStringLiteral("FUZZ.MTH"));
    const bool read = ReadMethodFile(path);
    if (read && KOB1::CurMethod.NumColors > MaxColors)
        std::abort();
    return 0;
}
