// The serial-port control over a bare pseudo-terminal: what the links rely
// on (bytes unchanged, the input length, discarding, the port names, errors
// on opening, a line that hangs up).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include "core/kob1.h"
#include "core/serial_port.h"
#include "support/files.h"
#include "support/scripted_platform.h"
#include "support/wait.h"

namespace kobrix::test {
namespace {

// The device end of a raw pseudo-terminal, linked as COM1 in the start-up folder.
class Line {
  public:
    explicit Line(const QString& folder)
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        path_ = QString::fromLocal8Bit(ptsname(master_));
        termios t{};
        const int slave = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        ::close(slave);
        QFile::link(path_, folder + QStringLiteral("COM1"));
    }
    ~Line() { Hangup(); }
    bool Ok() const { return master_ >= 0 && !path_.isEmpty(); }
    QString Path() const { return path_; }
    void Write(const QByteArray& bytes) const
    {
        ASSERT_EQ(::write(master_, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    QByteArray Read(int count) const
    {
        QByteArray got;
        WaitUntil([&] {
            char buf[512];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0)
                got.append(buf, int(n));
            return got.size() >= count;
        });
        return got;
    }
    void Hangup()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

  private:
    int master_ = -1;
    QString path_;
};

class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        KOB1::ResetState();
        KOB1::AppDir = folder.Dir();
        line = std::make_unique<Line>(folder.Dir());
        ASSERT_TRUE(line->Ok());
    }
    void TearDown() override { KOB1::ResetState(); }
    void Open()
    {
        port.SetCommPort(1);
        port.SetSettings(QStringLiteral("9600,N,8,1"));
        ASSERT_TRUE(port.SetPortOpen(true)) << port.LastError().toStdString();
    }
    // Waits (at most 2 s) until `count` characters are waiting.
    void Expect(int count)
    {
        WaitUntil([&] {
            port.WaitForInput(5);
            return port.InBufferCount() >= count;
        });
        ASSERT_EQ(port.InBufferCount(), count);
    }

    TempFolder folder;
    ScriptedPlatform sys;
    std::unique_ptr<Line> line;
    SerialControl port;
};

TEST_F(SerialPortTest, EveryByteValuePassesUnchangedBothWays)
{
    Open();
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    line->Write(all);
    Expect(256);
    EXPECT_EQ(port.Input(), all);  // InputLen 0: everything
    port.Output(all);
    EXPECT_EQ(line->Read(256), all);
}

TEST_F(SerialPortTest, InputTakesInputLenCharacters)
{
    Open();
    port.SetInputLen(1);
    EXPECT_EQ(port.Input(), QByteArray());  // nothing there yet
    line->Write("AB\r\n");
    Expect(4);
    EXPECT_EQ(port.Input(), QByteArray("A"));
    EXPECT_EQ(port.InBufferCount(), 3);
    port.SetInputLen(6);
    EXPECT_EQ(port.Input(), QByteArray("B\r\n"));
    EXPECT_EQ(port.InBufferCount(), 0);
}

TEST_F(SerialPortTest, DiscardingDropsWhatTheSystemStillHolds)
{
    Open();
    line->Write("old reply");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // in the system, not yet taken
    port.SetInBufferCount(0);
    EXPECT_EQ(port.InBufferCount(), 0);
    line->Write("new");
    Expect(3);
    EXPECT_EQ(port.Input(), QByteArray("new"));
}

// Pending window events run while a port is open (the long sequences let
// them run between their steps); characters that arrive meanwhile must still
// be counted and read, or a wait for them would never end.
TEST_F(SerialPortTest, CharactersThatArriveWhileEventsRunAreCounted)
{
    // A second opening of the device tells how many characters the system
    // still holds for it (opened before the port, which then takes the
    // device for itself).
    struct Watch {
        int fd;
        ~Watch()
        {
            if (fd >= 0)
                ::close(fd);
        }
        int Held() const
        {
            int n = 0;
            return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
        }
    } watch{::open(line->Path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)};
    ASSERT_GE(watch.fd, 0);
    Open();
    port.SetInputLen(1);
    line->Write("0000\r\n");
    // The characters reach the system; then events run until the port's
    // notifier has taken every one of them.
    WaitUntil([&] { return watch.Held() >= 6; });
    ASSERT_EQ(watch.Held(), 6);
    (void)QTest::qWaitFor([&] { return watch.Held() == 0; }, kFailWaitMs);
    ASSERT_EQ(watch.Held(), 0);
    EXPECT_EQ(port.InBufferCount(), 6);
    EXPECT_EQ(port.Input(), QByteArray("0"));
    port.SetInputLen(0);
    EXPECT_EQ(port.Input(), QByteArray("000\r\n"));
}

TEST_F(SerialPortTest, PortNumbersStandForDevices)
{
    const QString dir = folder.Dir();
    EXPECT_EQ(SerialControl::DevicePathFor(1, dir), dir + QStringLiteral("COM1"));
    EXPECT_EQ(SerialControl::DevicePathFor(3, dir), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(SerialControl::DevicePathFor(4, QString()), QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(SerialControl::DevicePathFor(0, dir), QString());
    EXPECT_EQ(SerialControl::DevicePathFor(5, dir), QString());
    port.SetCommPort(3);
    EXPECT_EQ(port.PortLabel(), QStringLiteral("COM3 (/dev/ttyS2)"));
    port.SetCommPort(1);
    EXPECT_EQ(port.PortLabel(), QStringLiteral("COM1 (") + line->Path() + QLatin1Char(')'));
}

struct OpenErrorCase {
    const char* name;
    Integer port;
    const char* settings;
    bool dangling;
    const char* text;
};

class SerialOpenErrorTest : public SerialPortTest, public ::testing::WithParamInterface<OpenErrorCase> {};

TEST_P(SerialOpenErrorTest, OpeningFailsWithAClearText)
{
    const OpenErrorCase c = GetParam();
    if (c.dangling) {
        ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/tty"), folder.File(QStringLiteral("COM2"))));
    }
    port.SetCommPort(c.port);
    port.SetSettings(QString::fromLatin1(c.settings));
    EXPECT_FALSE(port.SetPortOpen(true));
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(port.LastError(), QString::fromLatin1(c.text));
    sys.ExpectMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), QString::fromLatin1(c.text),
                     vbOKOnly + vbExclamation, vbOK);
    ReportPortError(port);
    // Reading and writing a closed port do nothing.
    port.Output("x");
    EXPECT_EQ(port.InBufferCount(), 0);
    EXPECT_EQ(port.Input(), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, SerialOpenErrorTest,
    ::testing::Values(
        OpenErrorCase{"PortFive", 5, "9600,N,8,1", false,
                      "COM5: there is no such port; the ports are COM1 to COM4."},
        OpenErrorCase{"PortNegative", -1, "9600,N,8,1", false,
                      "COM-1: there is no such port; the ports are COM1 to COM4."},
        OpenErrorCase{"MissingDevice", 2, "9600,N,8,1", true,
                      "COM2 (/nonexistent/tty): the device does not exist."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialPortTest, BadSettingsAreNamed)
{
    port.SetCommPort(1);
    port.SetSettings(QStringLiteral("9600,X,8,1"));
    EXPECT_FALSE(port.SetPortOpen(true));
    EXPECT_EQ(port.LastError(), QStringLiteral("COM1 (") + line->Path() +
                                    QStringLiteral("): the settings \"9600,X,8,1\" are not valid."));
}

TEST_F(SerialPortTest, AHungUpLineIsLostAndTheWaitEnds)
{
    Open();
    line->Write("last");
    Expect(4);
    line->Hangup();
    sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX COMMUNICATION ERROR"), vbOK);
    EXPECT_TRUE(WaitForAnyInput(port));  // what came before the hang-up is still read
    EXPECT_EQ(port.Input(), QByteArray("last"));
    EXPECT_FALSE(WaitForAnyInput(port));
    EXPECT_FALSE(port.PortOpen());
    ASSERT_EQ(sys.history.size(), 1u);
    EXPECT_EQ(sys.history[0].text, QStringLiteral("COM1 (") + line->Path() +
                                       QStringLiteral("): the line was lost (the device hung up)."));
    EXPECT_FALSE(WaitForAnyInput(port));  // closed now: no second box
}

// A write that meets a line already hung up names the hang-up at once
// (the system refuses the bytes; they never drain).
TEST_F(SerialPortTest, AWriteToAHungUpLineNamesTheHangUp)
{
    Open();
    line->Hangup();
    port.Output("IS15P150R\r");
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(port.LastError().toStdString(),
              "COM1 (" + line->Path().toStdString() + "): the line was lost (the device hung up).");
}

// A program killed while it locked the port leaves an empty lock file. One
// that does not get a second old (stamped ahead of the clock) still refuses
// the port, as one being made would; one older than a second, or one that
// becomes so while the port is opened (the program started again at once),
// no longer keeps the port from opening.
TEST_F(SerialPortTest, AnEmptyLockLeftByAKilledProgramDoesNotHoldThePort)
{
    QString name = folder.Dir() + QStringLiteral("COM1");
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QStringList made;
    for (const char* dir : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp",
                            "/var/lock/lockdev", "/run/lock"}) {
        const QString lock = QLatin1String(dir) + QStringLiteral("/LCK..") + name;
        QFile f(lock);
        if (f.open(QIODevice::WriteOnly))
            made << lock;
    }
    if (made.isEmpty())
        GTEST_SKIP() << "no lock folder can be written here";
    const auto make = [&made] {
        for (const QString& lock : made) {
            QFile f(lock);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    };
    const auto stamp = [&made](int seconds) {
        const timespec when[2] = {{time(nullptr) + seconds, 0}, {time(nullptr) + seconds, 0}};
        for (const QString& lock : made)
            utimensat(AT_FDCWD, QFile::encodeName(lock).constData(), when, 0);
    };
    stamp(10);
    port.SetCommPort(1);
    port.SetSettings(QStringLiteral("9600,N,8,1"));
    EXPECT_FALSE(port.SetPortOpen(true));
    EXPECT_TRUE(port.LastError().contains(QLatin1String("could not be opened"))) << port.LastError().toStdString();
    stamp(-5);
    EXPECT_TRUE(port.SetPortOpen(true)) << port.LastError().toStdString();
    port.SetPortOpen(false);
    make();  // just now
    EXPECT_TRUE(port.SetPortOpen(true)) << port.LastError().toStdString();
    port.SetPortOpen(false);
    for (const QString& lock : made)
        QFile::remove(lock);
}

TEST_F(SerialPortTest, ReopeningAfterCloseStartsEmpty)
{
    Open();
    line->Write("xyz");
    Expect(3);
    port.SetPortOpen(false);
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(port.InBufferCount(), 0);
    Open();
    EXPECT_TRUE(port.PortOpen());
    EXPECT_TRUE(port.SetPortOpen(true));  // already open
}

}  // namespace
}  // namespace kobrix::test
