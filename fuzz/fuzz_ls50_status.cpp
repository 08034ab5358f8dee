// The fluorimeter's status replies over any bytes: the command cycle under
// the rule the first byte picks (run, intensity check, water-cell check);
// the rest is what the instrument sends (fed_line.h). Each command sent
// brings the next part, so the cycle ends with the input: in "0000", or in
// the second time-out or the lost line, which end the program.
#include "core/kob1.h"
#include "core/ls50_link.h"
#include "fuzz/fed_line.h"
#include "fuzz/fuzz_platform.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    if (size == 0)
        return 0;
    static const KOB1::LS50ReplyRule rules[] = {KOB1::LS50ReplyRule::Run, KOB1::LS50ReplyRule::IntensityCheck,
                                               KOB1::LS50ReplyRule::WaterCell};
    const KOB1::LS50ReplyRule rule = rules[data[0] % 3];
    KOB1::Prefs.FlComPort = 1;
    KOB1::CurMethod.PrintResults = True;
    SerialControl port;
    KOB1::OpenLS50Port(port);
    fuzz::FeedLine(data + 1, size - 1);
    fuzz::Guarded([&] {
        KOB1::LS50CommandCycle(port, KOB1::LS50FreeRunCommand(), rule);
        KOB1::LS50CommandCycle(port, KOB1::LS50ReadCommand(1), rule);
    });
    return 0;
}
