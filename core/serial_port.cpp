#include "core/serial_port.h"

#include <poll.h>

#include <algorithm>
#include <optional>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QStringList>
#include <QThread>

#include "core/kob1.h"

namespace kobrix {

namespace {

// The control keeps at most this much received and untaken input; beyond it
// the characters wait in the system (the sender is held back, nothing lost).
constexpr int kMaxBuffered = 1 << 20;

// A write is given this long, plus the time its bytes need at the slowest
// usual rate, before the line counts as lost.
constexpr int kWriteGraceMs = 5000;

struct LineSettings {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

bool ParseSettings(const QString& text, LineSettings& out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return false;
    out.baud = baud;
    const QString parity = parts[1].trimmed().toUpper();
    if (parity == QLatin1String("N"))
        out.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E"))
        out.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O"))
        out.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("M"))
        out.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("S"))
        out.parity = QSerialPort::SpaceParity;
    else
        return false;
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        return false;
    out.dataBits = QSerialPort::DataBits(bits);
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        out.stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5"))
        out.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2"))
        out.stopBits = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

QString HungUpText() { return QStringLiteral("the line was lost (the device hung up)."); }

// A port's lock file, as the serial library names it, may lie in any of the
// usual lock folders.
QStringList LockFilesFor(const QString& device)
{
    static const char* const kFolders[] = {"/var/lock", "/etc/locks",    "/var/spool/locks", "/var/spool/uucp",
                                           "/tmp",      "/var/tmp",      "/var/lock/lockdev", "/run/lock"};
    QString name = device;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QStringList files;
    for (const char* folder : kFolders) {
        const QString lock = QLatin1String(folder) + QStringLiteral("/LCK..") + name;
        files << lock << lock + QStringLiteral(".rmlock");
    }
    return files;
}

// A program killed while it created a port's lock leaves the file empty, and
// an empty lock names no process that could be found gone, so the port
// stays refused for half a minute. No live holder leaves its lock empty for
// a second; such a lock is removed, one made less than a second ago once
// that second is over (a program started again at once after a kill).
// True if one was.
bool RemoveEmptyLocks(const QString& device)
{
    constexpr qint64 kFillMs = 1000;
    const QStringList files = LockFilesFor(device);
    const auto emptyLockAge = [](const QString& file) -> std::optional<qint64> {
        const QFileInfo info(file);
        if (!info.isFile() || info.isSymLink() || info.size() != 0)
            return std::nullopt;
        return info.lastModified().toUTC().msecsTo(QDateTime::currentDateTimeUtc());
    };
    qint64 wait = 0;
    for (const QString& file : files)
        if (const auto age = emptyLockAge(file); age && *age <= kFillMs)
            wait = std::max(wait, kFillMs + 1 - std::max<qint64>(*age, 0));
    if (wait > 0)
        QThread::msleep(unsigned(wait));
    bool removed = false;
    for (const QString& file : files)
        if (const auto age = emptyLockAge(file); age && *age > kFillMs && QFile::remove(file))
            removed = true;
    return removed;
}

bool Apply(QSerialPort& port, const LineSettings& s)
{
    return port.setBaudRate(s.baud) && port.setParity(s.parity) && port.setDataBits(s.dataBits) &&
           port.setStopBits(s.stopBits) && port.setFlowControl(QSerialPort::NoFlowControl);
}

}  // namespace

SerialControl::SerialControl() = default;

SerialControl::~SerialControl()
{
    if (port_)
        port_->close();
}

QString SerialControl::DevicePathFor(Integer port, const QString& folder)
{
    if (port < MinPort || port > MaxPort)
        return QString();
    if (!folder.isEmpty()) {
        QString link = folder;
        if (!link.endsWith(QLatin1Char('/')))
            link += QLatin1Char('/');
        link += QStringLiteral("COM%1").arg(port);
        const QFileInfo info(link);
        if (info.isSymLink() || info.exists())
            return link;
    }
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

QString SerialControl::PortLabel() const
{
    const QString name = QStringLiteral("COM%1").arg(commPort_);
    const QString path = device_.isEmpty() ? DevicePathFor(commPort_, KOB1::AppDir) : device_;
    if (path.isEmpty())
        return name;
    const QFileInfo info(path);
    const QString shown = info.isSymLink() ? info.symLinkTarget() : path;
    return name + QStringLiteral(" (") + shown + QLatin1Char(')');
}

void SerialControl::SetSettings(const QString& settings)
{
    settings_ = settings;
    if (port_ && port_->isOpen()) {
        LineSettings s;
        if (ParseSettings(settings_, s))
            Apply(*port_, s);
    }
}

bool SerialControl::PortOpen() const { return port_ && port_->isOpen(); }

bool SerialControl::SetPortOpen(bool open)
{
    if (!open) {
        if (port_) {
            port_->close();
            port_.reset();
        }
        buffer_.clear();
        lost_ = false;
        return true;
    }
    if (PortOpen())
        return true;
    lost_ = false;
    buffer_.clear();
    lastError_.clear();
    device_ = DevicePathFor(commPort_, KOB1::AppDir);
    if (device_.isEmpty()) {
        lastError_ = QStringLiteral("COM%1: there is no such port; the ports are COM1 to COM4.")
                         .arg(commPort_);
        return false;
    }
    LineSettings s;
    if (!ParseSettings(settings_, s)) {
        lastError_ = PortLabel() + QStringLiteral(": the settings \"") + settings_ +
                     QStringLiteral("\" are not valid.");
        return false;
    }
    if (QFileInfo(device_).isSymLink() && !QFileInfo::exists(device_)) {
        lastError_ = PortLabel() + QStringLiteral(": the device does not exist.");
        return false;
    }
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(device_);
    bool opened = port->open(QIODevice::ReadWrite);
    if (!opened && port->error() == QSerialPort::PermissionError && RemoveEmptyLocks(device_))
        opened = port->open(QIODevice::ReadWrite);
    if (!opened) {
        lastError_ = PortLabel() + QStringLiteral(": the port could not be opened (") +
                     port->errorString() + QStringLiteral(").");
        return false;
    }
    if (!Apply(*port, s)) {
        lastError_ = PortLabel() + QStringLiteral(": the line settings were refused (") +
                     port->errorString() + QStringLiteral(").");
        port->close();
        return false;
    }
    port_ = std::move(port);
    return true;
}

void SerialControl::MarkLost(const QString& why)
{
    lost_ = true;
    lastError_ = PortLabel() + QStringLiteral(": ") + why;
    if (port_) {
        port_->close();
        port_.reset();
    }
}

void SerialControl::Pull()
{
    if (!PortOpen())
        return;
    // What the port object read on its own (it does so whenever window
    // events run while the port is open) is no longer waiting in the system.
    if (port_->bytesAvailable() > 0 && buffer_.size() < kMaxBuffered)
        buffer_ += port_->readAll();
    // A bounded number of rounds: each takes what the system holds at once.
    for (int round = 0; round < 64 && buffer_.size() < kMaxBuffered; ++round) {
        pollfd pfd{int(port_->handle()), POLLIN, 0};
        const int r = ::poll(&pfd, 1, 0);
        if (r <= 0)
            break;
        if (pfd.revents & POLLNVAL) {
            MarkLost(QStringLiteral("the line failed."));
            return;
        }
        const bool hungUp = pfd.revents & (POLLHUP | POLLERR);
        const qint64 before = port_->bytesAvailable();
        port_->waitForReadyRead(0);
        const qint64 got = port_->bytesAvailable();
        if (got > 0)
            buffer_ += port_->readAll();
        if (got <= before && hungUp) {
            MarkLost(HungUpText());
            return;
        }
        if (got == 0)
            break;
    }
}

void SerialControl::SetInBufferCount(int count)
{
    if (count != 0)
        return;
    buffer_.clear();
    if (PortOpen()) {
        port_->clear(QSerialPort::Input);
        port_->readAll();
    }
}

bool SerialControl::HungUp() const
{
    if (!port_)
        return false;
    pollfd pfd{int(port_->handle()), 0, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLHUP);
}

void SerialControl::Output(const QByteArray& bytes)
{
    if (!PortOpen() || bytes.isEmpty())
        return;
    // A write to a line whose far end has gone fails with a resource error
    // and leaves its bytes queued; the error is what tells it, so an old one
    // must not stand for this write.
    port_->clearError();
    const auto refused = [this] {
        return QStringLiteral("the line refused the characters (") + port_->errorString() + QStringLiteral(").");
    };
    if (port_->write(bytes) != bytes.size()) {
        MarkLost(refused());
        return;
    }
    port_->flush();  // straight to the system when it takes them at once
    QElapsedTimer timer;
    timer.start();
    const qint64 bound = kWriteGraceMs + bytes.size() * 1000 / 960;
    while (port_ && port_->bytesToWrite() > 0) {
        const QSerialPort::SerialPortError error = port_->error();
        if (error == QSerialPort::ResourceError || error == QSerialPort::WriteError) {
            MarkLost(HungUp() ? HungUpText() : refused());
            return;
        }
        if (timer.elapsed() > bound) {
            MarkLost(HungUp() ? HungUpText()
                              : QStringLiteral("the characters could not be sent."));
            return;
        }
        port_->waitForBytesWritten(20);
        if (!port_->isOpen()) {
            MarkLost(QStringLiteral("the line failed while sending."));
            return;
        }
    }
}

void SerialControl::WaitForInput(int ms)
{
    if (ms <= 0)
        ms = 1;
    if (!PortOpen() || buffer_.size() >= kMaxBuffered) {
        QThread::msleep(ms);
        return;
    }
    QElapsedTimer timer;
    timer.start();
    pollfd pfd{int(port_->handle()), POLLIN, 0};
    const int r = ::poll(&pfd, 1, ms);
    if (r > 0) {
        const int before = buffer_.size();
        Pull();
        // A descriptor that reports readiness without delivering anything
        // must not turn the wait into a busy loop.
        if (buffer_.size() == before && timer.elapsed() < ms)
            QThread::msleep(ms - timer.elapsed());
    }
}

}  // namespace kobrix
