#pragma once
// The arm simulator on COM2 and the pump and valve simulator on COM3, with
// the built-in autosampler settings of a new method on a 96-tube tray whose
// rinse station is at 10, 20 and whose tube 5 is at 152.5, 40.
#include <memory>

#include "core/kob1.h"
#include "core/link_ports.h"
#include "link_fixture.h"
#include "method/method_file.h"
#include "sim/autosampler_sim.h"
#include "sim/dilutor_sim.h"

namespace kobrix::test {

class TubeTest : public LinkTest {
  protected:
    // Pump strokes take device seconds: a finer scale keeps them short.
    static constexpr double kPumpScale = 0.004;

    void SetUp() override
    {
        LinkTest::SetUp();
        KOB1::Prefs.AutoSampComPort = 2;
        KOB1::Prefs.DilComPort = 3;
        KOB1::TrayGeometry[0] = {10, 20, 0};
        KOB1::TrayGeometry[5] = {152.5f, 40, 5};
        KOB1::CurMethod.ASSettings.TrayMaxPos = 96;
        SetAutosamplerDefaults();
        KOB1::StepsPerUl = 0.3f;  // the 10 ml syringe of the defaults
    }

    void BringArm()
    {
        arm = std::make_unique<sim::AutosamplerSimulator>(TestOptions(kScale));
        arm->SetSpeeds(300, 100, 0.5);
        Bring(*arm, 2);
    }
    void BringDilutor()
    {
        pump = std::make_unique<sim::DilutorSimulator>(TestOptions(kPumpScale));
        Bring(*pump, 3);
    }
    void BringBoth()
    {
        BringArm();
        BringDilutor();
    }

    // What the program sent to the dilutor with every status query taken
    // out: the command frames only, byte for byte.
    QByteArray DilutorCommandBytes() const
    {
        QByteArray bytes = pump->Received();
        bytes.replace(Hex("FF 02 31 31 51 03 50"), QByteArray());
        bytes.replace(Hex("FF 02 33 31 51 03 52"), QByteArray());
        return bytes;
    }
    QString DilutorFaults() const { return pump->Violations().join(QLatin1Char('\n')); }

    std::unique_ptr<sim::AutosamplerSimulator> arm;
    std::unique_ptr<sim::DilutorSimulator> pump;
};

// The command frames of the dilutor, computed from the frame layout by hand.
namespace frames {
inline const char* const ZR = "FF 02 31 31 5A 52 03 09";
inline const char* const Z4R = "FF 02 33 31 5A 34 52 03 3F";
inline const char* const Valve1 = "FF 02 33 31 59 32 41 31 52 03 4A";  // Y2A1R
inline const char* const Valve2 = "FF 02 33 31 59 32 41 32 52 03 49";  // Y2A2R
inline const char* const Valve3 = "FF 02 33 31 59 32 41 33 52 03 48";  // Y2A3R
inline const char* const FlushFill = "FF 02 31 31 4F 53 31 30 50 32 34 30 30 52 03 18";  // OS10P2400R
inline const char* const FlushEmpty = "FF 02 31 31 49 53 31 30 41 30 52 03 39";  // IS10A0R
inline const char* const Bypass = "FF 02 31 31 42 52 03 11";                     // BR
inline const char* const DrawSample = "FF 02 31 31 49 53 31 35 50 32 32 35 52 03 28";  // IS15P225R
inline const char* const DrawAir = "FF 02 31 31 49 53 31 35 50 31 35 30 52 03 29";     // IS15P150R
inline const char* const BackFlush0 = "FF 02 31 31 49 53 31 30 44 20 30 52 03 1C";     // IS10D 0R
inline const char* const Empty = "FF 02 31 31 49 53 31 30 41 20 30 52 03 19";          // IS10A 0R
}  // namespace frames

inline QByteArray Frames(std::initializer_list<const char*> list)
{
    QByteArray out;
    for (const char* f : list)
        out += Hex(f);
    return out;
}

}  // namespace kobrix::test
