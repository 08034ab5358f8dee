// The program driven whole for the kill test: the main window started as
// the program starts it, an analyst who answers from a script, and the
// simulators of the instruments on the COMn links of the start-up folder.
//
//   kill_child ROAD FOLDER COUNT
//
// ROAD    cuvette  a new cuvette run: a new method saved as METHODS/run.mth,
//                  the data file DATA/run.FIX, COUNT readings by hand;
//         tray     a new tray run of tubes 5 to COUNT;
//         append   the run of DATA/run.FIX continued ("&Append Data File",
//                  "OK"), by cuvette or by tray as its method says.
// FOLDER  the start-up folder; the new roads write KOBRIX.PRF, DATA,
//         METHODS and the plate file there first.
//
// Each time a reading is known to be stored (a cuvette answer has returned;
// the tray's progress panel has counted the tube) "done N" is appended to
// FOLDER/stored, N counting the readings of this run. The run's end appends
// "end". Any question the script does not know ends the program with code 3
// and the box's text on stderr.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "core/disclaimer.h"
#include "core/forms.h"
#include "core/kob1.h"
#include "core/link_ports.h"
#include "core/main_form.h"
#include "core/platform.h"
#include "method/kob.h"
#include "method/entered_method.h"
#include "method/passing_method.h"
#include "run/sampling.h"
#include "run/trend.h"
#include "sim/autosampler_sim.h"
#include "sim/dilutor_sim.h"
#include "sim/ls50_sim.h"

using namespace kobrix;

namespace {

// Real seconds per device second, as in the window tests: 10 s pass in 0.2 s.
constexpr double kScale = 0.02;
constexpr double kPumpScale = 0.004;

[[noreturn]] void Quit(int code, const QString& why)
{
    std::fprintf(stderr, "kill_child: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(code);
}

// One line appended to FOLDER/stored with one write, so that a kill never
// leaves half of it.
class StoredLog {
  public:
    void Open(const QString& path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd_ < 0)
            Quit(5, path + QStringLiteral(": cannot be opened"));
    }
    void Line(const QByteArray& text)
    {
        const QByteArray line = text + '\n';
        if (::write(fd_, line.constData(), size_t(line.size())) != line.size())
            Quit(5, QStringLiteral("the stored log cannot be written"));
    }

  private:
    int fd_ = -1;
};

StoredLog g_stored;
int g_done = 0;
bool g_watchTray = false;

// The tubes the tray's progress panel says are done ("Completed (7 / 40)").
void WatchTray()
{
    if (!g_watchTray || !Forms::IsLoaded<SAMPLING>())
        return;
    static const QRegularExpression done(QStringLiteral("Completed \\((\\d+) / "));
    const QRegularExpressionMatch m = done.match(Forms::Get<SAMPLING>().TimeInfoLines().value(0));
    if (!m.hasMatch())
        return;
    const int n = m.captured(1).toInt();
    while (g_done < n)
        g_stored.Line("done " + QByteArray::number(++g_done));
}

// The analyst and the computer: a fixed clock (every history line of the
// test then has one known date and time), waits that take no time, and the
// boxes a run asks answered as the script says.
class AnalystPlatform : public Platform {
  public:
    explicit AnalystPlatform(const QString& folder) : folder_(folder) {}

    int MsgBox(const QString& text, int style, const QString& title) override
    {
        if (title == QLatin1String("Database Build?"))
            return vbNo;
        if (title == QLatin1String("KOBRIX") && ButtonsOf(style) == vbOKOnly &&
            text.endsWith(QLatin1String("; the checks use the latest 50.")))
            return vbOK;
        Quit(3, QStringLiteral("unexpected box [") + title + QStringLiteral("] ") + text);
    }
    QString InputBox(const QString& prompt, const QString& title, const QString&) override
    {
        Quit(3, QStringLiteral("unexpected input box [") + title + QStringLiteral("] ") + prompt);
    }
    QString FileDialog(const FileDialogRequest& r) override
    {
        if (r.Action == 2 && r.DefaultExt == QLatin1String("MTH"))
            return folder_ + QStringLiteral("/METHODS/run.mth");
        if (r.Action == 2 && r.DefaultExt == QLatin1String("FIX"))
            return folder_ + QStringLiteral("/DATA/run.FIX");
        if (r.Action == 1 && r.DefaultExt == QLatin1String("FIX;*.SYN"))
            return folder_ + QStringLiteral("/DATA/run.FIX");
        Quit(3, QStringLiteral("unexpected file dialog ") + r.DefaultExt);
    }
    void Beep() override {}
    void SetBusy(bool) override {}
    void DoEvents() override
    {
        QCoreApplication::processEvents();
        WatchTray();
    }
    void PrintLine(const QString&) override {}
    void NewPage() override {}
    void EndDoc() override {}
    ClockStamp Now() override
    {
        return ClockStamp{5 * 3600 + 6 * 60 + 7, QStringLiteral("02-03-2004"), QStringLiteral("05:06:07")};
    }
    double Uptime() override { return uptime_; }
    void Sleep(int ms) override
    {
        if (ms > 0)
            uptime_ += ms / 1000.0;
    }
    int ScreenWidthTwips() override { return 1024 * 15; }
    int ScreenHeightTwips() override { return 768 * 15; }
    [[noreturn]] void EndProgram() override { Quit(4, QStringLiteral("the program ended itself")); }

  private:
    QString folder_;
    double uptime_ = 1000;
};

void Settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// The start-up folder of a new run: the preferences (printer none, the
// autosampler fitted for the tray), DATA, METHODS and the plate file.
void PrepareFolder(const QString& folder, bool tray)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("DATA")) || !dir.mkpath(QStringLiteral("METHODS")))
        Quit(5, folder + QStringLiteral(": DATA and METHODS cannot be made"));
    const QString plate = folder + QStringLiteral("/METHODS/TRAY.TGF");
    QByteArray tgf;
    for (int p = 0; p <= 96; ++p)
        tgf += QByteArray::number(10 + p) + ",20," + QByteArray::number(p) + "\r\n";
    QByteArray prefs = "Fluorimeter?=LS-50B\r\nFlComPort?=1\r\nDilComPort?=2\r\nAutoSampComPort?=3\r\nPrinter?=0\r\n";
    prefs += tray ? "AutoSampler?=-1\r\n" : "AutoSampler?=0\r\n";
    prefs += "BaseDirectoryPath?=" + QFile::encodeName(folder) + "\r\n";
    if (tray)
        prefs += "TrayGeometryFile?=" + QFile::encodeName(plate) + "\r\n";
    if (!WriteFile(plate, tgf) || !WriteFile(folder + QStringLiteral("/KOBRIX.PRF"), prefs))
        Quit(5, folder + QStringLiteral(": the preferences cannot be written"));
}

// The new method on the method screen, as the analyst types it: two colours,
// fixed readings only, no pures, CR line ends; by tray: tubes 5 to `last`,
// the standard (tube 1) every 3 tubes, the blank (tube 2) every 4.
void NewMethod(KOB& kob, bool tray, int last)
{
    kob.mnuNewItem_Click(1);
    MethodRecord& m = KOB1::CurMethod;
    test::FillPassingMethod(m);
    m.Synch = False;
    m.Spillover = False;
    m.NumPures = 2;
    m.PrintResults = False;
    m.FileType = 2;
    m.DeliveryMethod = tray ? 2 : 1;
    if (tray) {
        AutosamplerSettings& a = m.ASSettings;
        a.StartingTube = 5;
        a.EndingTube = Integer(last);
        a.HasStandard = 1;
        a.StandardTube = 1;
        a.StandardFreq = 3;
        a.HasBlank = 1;
        a.BlankTube = 2;
        a.BlankFreq = 4;
        a.AirDryTime = 2;
    }
    test::ShowEnteredMethod(kob);
}

// What the analyst answers to reading i (from 0) of a cuvette run: mostly
// samples, a control and a blank among them.
char CuvetteAnswer(int i)
{
    static const char answers[] = "aacab";
    return answers[i % 5];
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 4)
        Quit(2, QStringLiteral("usage: kill_child cuvette|tray|append FOLDER COUNT"));
    const QString road = QString::fromLocal8Bit(argv[1]);
    const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const int count = QString::fromLocal8Bit(argv[3]).toInt();
    const bool append = road == QLatin1String("append");
    if (!append && road != QLatin1String("cuvette") && road != QLatin1String("tray"))
        Quit(2, QStringLiteral("no road ") + road);

    static AnalystPlatform platform(folder);
    SetPlatform(&platform);
    Forms::SetBaseModalRunner([](Form& w) {
        if (auto* d = qobject_cast<DISCLAIMER*>(&w))
            d->Label1_Click();
        else if (qobject_cast<TREND*>(&w))
            w.Hide();
        else
            Quit(3, QStringLiteral("unexpected window ") + QString::fromLatin1(w.metaObject()->className()));
    });
    if (!append)
        PrepareFolder(folder, road == QLatin1String("tray"));
    if (!QDir::setCurrent(folder))
        Quit(5, folder + QStringLiteral(": cannot be made the current folder"));
    g_stored.Open(folder + QStringLiteral("/stored"));

    // The simulators answer at once: long limits keep a busy machine from
    // passing for a silent instrument (the runs read no scan, whose stream
    // ends with a silence).
    LinkTiming().statusReplyMs = 5000;
    LinkTiming().fieldSilenceMs = 5000;
    sim::SimOptions options;
    options.timeScale = kScale;
    options.safetySeconds = 120;
    sim::LS50Simulator ls50(sim::LS50Simulator::LS50B, options);
    ls50.SetDefaultIntensity(12345.6);
    sim::AutosamplerSimulator arm(options);
    arm.SetSpeeds(3000, 1000, 0.01);
    sim::SimOptions pumpOptions = options;
    pumpOptions.timeScale = kPumpScale;
    sim::DilutorSimulator pump(pumpOptions);
    if (!ls50.LinkAs(folder, 1) || !ls50.Start() || !arm.LinkAs(folder, 3) || !arm.Start() ||
        !pump.LinkAs(folder, 2) || !pump.Start())
        Quit(5, QStringLiteral("the simulators cannot be started"));

    // The program's start: the shell, then the main window.
    MAIN::Instance().ShowModeless();
    KOB& kob = Forms::Get<KOB>();
    kob.ShowModeless();
    QApplication::setActiveWindow(&MAIN::Instance());
    Settle();

    if (append) {
        kob.mnuDataItem_Click(1);
        if (!kob.OKButton->isVisible())
            Quit(6, QStringLiteral("the data file was not taken up for appending"));
        kob.OKButton_Click();
    } else {
        NewMethod(kob, road == QLatin1String("tray"), count);
        kob.Save_Click();
    }
    if (!Forms::IsLoaded<SAMPLING>() || !Forms::Get<SAMPLING>().isVisible())
        Quit(6, QStringLiteral("the run window did not open"));
    SAMPLING& s = Forms::Get<SAMPLING>();
    s.OK[1]->click();  // "&Init"
    Settle();

    if (KOB1::CurMethod.DeliveryMethod == 2) {
        g_watchTray = true;
        s.OK[1]->click();  // "&Read Sample": the whole tray
        WatchTray();
        if (s.StatusLines().value(0) != QLatin1String("Run completed."))
            Quit(7, QStringLiteral("the tray run ended with ") + s.StatusLines().join(QLatin1Char('|')));
    } else {
        for (int i = 0; i < count; ++i) {
            s.OK[1]->click();  // "&Read Sample"
            int key = CuvetteAnswer(i);
            s.AcceptReject_KeyPress(1, key);
            g_stored.Line("done " + QByteArray::number(++g_done));
        }
        s.OK[2]->click();  // "&Quit"
    }
    g_stored.Line("end");
    std::fflush(stderr);
    std::_Exit(0);
}
