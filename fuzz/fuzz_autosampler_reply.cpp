// The autosampler's replies over any bytes: a move, a probe height and a
// status query, each waiting for its "OK" (the first reply, else the
// status query's). The input is what the arm sends (fed_line.h); a wait
// with nothing more to come is a lost line, which the link reports.
#include "core/autosampler_link.h"
#include "core/kob1.h"
#include "core/link_ports.h"
#include "fuzz/fed_line.h"
#include "fuzz/fuzz_platform.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    KOB1::Prefs.AutoSampComPort = 2;
    ASDilutorPorts ports;  // fresh controls, gone with the input
    SetASPorts(&ports);
    KOB1::ConnectAutosampler();
    fuzz::FeedLine(data, size);
    fuzz::Guarded([] {
        if (KOB1::SendAutosamplerCommand(KOB1::MoveCommand(152.5f, 30)) &&
            KOB1::SendAutosamplerCommand(QStringLiteral("SET DOWN=70")))
            KOB1::QueryAutosamplerStatus();
    });
    KOB1::CloseAutosamplerPort();
    SetASPorts(nullptr);
    return 0;
}
