#pragma once
// A tray run through the real run window and serial code: the fluorimeter,
// arm and dilutor simulators in scaled time, a fixed-reading tray method.
#include <functional>
#include <memory>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "core/autosampler_link.h"
#include "core/link_ports.h"
#include "method/method_file.h"
#include "run/sampling_fixture.h"
#include "run/tray_window.h"
#include "sim/autosampler_sim.h"
#include "sim/dilutor_sim.h"

namespace kobrix::test {

// Runs `step` at every point where the tray run lets the window's events
// run (a timer of no delay), until it returns true.
class AtEvents {
  public:
    explicit AtEvents(std::function<bool()> step) : step_(std::move(step))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (step_())
                timer_.stop();
        });
        timer_.start(0);
    }

  private:
    std::function<bool()> step_;
    QTimer timer_;
};

class TrayTest : public SamplingTest {
  protected:
    static constexpr double kPumpScale = 0.004;

    void TearDown() override
    {
        whens_.clear();  // none outlives the test's windows
        SamplingTest::TearDown();
        arm.reset();
        pump.reset();
    }

    // A fixed-reading autosampler method: tubes 5..`last`, the standard in
    // tube 1 every `freq` tubes, no blank, samples thrown away.
    void SetTray(Integer last, Integer freq)
    {
        SetMethod(true, false, false, 1);
        KOB1::CurMethod.DeliveryMethod = 2;
        KOB1::CurMethod.ASSettings.TrayMaxPos = 96;
        SetAutosamplerDefaults();
        AutosamplerSettings& a = KOB1::CurMethod.ASSettings;
        a.StartingTube = 5;
        a.EndingTube = last;
        a.StandardFreq = freq;
        a.HasBlank = False;
        a.BlankFreq = 0;
        a.AirDryTime = 2;
        for (int p = 0; p <= 96; ++p)
            KOB1::TrayGeometry[size_t(p)] = {float(10 + p), 20, Integer(p)};
    }

    // The devices: the arm on COM3, the dilutor on COM2 (the preferences of
    // the fixture), the arm connected as the run start connects it.
    SAMPLING& OpenTray()
    {
        arm = std::make_unique<sim::AutosamplerSimulator>(TestOptions(kScale, kRunSafety));
        arm->SetSpeeds(3000, 1000, 0.01);
        pump = std::make_unique<sim::DilutorSimulator>(TestOptions(kPumpScale, kRunSafety));
        EXPECT_TRUE(arm->LinkAs(folder.Path(), 3));
        EXPECT_TRUE(arm->Start());
        EXPECT_TRUE(pump->LinkAs(folder.Path(), 2));
        EXPECT_TRUE(pump->Start());
        SAMPLING& s = Open();
        KOB1::ConnectAutosampler();
        EXPECT_TRUE(ASPorts().Comm1.PortOpen());
        EXPECT_TRUE(ASPorts().cavrocom.PortOpen());
        Init();
        return s;
    }

    // The arm's commands, "Status" queries left out.
    QStringList ArmCommands() const
    {
        QStringList out;
        for (const QByteArray& c : arm->Commands())
            if (c != "Status")
                out << QString::fromLatin1(c);
        return out;
    }
    // The dilutor's commands, both devices, queries left out: "1:IS15P225R ".
    QString PumpCommands() const
    {
        QString seen;
        for (const auto& f : pump->Frames())
            if (f.command != "Q")
                seen += QString::number(f.address - '0') + QLatin1Char(':') + QString::fromLatin1(f.command) +
                        QLatin1Char(' ');
        return seen;
    }
    QStringList LogTail() const
    {
        QStringList lines = QString::fromLatin1(Log()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QStringList out;
        for (const QString& l : lines)
            if (l.contains(QLatin1String("AS Run")))
                out << l.section(QLatin1Char('\t'), 0, 0);
        return out;
    }

    // Runs `fn` once, at the first point where the run serves events with
    // tube `tube` under way and, unless `during` is empty, that status shown.
    void When(int tube, const QString& during, std::function<void()> fn)
    {
        whens_.push_back(std::make_unique<AtEvents>([tube, during, fn] {
            if (KOB1::CurrentTube != tube || (!during.isEmpty() && S().StatusLines().value(0) != during))
                return false;
            fn();
            return true;
        }));
    }

    std::unique_ptr<sim::AutosamplerSimulator> arm;
    std::unique_ptr<sim::DilutorSimulator> pump;

  private:
    std::vector<std::unique_ptr<AtEvents>> whens_;
};

// The arm's commands of one tube cycle at tray x `x` (the geometry of the
// fixture: x = 10 + position, y 20): the rinse and dry from the rinse
// station, the tube, extraction and air heights, and the disposal at the
// rinse station.
inline QString ArmCycle(int x, bool standard, bool atRinse)
{
    QString c = atRinse ? QString() : QStringLiteral("SETM ABSPOS=10,20|SET DOWN=70|");
    c += QStringLiteral("SET UP=70|RESET|SET DOWN=70|SETM ABSPOS=%1,20|").arg(x);
    c += standard ? QStringLiteral("SET DOWN=100|SET UP=70|") : QStringLiteral("SET DOWN=105|SET UP=35|");
    return c + QStringLiteral("SETM ABSPOS=10,20|SET DOWN=70|");
}

// The dilutor's commands (both devices, queries left out) of one rinse and
// dry and of one tube's draw, back-flush and emptying.
inline const char* const kRinse = "3:Y2A1R 3:Y2A3R 1:OS10P2400R 1:IS10A0R 3:Y2A1R 1:BR 3:Y2A2R 3:Y2A1R ";
inline const char* const kTube = "1:IS15P225R 1:IS15P150R 1:IS10D 0R 1:IS10A 0R ";

}  // namespace kobrix::test
