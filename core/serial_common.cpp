/*
 * Hands out received bytes and waits for more, on top of the device-specific Pull and
 * WaitForInput. The waits look at the buffer first, then at the port, then at the clock, so bytes
 * that came before a loss or a deadline still count as arrived. A lost line is reported in a
 * message box and closed before the wait gives up.
 */
#include "core/serial_port.h"

#include <algorithm>

#include <QElapsedTimer>

#include "core/platform.h"

// What the port control does the same whatever the device: its buffer
// rules, and the links' waits, which use only its public operations.
namespace kobrix {

void SerialControl::SetInBufferSize(int size)
{
    if (size > 0)
        inBufferSize_ = size;
}

int SerialControl::InBufferCount()
{
    Pull();
    return int(std::min<qsizetype>(buffer_.size(), 0x7FFFFFFF));
}

QByteArray SerialControl::Input()
{
    Pull();
    // With 10 bytes buffered and inputLen_ 4, four are returned and six stay; a length of 0 or of
    // 10 and more takes everything.
    if (inputLen_ <= 0 || inputLen_ >= buffer_.size()) {
        QByteArray all;
        all.swap(buffer_);
        return all;
    }
    QByteArray part = buffer_.left(inputLen_);
    buffer_.remove(0, inputLen_);
    return part;
}

LinkTimeouts& LinkTiming()
{
    static LinkTimeouts timing;
    return timing;
}

int NextWait(const QElapsedTimer& since, qint64 limitMs)
{
    const qint64 left = limitMs - since.elapsed();
    if (left <= 0)
        return 1;
    // One millisecond is added so that a full wait ends past the limit: limit 500, elapsed 480 and
    // pollMs 50 give 21.
    return int(std::min<qint64>(left + 1, LinkTiming().pollMs));
}

void ReportPortError(const SerialControl& port)
{
    Sys().MsgBox(port.LastError(), vbOKOnly + vbExclamation,
                 QStringLiteral("KOBRIX COMMUNICATION ERROR"));
}

namespace {
// False when the port is closed; a lost line is reported first.
bool StillOpen(SerialControl& port)
{
    if (port.PortOpen())
        return true;
    if (port.Lost()) {
        ReportPortError(port);
        // Closing also resets the lost state, so the same loss is not reported again by the next
        // wait.
        port.SetPortOpen(false);
    }
    return false;
}
}  // namespace

bool WaitForAnyInput(SerialControl& port)
{
    // There is no time limit here: only input or a closed port ends the loop.
    while (port.InBufferCount() == 0) {
        if (!StillOpen(port))
            return false;
        port.WaitForInput(LinkTiming().pollMs);
    }
    return true;
}

InputWait WaitForAnyInputWithin(SerialControl& port, const QElapsedTimer& since, qint64 limitMs)
{
    while (port.InBufferCount() == 0) {
        if (!StillOpen(port))
            return InputWait::Lost;
        // The time runs from the caller's timer, so several waits can share one limit.
        const qint64 left = limitMs - since.elapsed();
        if (left <= 0)
            return InputWait::TimedOut;
        port.WaitForInput(int(std::min<qint64>(left, LinkTiming().pollMs)));
    }
    return InputWait::Arrived;
}

}  // namespace kobrix
