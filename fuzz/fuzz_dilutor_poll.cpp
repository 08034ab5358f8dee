// The dilutor's replies over any bytes: the opening of the station (pump
// and valve initialised) and one pump command, each polled until a ready
// byte comes. The input is what the station sends (fed_line.h); a poll with
// nothing more to come is a lost line, which the link reports.
#include "core/dilutor_link.h"
#include "core/kob1.h"
#include "core/link_ports.h"
#include "fuzz/fed_line.h"
#include "fuzz/fuzz_platform.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Session session;
    KOB1::Prefs.DilComPort = 3;
    ASDilutorPorts ports;  // fresh controls, gone with the input
    SetASPorts(&ports);
    // The first part has come before the station is opened and is dropped
    // with the command's echo; the next ones answer the frames sent.
    fuzz::FeedLine(data, size);
    fuzz::Guarded([] {
        if (CAVRO1::OpenDilutorPort())
            CAVRO1::SendPumpCommand(1, QStringLiteral("IA3000R"));
    });
    CAVRO1::CloseDilutorPort();
    SetASPorts(nullptr);
    return 0;
}
