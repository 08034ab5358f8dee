/*
 * Gives the checks a session that closes their port on leaving scope, and a loop that sends one
 * command until it is accepted or given up. Inside the loop a reply either returns or falls out of
 * the switch, which sends the same command again.
 */
#include "checks/check_session.h"

#include "core/kob1.h"
#include "core/platform.h"

namespace kobrix {

void CheckPanels::ShowMessage(bool, int, const QString&) {}
void CheckPanels::ShowProgress(bool) {}
void CheckPanels::SetProgress(int) {}

CheckSession::~CheckSession()
{
    // Reset by hand, because as a member the pointer would be released only after the port was
    // closed.
    busy_.reset();
    if (port_.PortOpen())
        port_.SetPortOpen(false);
}

bool CheckSession::Open() { return KOB1::OpenLS50Port(port_); }

void CheckSession::Busy()
{
    // A second call keeps the pointer already held; emplace would destroy it and make another.
    if (!busy_)
        busy_.emplace();
}

void TellCheckStopped(const QString& title, const QString& reason, const QString& tail)
{
    Sys().MsgBox(reason + QStringLiteral("  ") + tail, vbOKOnly + vbExclamation, title);
}

CheckSend CheckCommandCycle(SerialControl& port, const QByteArray& command, LS50ReplyRule rule,
                            int& refusals, const QString& tail, QByteArray* extra)
{
    // Starts afresh with each call, while `refusals` belongs to the caller and runs on.
    int silences = 0;
    for (;;) {
        KOB1::SendLS50Command(port, command);
        const KOB1::LS50WaitResult r = KOB1::AwaitLS50Reply(port, rule, LinkTiming().statusReplyMs);
        switch (r.what) {
        case KOB1::LS50Wait::Accepted:
            if (extra)
                *extra = r.extra;
            return CheckSend::Accepted;
        case KOB1::LS50Wait::Lost:
            return CheckSend::GivenUp;
        case KOB1::LS50Wait::Refused:
            if (++refusals >= kMaxRefusals) {
                TellCheckStopped(QStringLiteral("KOBRIX LS50 ERROR"),
                                 QStringLiteral("The fluorimeter keeps refusing \"%1\".")
                                     .arg(QString::fromLatin1(command)),
                                 tail);
                return CheckSend::GivenUp;
            }
            break;
        case KOB1::LS50Wait::Silent:
            if (rule == LS50ReplyRule::WaterCell) {
                if (++silences >= 2) {
                    TellCheckStopped(QStringLiteral("KOBRIX COMMUNICATION ERROR"),
                                     QStringLiteral("The fluorimeter does not answer."), tail);
                    return CheckSend::GivenUp;
                }
            } else {
                // This count is shared and not cleared here, so IntensityCheck zeroes it before
                // its commands; an earlier silence would otherwise count towards the two that halt
                // the program.
                ++KOB1::LS50TimeoutCount;
                if (KOB1::LS50TimeoutCount >= 2)
                    KOB1::CommFailureHalt();
            }
            break;
        }
    }
}

}  // namespace kobrix
