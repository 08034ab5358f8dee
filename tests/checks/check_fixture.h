#pragma once
// Shared set-up of the check tests: the fluorimeter simulator on COM1 of a
// temporary start-up folder, the log there, a fixed clock, and panels that
// keep what a check wrote into them.
#include <map>
#include <memory>
#include <vector>

#include "checks/check_session.h"
#include "sim/link_fixture.h"
#include "sim/ls50_sim.h"

namespace kobrix::test {

class RecordingPanels : public CheckPanels {
  public:
    void ShowStatus(bool clear, int line, const QString& text) override
    {
        if (clear)
            status.clear();
        status[line] = text;
        shown.push_back(text);
    }
    void ClearStatus() override { status.clear(); }
    void ShowMessage(bool clear, int line, const QString& text) override
    {
        if (clear)
            messages.clear();
        messages[line] = text;
    }
    void ShowProgress(bool visible) override { progressVisible.push_back(visible); }
    void SetProgress(int percent) override { progress.push_back(percent); }

    // The status lines now, 1 to 7, "" where nothing stands.
    QString Line(int n) const
    {
        const auto it = status.find(n);
        return it == status.end() ? QString() : it->second;
    }

    std::map<int, QString> status;
    std::map<int, QString> messages;
    std::vector<QString> shown;  // every status text in order
    std::vector<bool> progressVisible;
    std::vector<int> progress;
};

class CheckTest : public LinkTest {
  protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        KOB1::LogPath = folder.File(QStringLiteral("KOBRIX.LOG"));
        sys.SetClock(3, 14, 2024, 9, 26, 53);
    }
    void TearDown() override
    {
        LS50.SetPortOpen(false);
        dev.reset();
        LinkTest::TearDown();
    }

    // The instrument on COM1, the preferences set to the same model.
    void Bring(sim::LS50Simulator::Model model = sim::LS50Simulator::LS50B)
    {
        dev = std::make_unique<sim::LS50Simulator>(model, TestOptions(scale));
        LinkTest::Bring(*dev, 1);
        KOB1::Prefs.FlComPort = 1;
        KOB1::Prefs.Fluorimeter = Integer(model);
    }

    // The instrument with a quick drive of `raw` readings (repeated).
    void BringDrive(const std::vector<double>& raw)
    {
        Bring();
        dev->SetTimeDrivePace(0.01);
        dev->SetTimeDriveValues(raw);
    }
    // The water-cell history file.
    QString Msf() const { return folder.File(QStringLiteral("KOBRIX.MSF")); }

    int Sends(const QByteArray& command) const { return int(dev->Commands().count(command)); }
    // The commands the instrument received since the last call.
    QList<QByteArray> NewCommands()
    {
        const QList<QByteArray> all = dev->Commands();
        const QList<QByteArray> fresh = all.mid(seen_);
        seen_ = int(all.size());
        return fresh;
    }
    QString Log() const { return QString::fromUtf8(ReadBytes(KOB1::LogPath)); }

    std::unique_ptr<sim::LS50Simulator> dev;
    SerialControl LS50;
    RecordingPanels panels;

  private:
    int seen_ = 0;
};

constexpr int kBox = vbOKOnly + vbExclamation;
const QString kLS50Error = QStringLiteral("KOBRIX LS50 ERROR");
const QString kCommError = QStringLiteral("KOBRIX COMMUNICATION ERROR");

}  // namespace kobrix::test
