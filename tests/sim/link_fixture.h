#pragma once
// Shared set-up of the link tests: a fresh program state whose start-up
// folder is a temporary folder (where the simulators link their COMn
// entries), the scripted platform, and the links' time-outs shortened by the
// same time scale as the simulators, so that 10 s and 30 s pass in
// milliseconds.
#include <memory>

#include <QFile>
#include <gtest/gtest.h>

#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/serial_port.h"
#include "sim/sim_device.h"
#include "support/files.h"
#include "support/scripted_platform.h"
#include "support/wait.h"

namespace kobrix::test {

// Real seconds per device second in these tests: 10 s become 0.2 s.
constexpr double kScale = 0.02;
// Every simulator hangs up after this many real seconds, so that a wait
// without a time-out can never outlive a broken test.
constexpr double kSafety = 8;

// Hexadecimal text ("FF 02 31" or "FF0231") as bytes; fromHex skips the
// spaces.
inline QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

inline sim::SimOptions TestOptions(double scale = kScale, double safety = kSafety)
{
    sim::SimOptions o;
    o.timeScale = scale;
    o.safetySeconds = safety;
    return o;
}

// The arm's and the dilutor's bounds shortened for a test that waits for one
// to pass (or once a fault is there); elsewhere they stay as long as the
// program's, so a busy machine never makes a healthy device look silent.
inline void ShortBounds()
{
    LinkTiming().armReplyMs = 1000;
    LinkTiming().pumpReplyMs = 500;
    LinkTiming().pumpReadyMs = 1000;
}

class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        KOB1::ResetState();
        KOB1::AppDir = folder.Dir();
        saved_ = LinkTiming();
        SetScale(kScale);
    }

    // The time scale of the simulators this test starts, and of the links'
    // time-outs.
    void SetScale(double s)
    {
        scale = s;
        LinkTiming().statusReplyMs = int(10000 * s);
        LinkTiming().fieldSilenceMs = int(30000 * s);
    }
    void TearDown() override
    {
        ASPorts().Comm1.SetPortOpen(false);
        ASPorts().cavrocom.SetPortOpen(false);
        LinkTiming() = saved_;
        KOB1::ResetState();
    }

    // Starts the simulator on COMn of the start-up folder.
    template <typename Device>
    void Bring(Device& device, int port)
    {
        ASSERT_TRUE(device.Error().isEmpty()) << device.Error().toStdString();
        ASSERT_TRUE(device.LinkAs(folder.Path(), port)) << device.Error().toStdString();
        ASSERT_TRUE(device.Start());
    }

    // COMn pointing at nothing.
    void DanglingLink(int port)
    {
        ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/tty"),
                                folder.File(QStringLiteral("COM%1").arg(port))));
    }

    TempFolder folder;
    ScriptedPlatform sys;
    double scale = kScale;

  private:
    LinkTimeouts saved_;
};

}  // namespace kobrix::test
