#pragma once
// A tray run as the program runs it, for the tray benchmarks: the main
// window started in a fresh start-up folder, a fixed-reading autosampler
// method written to METHODS, the run's files created in DATA, the run window
// shown, and the fluorimeter (COM1), dilutor (COM2) and arm (COM3) played by
// the simulators. The program's own waits (the flush pause, the air drying,
// the pause after a sample) run on the platform's monotonic clock, which
// goes at the simulators' time scale, so that scaled and real runs are the
// same run.
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include "core/aboutform.h"
#include "core/autosampler_link.h"
#include "core/disclaimer.h"
#include "core/forms.h"
#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/main_form.h"
#include "core/qt_platform.h"
#include "method/colors.h"
#include "method/kob.h"
#include "method/method_file.h"
#include "run/data_files.h"
#include "run/sampling.h"
#include "sim/autosampler_sim.h"
#include "sim/dilutor_sim.h"
#include "sim/ls50_sim.h"

namespace kobrix::bench {

// The program's platform without a person: boxes go to the terminal (a
// question is answered No, anything else OK), nothing is printed, and the
// monotonic clock and its waits go at `scale` real seconds a second.
class TrayPlatform : public QtPlatform {
  public:
    explicit TrayPlatform(double scale) : scale_(scale > 0 ? scale : 1) {}
    int MsgBox(const QString& text, int style, const QString& title) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
        ++boxes;
        return ButtonsOf(style) == vbYesNo || ButtonsOf(style) == vbYesNoCancel ? vbNo : vbOK;
    }
    QString InputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString FileDialog(const FileDialogRequest&) override { return {}; }
    void PrintLine(const QString&) override {}
    void NewPage() override {}
    void EndDoc() override {}
    double Uptime() override { return Platform::Uptime() / scale_; }
    void Sleep(int ms) override
    {
        if (ms > 0)
            QThread::usleep((unsigned long)std::ceil(ms * 1000.0 * scale_));
    }
    [[noreturn]] void EndProgram() override
    {
        std::fprintf(stderr, "program ended\n");
        std::_Exit(2);
    }

    int boxes = 0;

  private:
    double scale_;
};

struct TrayRigOptions {
    double scale = 1.0;      // real seconds per device second, simulators and the program's waits
    bool pace = true;        // every line at 9600 baud
    bool processes = false;  // simulators in child processes (this process holds only the program)
    Integer first = 5;       // sample tubes
    Integer last = 24;
    Integer standardFreq = 10;
    Integer blankFreq = 10;
    Integer airDrySeconds = 2;
    Integer flushUl = 2000;
    Single readTime = 1;  // seconds per colour
};

// A tray of 500 positions, 25 across and 20 deep, the rinse station at its
// corner: position p at X 10 + 11.5 mm column, Y 10 + 8.5 mm row.
inline void SetTrayGeometry()
{
    KOB1::TrayGeometry[0] = {4, 4, 0};
    for (int p = 1; p <= MaxTrayPos; ++p)
        KOB1::TrayGeometry[size_t(p)] = {float(10 + (p - 1) % 25 * 11.5), float(10 + (p - 1) / 25 * 8.5),
                                         Integer(p)};
}

class TrayRig {
  public:
    explicit TrayRig(const TrayRigOptions& o) : o_(o) {}
    ~TrayRig()
    {
        CloseWindows();
        fl.reset();
        arm.reset();
        pump.reset();
    }

    // The windows and the lines closed; while the application still exists.
    void CloseWindows()
    {
        if (!opened_)
            return;
        opened_ = false;
        ASPorts().Comm1.SetPortOpen(false);
        ASPorts().cavrocom.SetPortOpen(false);
        Forms::DestroyAll();
        KOB1::ResetState();
        QDir::setCurrent(QDir::tempPath());
    }

    // The simulators, started before anything else runs (in processes of
    // their own they are forked from a process without other threads yet).
    bool StartDevices()
    {
        if (!dir_.isValid())
            return Fail("no temporary folder");
        sim::SimOptions so;
        so.timeScale = o_.scale;
        so.pace = o_.pace;
        fl = std::make_unique<sim::LS50Simulator>(sim::LS50Simulator::LS50B, so);
        fl->SetDefaultIntensity(12345.6);
        arm = std::make_unique<sim::AutosamplerSimulator>(so);  // its own travel speeds
        pump = std::make_unique<sim::DilutorSimulator>(so);
        if (!fl->LinkAs(dir_.path(), 1) || !pump->LinkAs(dir_.path(), 2) || !arm->LinkAs(dir_.path(), 3))
            return Fail("simulator links");
        const bool started = o_.processes ? fl->StartProcess() && pump->StartProcess() && arm->StartProcess()
                                          : fl->Start() && pump->Start() && arm->Start();
        return started || Fail("simulators did not start");
    }

    // The main window, the method, the files and the run window, the arm
    // connected and the fluorimeter initialised: ready for "&Read Sample".
    bool Open()
    {
        const QString root = dir_.path();
        if (!QDir::setCurrent(root) || !QDir(root).mkdir(QStringLiteral("DATA")) ||
            !QDir(root).mkdir(QStringLiteral("METHODS")))
            return Fail("start-up folder");
        QFile prefs(root + QStringLiteral("/KOBRIX.PRF"));
        if (!prefs.open(QIODevice::WriteOnly))
            return Fail("KOBRIX.PRF");
        prefs.write("Fluorimeter?=LS-50B\r\nFlComPort?=1\r\nDilComPort?=2\r\nAutoSampComPort?=3\r\n"
                    "Printer?=0\r\nAutoSampler?=0\r\nBaseDirectoryPath?=" +
                    root.toUtf8() + "\r\n");
        prefs.close();

        KOB1::ResetState();
        opened_ = true;
        Forms::SetBaseModalRunner([](Form& w) {
            std::fprintf(stderr, "window %s\n", w.metaObject()->className());
            if (auto* d = qobject_cast<DISCLAIMER*>(&w))
                d->Label1_Click();
            else if (auto* a = qobject_cast<ABOUTFORM*>(&w))
                a->Label1_Click();
            else if (auto* c = qobject_cast<COLORS*>(&w))
                c->Cancel_Click();
            else
                w.Hide();
        });
        Forms::Get<KOB>().ShowModeless();
        QApplication::setActiveWindow(&MAIN::Instance());
        Settle();

        SetMethod();
        if (!WriteMethodFile(KOB1::CurMethod.MethodFileName))
            return Fail("method file");
        KOB1::LineEnd = QStringLiteral("\r");
        QString caption;
        if (!CreateDataFiles(DataPath(QStringLiteral("run.fix")), caption))
            return Fail("data files");
        KOB1::CurMethod.DataBaseName = QStringLiteral("run");

        Forms::Get<KOB>().ControlsVisible(false, false);
        SAMPLING& s = Forms::Get<SAMPLING>();
        s.ShowModeless();  // opens the dilutor and initialises pump and valve
        Settle();
        KOB1::ConnectAutosampler();
        if (!ASPorts().Comm1.PortOpen() || !ASPorts().cavrocom.PortOpen())
            return Fail("autosampler or dilutor port");
        s.OK[1]->click();  // "&Init"
        Settle();
        return true;
    }

    // "&Read Sample": the whole tray in one call.
    void Run() { Forms::Get<SAMPLING>().OK[1]->click(); }

    QStringList StatusLines() { return Forms::Get<SAMPLING>().StatusLines(); }
    QString DataPath(const QString& name) const { return dir_.path() + QStringLiteral("/DATA/") + name; }
    QString Error() const { return error_; }

    std::unique_ptr<sim::LS50Simulator> fl;
    std::unique_ptr<sim::AutosamplerSimulator> arm;
    std::unique_ptr<sim::DilutorSimulator> pump;

  private:
    static void Settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool Fail(const char* what)
    {
        error_ = QString::fromLatin1(what);
        return false;
    }

    // Two colours at the same wavelengths, fixed readings; the standard in
    // tube 1 and the blank in tube 2, samples thrown away.
    void SetMethod()
    {
        MethodRecord& m = KOB1::CurMethod;
        m.MethodFileName = dir_.path() + QStringLiteral("/METHODS/TRAY.MTH");
        m.Fixed = True;
        m.Synch = False;
        m.NumColors = 2;
        m.NumPures = 2;
        m.Spillover = False;
        m.DeliveryMethod = 2;
        m.FilterSetting = 2;
        m.PMTVoltage = 820;
        m.ScanSpeed = 480;
        m.ReadTime = o_.readTime;
        m.ReadTimePures = o_.readTime;
        m.Repetitions = 1;
        m.StartSampleNumber = 1;
        m.PrintResults = False;
        m.FileType = 2;
        m.Operator = QStringLiteral("JS");
        m.StudyId = QStringLiteral("Tray");
        for (size_t c = 1; c <= 2; ++c) {
            m.Colors.ExWl[c] = 350;
            m.Colors.EmWl[c] = 397.5f;
            m.Colors.ExSl[c] = 5;
            m.Colors.EmSl[c] = 5;
            m.Colors.ColorIdx[c] = Integer(c);
        }
        KOB1::PuresPending = False;
        KOB1::BuildingDBs = False;
        KOB1::CurrentSample = 1;

        m.ASSettings.TrayMaxPos = MaxTrayPos;
        SetAutosamplerDefaults();
        AutosamplerSettings& a = m.ASSettings;
        a.StartingTube = o_.first;
        a.EndingTube = o_.last;
        a.HasStandard = True;
        a.StandardTube = 1;
        a.StandardFreq = o_.standardFreq;
        a.HasBlank = True;
        a.BlankTube = 2;
        a.BlankFreq = o_.blankFreq;
        a.AirDryTime = o_.airDrySeconds;
        a.FlushTime = o_.flushUl;
        SetTrayGeometry();
    }

    TrayRigOptions o_;
    bool opened_ = false;
    QTemporaryDir dir_;
    QString error_;
};

// The lines of a data file that begin with `letter` and a digit (the
// records), under either line end.
inline QList<QByteArray> RecordLines(const QString& path, char letter)
{
    QFile f(path);
    QList<QByteArray> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\r')) {
        const QByteArray l = line.startsWith('\n') ? line.mid(1) : line;
        if (l.size() > 1 && l[0] == letter && l[1] >= '0' && l[1] <= '9')
            out << l;
    }
    return out;
}

// The resident size of this process (kB) and the heap in use (kB).
inline long ResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
inline long HeapKb() { return long(mallinfo2().uordblks / 1024); }

}  // namespace kobrix::bench
