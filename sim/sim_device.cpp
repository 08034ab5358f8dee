/*
 * Plays an instrument on the master side of a pseudo-terminal whose slave side serves as the
 * serial port. One loop, in a thread or a forked child, reads bytes, passes them to OnByte at
 * their arrival times, runs due timers and writes queued output, then sleeps until the next of
 * these is due. Handlers answer through Transmit and After, which reckon from the time of the
 * event being handled. The loop holds the mutex except while it polls, so other threads get at the
 * queues and the transcript in that gap.
 */
#include "sim/sim_device.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kobrix::sim {

namespace {

// A byte takes ten bit times at 9600 baud, hence 960 bytes a second; the integer division gives
// 1041666 ns.
constexpr auto kByteTime = std::chrono::nanoseconds(1000000000LL / 960);

void SetFlags(int fd)
{
    // F_SETFL and F_SETFD replace the whole set of flags, so the old ones are read and kept.
    // Without O_NONBLOCK the loop would hang with the lock held when it drains an empty wake pipe
    // or writes to a full terminal.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// Closes every descriptor above 2 but those kept.
void CloseOtherFds(std::initializer_list<int> keep)
{
    // The numbers are gathered first and closed afterwards, because closing them during readdir
    // would change the directory being read. The entries "." and ".." become 0 in atoi and drop
    // out with the standard streams.
    std::vector<int> open;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) {
            const int fd = std::atoi(e->d_name);
            if (fd > 2 && fd != dirfd(d))
                open.push_back(fd);
        }
        closedir(d);
    }
    for (int fd : open)
        if (std::find(keep.begin(), keep.end(), fd) == keep.end())
            ::close(fd);
}

}  // namespace

QString Printable(const QByteArray& bytes)
{
    QString out;
    for (char ch : bytes) {
        // Where char is signed, byte 0xE9 would be negative; as unsigned it is 233 and comes out
        // as <e9>.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r')
            out += QStringLiteral("<CR>");
        else if (c == '\n')
            out += QStringLiteral("<LF>");
        else if (c == 127)
            out += QStringLiteral("<DEL>");
        else if (c >= 32 && c < 127)
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("<%1>").arg(c, 2, 16, QLatin1Char('0'));
    }
    return out;
}

QList<QByteArray> LinesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    QByteArray line;
    // Each CR closes a line, even an empty one: AB, CR, CR, C gives "AB" and "". An LF stays in
    // its line as an ordinary byte.
    for (char c : bytes) {
        if (c == '\r') {
            lines.append(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

SimDevice::SimDevice(const SimOptions& options) : options_(options)
{
    if (options_.timeScale < 0)
        options_.timeScale = 0;
    // Raw mode turns off echo, line editing and CR/LF translation, so that bytes pass through the
    // terminal unchanged.
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    char name[256] = {0};
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        error_ = QStringLiteral("openpty: ") + QString::fromLocal8Bit(std::strerror(errno));
        master_ = slave_ = -1;
        return;
    }
    tcsetattr(slave_, TCSANOW, &raw);
    SetFlags(master_);
    SetFlags(slave_);
    slavePath_ = QString::fromLocal8Bit(name);
    if (pipe(wake_) != 0) {
        error_ = QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        // With wake_ at -1 both start methods refuse to run, since the loop could not be roused
        // from its sleep.
        wake_[0] = wake_[1] = -1;
        return;
    }
    SetFlags(wake_[0]);
    SetFlags(wake_[1]);
    start_ = Clock::now();
}

SimDevice::~SimDevice()
{
    Stop();
    CloseFds();
    for (const QString& link : links_)
        QFile::remove(link);
}

void SimDevice::CloseFds()
{
    // The -1 marks a descriptor as closed, so a second call does not close a number that has since
    // been given to something else.
    for (int* fd : {&master_, &slave_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

QString SimDevice::Error() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return error_;
}

bool SimDevice::LinkAs(const QString& folder, int port)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QStringLiteral("COM%1").arg(port);
    // exists() follows a link and is false when the target has gone, as with a link left by an
    // ended run, so isSymLink is asked too. QFile::link would fail on a name already taken.
    const QFileInfo old(path);
    if (old.isSymLink() || old.exists())
        QFile::remove(path);
    if (slavePath_.isEmpty() || !QFile::link(slavePath_, path)) {
        std::lock_guard<std::mutex> lock(mu_);
        error_ = QStringLiteral("cannot link ") + path + QStringLiteral(" to ") + slavePath_;
        return false;
    }
    links_ << path;
    return true;
}

bool SimDevice::Start()
{
    std::lock_guard<std::mutex> lock(mu_);
    // Loop sets master_ to -1 when it hangs up, so a device runs once. This also keeps thread_
    // from being assigned over a thread not yet joined, which would end the process.
    if (master_ < 0 || wake_[0] < 0 || running_)
        return false;
    running_ = true;
    stop_ = false;
    start_ = Clock::now();
    thread_ = std::thread([this] { Loop(); });
    return true;
}

bool SimDevice::StartProcess()
{
    {
        // The lock is let go before fork, because the child copies the mutex as it stands and Loop
        // must be able to take it there.
        std::lock_guard<std::mutex> lock(mu_);
        if (master_ < 0 || wake_[0] < 0 || running_)
            return false;
        start_ = Clock::now();
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The kernel sends SIGTERM when the thread that forked this child ends. The getppid check
        // covers a parent that went before the request was made, for which no signal would come.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(0);
        // Only this device's descriptors stay open here, so that the line of
        // another simulator hangs up when that one ends.
        CloseOtherFds({master_, slave_, wake_[0], wake_[1]});
        Loop();
        // _exit skips the destructors and exit handlers copied from the parent, so the child does
        // not remove the links or flush the parent's buffered output a second time.
        _exit(0);
    }
    // The child holds the device now; this side keeps only the path.
    ::close(master_);
    ::close(slave_);
    // Had the parent kept its copy of the master open, the line would not be lost when the child
    // ends.
    master_ = slave_ = -1;
    child_ = pid;
    running_ = true;
    return true;
}

void SimDevice::Stop()
{
    if (child_ > 0) {
        kill(child_, SIGTERM);
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
        running_ = false;
        return;
    }
    {
        // stop_ is set before Wake, so the roused loop finds it at the top of its next pass. The
        // lock must be free again before the join, as the loop needs it to finish.
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    Wake();
    if (thread_.joinable())
        thread_.join();
}

bool SimDevice::Running() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return running_;
}

void SimDevice::Wake()
{
    if (wake_[1] >= 0) {
        // The byte stays in the pipe until it is read, so a wake-up sent just before the loop goes
        // to sleep still counts. If the pipe is full the write fails, but then wake-ups are
        // already waiting.
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }
}

Clock::duration SimDevice::Real(double deviceSeconds) const
{
    // At a scale of 0.1, 5 device seconds last 0.5 real seconds.
    if (deviceSeconds <= 0 || options_.timeScale <= 0)
        return Clock::duration::zero();
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(deviceSeconds * options_.timeScale));
}

double SimDevice::DeviceNow() const
{
    const double real = std::chrono::duration<double>(Clock::now() - start_).count();
    // The inverse of Real: at a scale of 0.1, 2 real seconds are 20 device seconds. A scale of 0
    // has no inverse, so real seconds are given.
    return options_.timeScale > 0 ? real / options_.timeScale : real;
}

void SimDevice::MarkBusy(Clock::time_point from, Clock::time_point to, bool wire)
{
    if (to <= from)
        return;
    (wire ? wire_ : work_) += to - from;
    // Only the latest spell is tried for joining; one that starts before it or after a gap gets
    // its own entry, and Busy sorts out the overlaps. The sums above count an overlap in full.
    if (!busy_.empty() && from >= busy_.back().first && from <= busy_.back().second) {
        busy_.back().second = std::max(busy_.back().second, to);
        return;
    }
    busy_.emplace_back(from, to);
}

void SimDevice::Working(double deviceSeconds)
{
    // This is bookkeeping alone: it holds back neither output nor timers.
    const auto from = std::this_thread::get_id() == loopThread_ ? eventTime_ : Clock::now();
    MarkBusy(from, from + Real(deviceSeconds), false);
}

SimDevice::BusyReport SimDevice::Busy() const
{
    std::lock_guard<std::mutex> lock(mu_);
    auto spells = busy_;
    std::sort(spells.begin(), spells.end());
    Clock::duration total{};
    Clock::time_point end{};
    // `end` is the latest end so far, and only the part of a spell beyond it counts. Spells 0-3,
    // 2-5 and 7-8 add 3, 2 and 1, thus 6, though their lengths sum to 7.
    for (const auto& [from, to] : spells) {
        const auto start = std::max(from, end);
        if (to > start)
            total += to - start;
        end = std::max(end, to);
    }
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    return BusyReport{seconds(work_), seconds(wire_), seconds(total)};
}

void SimDevice::Transmit(const QByteArray& bytes, double pauseSeconds)
{
    // In the device loop the answer starts from the moment the event that
    // caused it took place on the wire, not from when the loop got round to
    // it, so that wake-up delays do not add up from one reply to the next.
    const bool inLoop = std::this_thread::get_id() == loopThread_;
    const auto now = inLoop ? eventTime_ : Clock::now();
    Chunk chunk;
    chunk.bytes = bytes;
    // Output starts after what is already queued. At time 0, a real pause of 0.5 s and 96 paced
    // bytes give readyAt 0.5 and tailEnd_ about 0.6, where a second reply without a pause would
    // begin.
    chunk.readyAt = std::max(now, tailEnd_) + Real(pauseSeconds);
    MarkBusy(std::max(now, tailEnd_), chunk.readyAt, false);
    tailEnd_ = chunk.readyAt;
    if (options_.pace)
        tailEnd_ += kByteTime * bytes.size();
    // A chunk without bytes still carries its pause; the loop drops it once it is due.
    if (!bytes.isEmpty() || pauseSeconds > 0)
        outbound_.push_back(std::move(chunk));
    // Within the loop no wake-up is needed, since the sleep is worked out after the handlers have
    // run.
    if (!inLoop)
        Wake();
}

void SimDevice::After(double deviceSeconds, std::function<void()> fn)
{
    const bool inLoop = std::this_thread::get_id() == loopThread_;
    // Timers set for the same moment run in the order they were added, as a multimap keeps equal
    // keys in that order.
    timers_.emplace((inLoop ? eventTime_ : Clock::now()) + Real(deviceSeconds), std::move(fn));
    if (std::this_thread::get_id() != loopThread_)
        Wake();
}

void SimDevice::Violation(const QString& what) { violations_ << what; }

void SimDevice::SendRaw(const QByteArray& bytes, double pauseSeconds)
{
    // The mutex is not recursive, so OnByte and timer functions, which run with it held, must call
    // Transmit instead.
    std::lock_guard<std::mutex> lock(mu_);
    Transmit(bytes, pauseSeconds);
}

void SimDevice::Record(TranscriptEntry::Direction direction, const QByteArray& bytes,
                       Clock::time_point at)
{
    if (bytes.isEmpty())
        return;
    const double when = std::chrono::duration<double>(at - start_).count();
    // The 2 ms count from the entry's first byte, as `at` does not move on. Of paced bytes 1.04 ms
    // apart the second joins, but the third, at 2.08 ms, opens a new entry.
    if (!transcript_.empty() && transcript_.back().direction == direction &&
        when - transcript_.back().at < 0.002) {
        transcript_.back().bytes += bytes;
        return;
    }
    transcript_.push_back(TranscriptEntry{direction, when, bytes});
}

std::vector<TranscriptEntry> SimDevice::Transcript() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return transcript_;
}

QByteArray SimDevice::Bytes(TranscriptEntry::Direction direction) const
{
    std::lock_guard<std::mutex> lock(mu_);
    QByteArray all;
    for (const TranscriptEntry& e : transcript_)
        if (e.direction == direction)
            all += e.bytes;
    return all;
}

void SimDevice::HangUpAfterReceiving(int bytes)
{
    {
        std::lock_guard<std::mutex> lock(mu_);
        // A count of 0 hangs up on the next pass, and a negative one switches the hang-up off.
        hangUpAfter_ = bytes;
    }
    Wake();
}

// No lock here, since Bytes takes it.
QByteArray SimDevice::Received() const { return Bytes(TranscriptEntry::Received); }

QByteArray SimDevice::Sent() const { return Bytes(TranscriptEntry::Sent); }

QStringList SimDevice::Violations() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return violations_;
}

void SimDevice::ClearTranscript()
{
    std::lock_guard<std::mutex> lock(mu_);
    transcript_.clear();
    violations_.clear();
}

QString SimDevice::TranscriptText() const
{
    std::lock_guard<std::mutex> lock(mu_);
    QString out;
    for (const TranscriptEntry& e : transcript_) {
        // The bytes are filled in last, so a percent sign in them is not taken for a placeholder.
        out += QStringLiteral("%1 %2 %3\n")
                   .arg(e.at, 9, 'f', 4)
                   .arg(e.direction == TranscriptEntry::Received ? QStringLiteral("<-")
                                                                 : QStringLiteral("->"))
                   .arg(Printable(e.bytes));
    }
    return out;
}

void SimDevice::Loop()
{
    // Wake-ups as close to the byte times as the system allows.
    prctl(PR_SET_TIMERSLACK, 1UL);
    std::unique_lock<std::mutex> lock(mu_);
    loopThread_ = std::this_thread::get_id();
    const bool pace = options_.pace;
    const auto deadline =
        options_.safetySeconds > 0
            ? start_ + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(options_.safetySeconds))
            : Clock::time_point::max();
    unsigned char buf[4096];
    for (;;) {
        auto now = Clock::now();
        if (stop_ || now >= deadline)
            break;

        // Bytes that have come down the wire reach the device.
        while (!inbound_.empty() && inbound_.front().first <= now) {
            const auto [at, byte] = inbound_.front();
            inbound_.pop_front();
            Record(TranscriptEntry::Received, QByteArray(1, char(byte)), at);
            // The arrival time, not the time of this pass, becomes the base for whatever OnByte
            // sends or schedules.
            eventTime_ = at;
            OnByte(byte);
            if (hangUpAfter_ > 0)
                --hangUpAfter_;
        }
        if (hangUpAfter_ == 0)
            break;
        // The device's own timers.
        while (!timers_.empty() && timers_.begin()->first <= now) {
            // The function is moved out and its entry erased before the call, because it may add
            // timers through After. A new one that is already due runs in this same loop.
            auto fn = std::move(timers_.begin()->second);
            eventTime_ = timers_.begin()->first;
            timers_.erase(timers_.begin());
            fn();
        }
        // Output that is due.
        now = Clock::now();
        while (!outbound_.empty() && !writeBlocked_) {
            Chunk& chunk = outbound_.front();
            if (chunk.readyAt > now)
                break;
            if (chunk.sent >= chunk.bytes.size()) {
                outbound_.pop_front();
                continue;
            }
            int count = chunk.bytes.size() - chunk.sent;
            if (pace) {
                // A paced byte is written when its last bit would have passed, one byte time after
                // the chunk is ready or the previous byte ended.
                const auto due = std::max(chunk.readyAt, lastByteAt_) + kByteTime;
                if (due > now)
                    break;
                count = 1;
                // A small delay is made up: a byte due at 10.0 ms and written at 10.3 leaves the
                // next due at 11.04. One written at 12.0 is over a byte time late, so counting
                // restarts there and the next is due at 13.04.
                lastByteAt_ = (now - due) > kByteTime ? now : due;
                MarkBusy(lastByteAt_ - kByteTime, lastByteAt_, true);
            }
            const ssize_t n = ::write(master_, chunk.bytes.constData() + chunk.sent, size_t(count));
            if (n < 0) {
                // A full terminal keeps the chunk, with `sent` marking the place, until POLLOUT is
                // reported; another error drops the queued output.
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    writeBlocked_ = true;
                else
                    outbound_.clear();
                break;
            }
            Record(TranscriptEntry::Sent, chunk.bytes.mid(chunk.sent, int(n)), now);
            chunk.sent += int(n);
            if (chunk.sent >= chunk.bytes.size())
                outbound_.pop_front();
        }

        // Sleep until the next thing to do.
        auto next = deadline;
        if (!inbound_.empty())
            next = std::min(next, inbound_.front().first);
        if (!timers_.empty())
            next = std::min(next, timers_.begin()->first);
        if (!outbound_.empty() && !writeBlocked_) {
            auto due = outbound_.front().readyAt;
            if (pace)
                due = std::max(due, lastByteAt_) + kByteTime;
            next = std::min(next, due);
        }
        lock.unlock();
        // POLLOUT is asked for only after a refused write; otherwise a writable terminal would end
        // each sleep at once.
        pollfd fds[2] = {{master_, short(POLLIN | (writeBlocked_ ? POLLOUT : 0)), 0},
                         {wake_[0], POLLIN, 0}};
        timespec ts{};
        timespec* timeout = nullptr;
        if (next != Clock::time_point::max()) {
            // A time already past gives a wait of zero. ppoll takes nanoseconds, while the whole
            // milliseconds of poll would be too coarse for byte times of 1.04 ms.
            const auto wait = std::max(Clock::duration::zero(), next - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            ts.tv_sec = time_t(ns / 1000000000LL);
            ts.tv_nsec = long(ns % 1000000000LL);
            timeout = &ts;
        }
        const int r = ppoll(fds, 2, timeout, nullptr);
        lock.lock();
        // After a failed or interrupted call revents holds no result, so the loop just starts its
        // next pass.
        if (r < 0)
            continue;
        if (fds[1].revents & POLLIN) {
            char drain[64];
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        if (fds[0].revents & POLLOUT)
            writeBlocked_ = false;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            const auto at = Clock::now();
            for (ssize_t i = 0; i < n; ++i) {
                auto when = at;
                if (pace) {
                    // Bytes read together are spread out behind the last one: three read at 0 on
                    // an idle line arrive at 1.04, 2.08 and 3.13 ms.
                    when = std::max(at, lastInbound_) + kByteTime;
                    lastInbound_ = when;
                    MarkBusy(when - kByteTime, when, true);
                }
                inbound_.emplace_back(when, buf[i]);
            }
        }
    }
    // Hang up: the program's port sees the line lost.
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    running_ = false;
}

QList<QByteArray> TextCommandDevice::Commands() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return commands_;
}

void TextCommandDevice::OnByte(unsigned char byte)
{
    if (byte == '\r') {
        commands_.append(line_);
        // Command gets a reference to line_, so the line is cleared only after it returns. A lone
        // CR hands over an empty command.
        Command(line_);
        line_.clear();
        return;
    }
    if (byte == '\n') {
        Violation(QStringLiteral("LF received; commands end with CR only"));
        return;
    }
    line_ += char(byte);
    // The 201st character triggers this; a line of exactly 200 is still accepted.
    if (line_.size() > 200) {
        Violation(QStringLiteral("command longer than 200 characters"));
        line_.clear();
    }
}

}  // namespace kobrix::sim
