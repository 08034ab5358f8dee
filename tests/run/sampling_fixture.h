#pragma once
// The run window through the real windows, the real serial code and the
// fluorimeter simulator on COM1 of the test's start-up folder: the main
// window started as the program starts it, a method set up in CurMethod,
// the run's files created, then SAMPLING shown as the run start shows it.
#include <memory>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/forms_grid.h"
#include "core/kob1.h"
#include "method/test_kob_support.h"
#include "run/run_methods.h"
#include "run/data_files.h"
#include "run/sampling.h"
#include "sim/link_fixture.h"
#include "sim/ls50_sim.h"

namespace kobrix::test {

// Instrument value of every reading: 12.3456 once divided by 1000.
constexpr double kValue = 12345.6;

// A whole run takes several seconds and many more on a busy machine: the run
// tests' simulators keep their line far longer than the link tests' safety
// hang-up, which is only there to end a broken test.
constexpr double kRunSafety = 90;

class SamplingTest : public KobTest {
  protected:
    void SetUp() override
    {
        KobTest::SetUp();
        saved_ = LinkTiming();
        LinkTiming().statusReplyMs = int(10000 * kScale);
        LinkTiming().fieldSilenceMs = int(30000 * kScale);
    }
    void TearDown() override
    {
        LinkTiming() = saved_;
        KobTest::TearDown();
        dev.reset();
    }

    // A cuvette method of two colours at the same wavelengths and slits,
    // fixed readings (and a 10-point scan when `synch`), pures of both
    // colours when `pures`, numbered from `start`.
    void SetMethod(bool fixed, bool synch, bool pures, Integer start = 1)
    {
        MethodRecord& m = KOB1::CurMethod;
        m.Fixed = fixed ? True : False;
        m.Synch = synch ? True : False;
        m.NumColors = 2;
        m.NumPures = 2;
        m.Spillover = pures ? True : False;
        m.DeliveryMethod = 1;
        m.FilterSetting = 2;
        m.PMTVoltage = 820;
        m.ScanSpeed = 480;
        m.ReadTime = 1;
        m.ReadTimePures = 2;
        m.Repetitions = 1;
        m.SynchExSl = 4;
        m.SynchEmSl = 4;
        m.LowerLimit = 360;
        m.UpperLimit = 365;
        m.MonochromatorOffset = 15;
        m.ScanDataInterval = 0.5f;
        m.StartSampleNumber = start;
        m.PrintResults = False;
        m.FileType = 2;
        m.Operator = QStringLiteral("JS");
        m.StudyId = QStringLiteral("S");
        SetColours(m, {{350, 397.5f, 5, 5, 1}, {350, 397.5f, 5, 5, 2}});
        KOB1::PuresPending = pures ? True : False;
        KOB1::BuildingDBs = False;
        KOB1::CurrentSample = start;
    }

    // The main window, the run's files as run.FIX ..., the instrument, and
    // SAMPLING shown.
    SAMPLING& Open()
    {
        StartReady(1, 0);
        KOB1::LineEnd = QStringLiteral("\r");
        QString caption;
        EXPECT_TRUE(CreateDataFiles(Data(QStringLiteral("run.fix")), caption));
        KOB1::CurMethod.DataBaseName = QStringLiteral("run");
        dev = std::make_unique<sim::LS50Simulator>(model, TestOptions(kScale, kRunSafety));
        dev->SetDefaultIntensity(kValue);
        EXPECT_TRUE(dev->LinkAs(folder.Path(), 1));
        EXPECT_TRUE(dev->Start());
        Forms::Get<KOB>().ControlsVisible(false, false);
        Forms::Get<SAMPLING>().ShowModeless();
        Settle();
        return Forms::Get<SAMPLING>();
    }

    static SAMPLING& S() { return Forms::Get<SAMPLING>(); }
    QString Data(const QString& name) const { return Path(QStringLiteral("DATA/") + name); }
    // A run file whole: run.FIX, run.CTL ...
    QByteArray File(const char* extension) const
    {
        return ReadBytes(Data(QStringLiteral("run.") + QLatin1String(extension)));
    }
    // The records of a run file after its header lines.
    QByteArray Records(const char* extension, int headerLines) const
    {
        const QByteArray all = File(extension);
        int at = 0;
        for (int i = 0; i < headerLines && at >= 0; ++i) {
            at = int(all.indexOf('\r', at));
            if (at >= 0)
                ++at;
        }
        return at < 0 ? QByteArray() : all.mid(at);
    }

    // ---- the analyst
    void Init() { S().OK[1]->click(); }
    void Read() { S().OK[1]->click(); }
    void Key(char k)
    {
        int key = k;
        S().AcceptReject_KeyPress(1, key);
    }
    void Press(int index) { S().AcceptReject[size_t(index)]->click(); }
    // Reject in phase "Fixed", answered Retry or Cancel.
    void RejectFixed(int answer)
    {
        sys.ExpectMsgBox(QStringLiteral("KOBRIX QUESTION"),
                         QStringLiteral("Do you wish to abort or reread the sample?  RETRY rereads, CANCEL aborts."),
                         vbRetryCancel | vbQuestion, answer);
        Key('r');
    }

    // The answer buttons shown ("ARCB" letters; "" when the frame is hidden).
    QString Buttons() const
    {
        if (!Visible(S().AR_Frame))
            return QString();
        QString s;
        const char letters[] = " ARCB";
        for (int i = 1; i <= 4; ++i)
            if (Visible(S().AcceptReject[size_t(i)]))
                s += QLatin1Char(letters[i]);
        return s;
    }
    // The first cells of the reading rows (from row 2).
    QStringList RowLabels() const
    {
        QStringList l;
        for (int r = 2; r <= KOB1::GridRow; ++r)
            l << S().GrdData->TextMatrix(r, 0);
        return l;
    }

    std::unique_ptr<sim::LS50Simulator> dev;
    // The instrument Open() brings.
    sim::LS50Simulator::Model model = sim::LS50Simulator::LS50B;
    // How often the trend window was shown.
    int Trends() const { return int(modals.count(QStringLiteral("TREND"))); }

  private:
    LinkTimeouts saved_;
};

}  // namespace kobrix::test
