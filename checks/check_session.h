#pragma once
// What the water-cell and intensity checks share: the panels they write into
// while they work, the session that keeps the busy pointer and the port of
// one check, and the bounded command cycle they send their set-up with.
#include <optional>

#include <QByteArray>
#include <QString>

#include "core/busy_pointer.h"

#include "core/ls50_link.h"
#include "core/serial_port.h"

namespace kobrix {

using KOB1::LS50ReplyRule;

// The window's status panels as a check writes into them. Lines count from
// 1; `clear` empties the panel first.
class CheckPanels {
  public:
    virtual ~CheckPanels() = default;
    virtual void ShowStatus(bool clear, int line, const QString& text) = 0;
    virtual void ClearStatus() = 0;
    // The water-cell check's one-line panel and its progress bar.
    virtual void ShowMessage(bool clear, int line, const QString& text);
    virtual void ShowProgress(bool visible);
    virtual void SetProgress(int percent);
};

// One check's hold on the busy pointer and on its fluorimeter port: whatever
// way the check ends (a return, an abandoned step, the program ending), the
// pointer goes back to the arrow and the port is closed.
class CheckSession {
  public:
    explicit CheckSession(SerialControl& port) : port_(port) {}
    ~CheckSession();
    CheckSession(const CheckSession&) = delete;
    CheckSession& operator=(const CheckSession&) = delete;

    // Opens the port as the fluorimeter link opens it; a port that cannot be
    // opened has been reported when false comes back.
    bool Open();
    void Busy();

  private:
    SerialControl& port_;
    std::optional<BusyPointer> busy_;
};

// The most replies refusing one command (error statuses, replies cut short)
// before a check gives the command up, and the most readings a check asks for
// before it gives up on a good one.
constexpr int kMaxRefusals = 3;
constexpr int kMaxReadings = 5;

// How a command of a check went.
enum class CheckSend {
    Accepted,
    GivenUp,  // refused, silent or lost: told, the check stops
};

// Sends the command until the instrument accepts it, under the rule's wait
// (the water-cell or the intensity-check form, each with the 10 s limit).
// `refusals` counts the refused replies (error statuses, replies cut short)
// across calls; the kMaxRefusals-th gives the command up. A silent wait sends
// the command again: the water-cell check gives up after the second one in a
// row; the intensity check adds it to LS50TimeoutCount and the second one
// ends the program, as for every fluorimeter command. A command given up is
// told in a box that ends with `tail` (a lost line was told by the link).
// `extra` (may be null) takes a character that followed the accepted status
// line in the water-cell form.
CheckSend CheckCommandCycle(SerialControl& port, const QByteArray& command, LS50ReplyRule rule,
                            int& refusals, const QString& tail, QByteArray* extra = nullptr);

// The box of a check given up: OK, exclamation, the title, then the reason
// and the tail ("The water-cell check has been stopped.") two blanks apart.
void TellCheckStopped(const QString& title, const QString& reason, const QString& tail);

}  // namespace kobrix
