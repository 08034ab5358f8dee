// The port control over the fed line (fed_line.h), in place of
// core/serial_port.cpp: the device side only; the buffer rules are the
// control's own (core/serial_common.cpp). device_ holds the device name
// while the port is open.
#include <deque>

#include <QSerialPort>

#include "core/serial_port.h"
#include "fuzz/fed_line.h"

namespace kobrix {

namespace {

std::deque<QByteArray>& Parts()
{
    static std::deque<QByteArray> parts;
    return parts;
}

// Sent by the device, not yet in a control's buffer.
QByteArray& Arrived()
{
    static QByteArray arrived;
    return arrived;
}

// Brings the next part; false when none is left.
bool NextPart()
{
    if (Parts().empty())
        return false;
    Arrived() += Parts().front();
    Parts().pop_front();
    return true;
}

}  // namespace

namespace fuzz {

std::vector<QByteArray> SplitParts(const uint8_t* data, size_t size)
{
    std::vector<QByteArray> parts;
    QByteArray part;
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (data[i] != 0xFE) {
            part += c;
        } else if (i + 1 < size && data[i + 1] == 0xFE) {
            part += c;
            ++i;
        } else {
            parts.push_back(part);
            part.clear();
        }
    }
    parts.push_back(part);
    return parts;
}

void FeedLine(const uint8_t* data, size_t size)
{
    Parts().clear();
    Arrived().clear();
    for (QByteArray& part : SplitParts(data, size))
        Parts().push_back(std::move(part));
    NextPart();
}

}  // namespace fuzz

SerialControl::SerialControl() = default;
SerialControl::~SerialControl() = default;

QString SerialControl::DevicePathFor(Integer port, const QString&)
{
    if (port < MinPort || port > MaxPort)
        return QString();
    return QStringLiteral("fed-line-%1").arg(port);
}

QString SerialControl::PortLabel() const { return QStringLiteral("COM%1 (fed line)").arg(commPort_); }

void SerialControl::SetSettings(const QString& settings) { settings_ = settings; }

bool SerialControl::PortOpen() const { return !device_.isEmpty(); }

bool SerialControl::SetPortOpen(bool open)
{
    buffer_.clear();
    lost_ = false;
    if (!open) {
        device_.clear();
        Arrived().clear();  // what was on its way goes with the line
        return true;
    }
    lastError_.clear();
    device_ = DevicePathFor(commPort_, QString());
    if (device_.isEmpty()) {
        lastError_ = QStringLiteral("COM%1: there is no such port.").arg(commPort_);
        return false;
    }
    return true;
}

void SerialControl::MarkLost(const QString& why)
{
    lost_ = true;
    lastError_ = PortLabel() + QStringLiteral(": ") + why;
    device_.clear();
}

void SerialControl::Pull()
{
    if (!PortOpen())
        return;
    buffer_ += Arrived();
    Arrived().clear();
}

void SerialControl::SetInBufferCount(int count)
{
    if (count != 0)
        return;
    buffer_.clear();
    if (PortOpen())
        Arrived().clear();
}

void SerialControl::Output(const QByteArray& bytes)
{
    if (!PortOpen() || bytes.isEmpty())
        return;
    NextPart();
}

void SerialControl::WaitForInput(int)
{
    if (!PortOpen())
        return;
    if (!NextPart())
        MarkLost(QStringLiteral("the line was lost (the device hung up)."));
}

}  // namespace kobrix
