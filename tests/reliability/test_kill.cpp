// Runs killed at random points: the whole program (kill_child) runs a
// cuvette or a tray run against the simulators and is killed with SIGKILL
// once its files have grown by a random number of bytes; then every data
// file, history and the log are read back, by the program's own readers and
// line by line, and the program is started again on the append road of the
// same files, which is killed in its turn. The last run of each road is let
// finish. After some kills the last line of one file is cut at a random byte
// besides, as a computer that stopped mid-line leaves it (a kill alone never
// cuts a line: each line goes with one write). The verdict never depends on
// where a kill lands: every point must pass.
//
// After each run, for each file:
//   - what the file held before the run is still there, byte for byte;
//   - every line but the last is a whole record of the run's form, the last
//     may be short (cut off while it was being written);
//   - sample numbers go on without a gap from one run to the next;
//   - every reading the child had seen stored is there, and at most the one
//     after it besides;
//   - the append reader takes the file up (numbering after the last sample,
//     the histories loaded) without a question.
// KOBRIX_KILL_SEED=N replays the byte targets of a failed run.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/kob1.h"
#include "run/append_reader.h"
#include "support/files.h"
#include "support/scripted_platform.h"
#include "support/startup.h"

extern char** environ;

namespace kobrix::test {
namespace {

enum FileId { Fix, Ctl, Blk, Log, FileCount };
const char* const kExtensions[FileCount] = {"FIX", "CTL", "BLK", "LOG"};
const int kHeaderLines[FileCount] = {19, 3, 3, 1};
// The data files end their lines as the method says (CR); the log with CR LF.
QByteArray LineEnd(FileId f) { return f == Log ? "\r\n" : "\r"; }

// A file cut into its lines: the whole lines (without their line end) and
// what follows the last line end.
struct Lines {
    QByteArray bytes;
    std::vector<QByteArray> whole;
    QByteArray tail;
};

Lines Split(const QByteArray& bytes, const QByteArray& lineEnd)
{
    Lines l;
    l.bytes = bytes;
    qsizetype at = 0;
    for (qsizetype end; (end = bytes.indexOf(lineEnd, at)) >= 0; at = end + lineEnd.size())
        l.whole.push_back(bytes.mid(at, end - at));
    l.tail = bytes.mid(at);
    return l;
}

QByteArray ReadIfThere(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 SizeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

// The records of the test's runs: the two colours always read 12.3456, the
// clock of the child stands at 02-03-2004 05:06:07.
const QRegularExpression& RecordForm(FileId f, bool tray)
{
    static const QRegularExpression cuvette(QStringLiteral("^S(\\d+)\\t12\\.346\\t12\\.346$"));
    static const QRegularExpression trayFix(QStringLiteral("^S(\\d+)\\t(\\d+)\\t12\\.346\\t12\\.346$"));
    static const QRegularExpression control(
        QStringLiteral("^C(\\d+)\\t 12\\.3456 \\t 12\\.3456 \\t02-03-2004\\t05:06:07$"));
    static const QRegularExpression blank(
        QStringLiteral("^B(\\d+)\\t 12\\.3456 \\t 12\\.3456 \\t02-03-2004\\t05:06:07$"));
    static const QRegularExpression log(
        QStringLiteral("^(Boot up|Stop Program|Lamp On|AS Lamp On|AS Run Started|AS Run Complete|Run aborted)"
                       "\\t02-03-2004\\t05:06:07$"));
    return f == Fix ? (tray ? trayFix : cuvette) : f == Ctl ? control : f == Blk ? blank : log;
}

// The number of a sample record as the append road takes it: ended by a TAB.
const QRegularExpression& CutNumber()
{
    static const QRegularExpression number(QStringLiteral("^S(\\d+)\\t"));
    return number;
}

bool IsPrefix(const QRegularExpression& form, const QByteArray& text)
{
    const QRegularExpressionMatch m =
        form.match(QString::fromLatin1(text), 0, QRegularExpression::PartialPreferCompleteMatch);
    return m.hasMatch() || m.hasPartialMatch();
}

// The files, in order, that one whole run of a road stores a reading in.
std::vector<FileId> Schedule(bool tray, int count)
{
    std::vector<FileId> s;
    if (!tray) {
        // The analyst's answers of kill_child: "aacab" over and over.
        const FileId answers[] = {Fix, Fix, Ctl, Fix, Blk};
        for (int i = 0; i < count; ++i)
            s.push_back(answers[i % 5]);
        return s;
    }
    // Tubes 5 to `count`, the standard every 3 and the blank every 4 tubes,
    // opening and closing ones.
    s = {Ctl, Blk};
    for (int t = 5; t <= count; ++t) {
        if (t > 5 && (t - 5) % 3 == 0)
            s.push_back(Ctl);
        if (t > 5 && (t - 5) % 4 == 0)
            s.push_back(Blk);
        s.push_back(Fix);
    }
    s.push_back(Ctl);
    s.push_back(Blk);
    return s;
}

struct Figures {
    int kills = 0;
    int runs = 0;
    long linesChecked = 0;
    int shortLines = 0;
    int midStartUp = 0;  // killed before the run stored anything
    int cuts = 0;        // last lines cut short after a kill
};

class Child {
  public:
    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool Start(const char* road, const QString& folder, int count)
    {
        const QByteArray program = KOBRIX_KILL_CHILD;
        const QByteArray dir = QFile::encodeName(folder);
        const QByteArray n = QByteArray::number(count);
        const QByteArray err = QFile::encodeName(folder + QStringLiteral("/child.err"));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(road),
                        const_cast<char*>(dir.constData()), const_cast<char*>(n.constData()), nullptr};
        const int rc = posix_spawn(&pid_, program.constData(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }
    // True once the child has ended; `status` is its wait status.
    bool Ended(int& status)
    {
        if (pid_ <= 0)
            return true;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r < 0 && errno != EINTR)) {
            pid_ = -1;
            return true;
        }
        return false;
    }
    int Kill()
    {
        int status = 0;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
};

class KillTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path();
        const QByteArray replay = qgetenv("KOBRIX_KILL_SEED");
        seed_ = replay.isEmpty() ? std::random_device{}() : unsigned(replay.toULong());
        rng_.seed(seed_);
    }

    QString File(FileId f) const
    {
        if (f == Log)
            return folder_ + QStringLiteral("/KOBRIX.LOG");
        return folder_ + QStringLiteral("/DATA/run.") + QLatin1String(kExtensions[f]);
    }

    // The files as they stand.
    std::vector<QByteArray> Snapshot() const
    {
        std::vector<QByteArray> s;
        for (int f = 0; f < FileCount; ++f)
            s.push_back(ReadIfThere(File(FileId(f))));
        return s;
    }

    // The road: a new run, then runs on the append road, each killed once its
    // files have grown by a random number of bytes (0 kills it while it
    // starts), until `kills` kills; then one more append run to its end.
    void RunRoad(const char* road, bool tray, int count, int kills)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed_ << " (KOBRIX_KILL_SEED replays it), folder "
                                        << folder_.toStdString());
        const std::vector<FileId> schedule = Schedule(tray, count);
        qint64 fullGrowth = 0;
        for (FileId f : schedule)
            fullGrowth += f != Fix ? 44 : tray ? 21 : 18;  // the bytes of a record

        std::vector<QByteArray> before = Snapshot();
        bool fresh = true;
        while (!HasFailure()) {
            const bool last = figures_.kills >= kills;
            std::uniform_int_distribution<qint64> pick(0, fullGrowth);
            qint64 target = last ? -1 : pick(rng_);
            // Now and then a kill by time instead, most of them while the
            // program starts, reads the files and sets the instrument up.
            int killAfterMs = -1;
            if (!last && !fresh && std::uniform_int_distribution<int>(0, 5)(rng_) == 0) {
                killAfterMs = std::uniform_int_distribution<int>(0, 400)(rng_);
                target = -1;
            }
            QFile::remove(folder_ + QStringLiteral("/stored"));
            Child child;
            ASSERT_TRUE(child.Start(fresh ? road : "append", folder_, count));
            const bool killed = Watch(child, fresh, target, killAfterMs);
            if (HasFailure())
                return;
            if (killed)
                ++figures_.kills;
            ++figures_.runs;
            CheckRun(tray, schedule, before, killed);
            if (killed && std::uniform_int_distribution<int>(0, 3)(rng_) == 0)
                CutLastLine();
            ReadBack(tray);
            if (HasFailure() || last)
                break;
            before = Snapshot();
            fresh = false;
        }
        std::printf("[ kill road %s ] seed %u: %d kills (%d before anything was stored) in %d runs, "
                    "%ld lines checked, %d short last lines left by a kill, %d last lines cut, %s\n",
                    road, seed_, figures_.kills, figures_.midStartUp, figures_.runs, figures_.linesChecked,
                    figures_.shortLines, figures_.cuts, HasFailure() ? "FAILED" : "nothing lost");
        RecordProperty("kills", figures_.kills);
        RecordProperty("lines_checked", std::to_string(figures_.linesChecked));
    }

    // Waits for the child's end or kills it once the data files have grown
    // `target` bytes (a new run's from its headers on), or `killAfterMs`
    // after its start; true when killed.
    // A child that neither ends nor grows for 60 s fails the test.
    bool Watch(Child& child, bool fresh, qint64 target, int killAfterMs)
    {
        qint64 base = -1;
        qint64 seen = -1;
        const auto started = std::chrono::steady_clock::now();
        auto changed = started;
        for (;;) {
            int status = 0;
            if (child.Ended(status)) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << "the program ended with status " << status << ": "
                    << ReadIfThere(folder_ + QStringLiteral("/child.err")).toStdString();
                return false;
            }
            qint64 total = 0;
            bool all = true;
            for (int f = Fix; f <= Blk; ++f) {
                const qint64 s = SizeOf(File(FileId(f)));
                all = all && s >= 0;
                total += std::max<qint64>(s, 0);
            }
            if (all && base < 0)
                base = fresh ? HeaderBytes() : total;
            const auto now = std::chrono::steady_clock::now();
            if ((target >= 0 && base >= 0 && total - base >= target) ||
                (killAfterMs >= 0 && now - started >= std::chrono::milliseconds(killAfterMs))) {
                child.Kill();
                return true;
            }
            if (total != seen) {
                seen = total;
                changed = now;
            } else if (now - changed > std::chrono::seconds(60)) {
                child.Kill();
                ADD_FAILURE() << "the program hung: "
                              << ReadIfThere(folder_ + QStringLiteral("/child.err")).toStdString();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    // The header bytes of the three data files (once they are all there).
    qint64 HeaderBytes() const
    {
        qint64 n = 0;
        for (int f = Fix; f <= Blk; ++f) {
            const Lines l = Split(ReadIfThere(File(FileId(f))), "\r");
            for (int i = 0; i < kHeaderLines[f] && i < int(l.whole.size()); ++i)
                n += l.whole[size_t(i)].size() + 1;
        }
        return n;
    }

    // The "done N" lines of the run: how many readings it had seen stored.
    int Reported(bool& ended) const
    {
        const Lines l = Split(ReadIfThere(folder_ + QStringLiteral("/stored")), "\n");
        int done = 0;
        ended = false;
        for (const QByteArray& line : l.whole) {
            if (line == "end")
                ended = true;
            else if (line.startsWith("done "))
                done = line.mid(5).toInt();
        }
        return done;
    }

    void CheckRun(bool tray, const std::vector<FileId>& schedule, const std::vector<QByteArray>& before,
                  bool killed)
    {
        SCOPED_TRACE(testing::Message() << "run " << figures_.runs << (killed ? " (killed)" : " (to its end)"));
        const std::vector<QByteArray> after = Snapshot();
        bool ended = false;
        const int reported = Reported(ended);
        // (A kill may come just after the end was written.)
        EXPECT_TRUE(killed || ended) << "the run did not get to its end";

        int added[FileCount] = {};
        for (int fi = 0; fi < FileCount; ++fi) {
            const FileId f = FileId(fi);
            SCOPED_TRACE(kExtensions[f]);
            ASSERT_TRUE(after[size_t(f)].startsWith(before[size_t(f)]))
                << "what the file held before the run has changed";
            const Lines was = Split(before[size_t(f)], LineEnd(f));
            const Lines now = Split(after[size_t(f)], LineEnd(f));
            ASSERT_GE(now.whole.size(), size_t(kHeaderLines[f])) << "the header is not whole";
            if (f == Log) {
                EXPECT_EQ(now.whole[0], "KOBRIX Log File");
            }
            // A short line that an earlier run left, ended by this run before
            // its first line.
            const bool closedNow = !was.tail.isEmpty() && now.whole.size() > was.whole.size() &&
                                   now.whole[was.whole.size()] == was.tail;
            if (closedNow)
                closed_[f].insert(was.whole.size());
            const QRegularExpression& form = RecordForm(f, tray);
            int previous = 0;
            const size_t first = std::max(was.whole.size(), size_t(kHeaderLines[f]));
            if (renumberFloor_[f] >= 0 && first < now.whole.size()) {
                renumbered_[f][first] = renumberFloor_[f];
                renumberFloor_[f] = -1;
            }
            for (size_t i = size_t(kHeaderLines[f]); i < now.whole.size(); ++i) {
                if (const auto r = renumbered_[f].find(i); r != renumbered_[f].end())
                    previous = std::min(previous, r->second);
                if (closed_[f].count(i) != 0) {
                    // The append road took its number when the TAB after it
                    // was there.
                    const QRegularExpressionMatch m = CutNumber().match(QString::fromLatin1(now.whole[i]));
                    if (f == Fix && m.hasMatch())
                        previous = m.captured(1).toInt();
                    continue;
                }
                const QString line = QString::fromLatin1(now.whole[i]);
                const QRegularExpressionMatch m = form.match(line);
                ASSERT_TRUE(m.hasMatch()) << "line " << i + 1 << " is not whole: " << line.toStdString();
                ++figures_.linesChecked;
                if (f == Log)
                    continue;
                // Samples are numbered on without a gap, across the runs;
                // controls and blanks carry the number of the sample before.
                const int n = m.captured(1).toInt();
                if (f == Fix)
                    ASSERT_EQ(n, previous + 1) << "line " << i + 1;
                else
                    ASSERT_GE(n, previous) << "line " << i + 1;
                previous = n;
            }
            added[f] = int(now.whole.size()) - int(std::max(was.whole.size(), size_t(kHeaderLines[f]))) -
                       (closedNow ? 1 : 0);
            if (!now.tail.isEmpty()) {
                if (now.bytes.size() != was.bytes.size())
                    ++figures_.shortLines;  // this run's kill, not an earlier cut
                EXPECT_TRUE(killed) << "a run that ended left a short line";
                EXPECT_TRUE(IsPrefix(form, now.tail)) << "the short last line is no part of a record: "
                                                      << now.tail.toStdString();
            }
        }

        // Nothing the child saw stored is missing, and nothing but the next
        // reading of the schedule is there besides.
        const int stored = added[Fix] + added[Ctl] + added[Blk];
        EXPECT_TRUE(stored == reported || (killed && stored == reported + 1))
            << reported << " readings seen stored, " << stored << " lines added";
        ASSERT_LE(size_t(stored), schedule.size());
        int expected[FileCount] = {};
        for (int i = 0; i < stored; ++i)
            ++expected[schedule[size_t(i)]];
        for (int f = Fix; f <= Blk; ++f)
            EXPECT_EQ(added[f], expected[f]) << kExtensions[f] << ": the readings are not the schedule's";
        if (stored == 0 && killed)
            ++figures_.midStartUp;
    }

    // The computer stops while the last line of one of the files is being
    // written: a random part of that line is lost, its line end at least.
    void CutLastLine()
    {
        const FileId f = FileId(std::uniform_int_distribution<int>(0, FileCount - 1)(rng_));
        const QByteArray bytes = ReadIfThere(File(f));
        const Lines l = Split(bytes, LineEnd(f));
        if (!l.tail.isEmpty() || l.whole.size() <= size_t(kHeaderLines[f]))
            return;
        const QByteArray& last = l.whole.back();
        const qsizetype keep = std::uniform_int_distribution<qsizetype>(1, last.size())(rng_);
        WriteBytes(File(f), bytes.left(bytes.size() - LineEnd(f).size() - last.size() + keep));
        ++figures_.cuts;
        // A sample record cut before its number was whole is no record: the
        // next sample takes its number again, and the controls and blanks
        // stored from then on carry numbers from the one before it, lower
        // than those stored while it stood.
        const QRegularExpressionMatch lost = CutNumber().match(QString::fromLatin1(last));
        if (f == Fix && lost.hasMatch() && !CutNumber().match(QString::fromLatin1(last.left(keep))).hasMatch()) {
            for (FileId g : {Ctl, Blk}) {
                const int floor = lost.captured(1).toInt() - 1;
                renumberFloor_[g] = renumberFloor_[g] < 0 ? floor : std::min(renumberFloor_[g], floor);
            }
        }
    }

    // The append reader of the program on the files: no question, the
    // numbering after the last sample record, the histories loaded (the
    // latest 50) without a line cut off before its readings were whole.
    void ReadBack(bool tray)
    {
        int next = 1;
        int held[FileCount] = {};
        for (int f = Fix; f <= Blk; ++f) {
            const Lines l = Split(ReadIfThere(File(FileId(f))), "\r");
            std::vector<QByteArray> lines(l.whole.begin() + kHeaderLines[f], l.whole.end());
            if (!l.tail.isEmpty())
                lines.push_back(l.tail);
            for (const QByteArray& line : lines) {
                const QRegularExpressionMatch m = CutNumber().match(QString::fromLatin1(line));
                if (f == Fix && m.hasMatch())
                    next = m.captured(1).toInt() + 1;
                if (f != Fix && line.count('\t') >= 3)  // two readings, each ended by a TAB
                    ++held[f];
            }
        }
        ScriptedPlatform sys;
        SetStartupState(folder_ + QLatin1Char('/'));
        KOB1::ValidationDB.DbHeaderLines = 3;  // as the start-up sets it
        KOB1::Prefs.AutoSampler = tray ? True : False;
        KOB1::Prefs.BaseDirectoryPath = folder_;
        KOB1::Prefs.DataDir = folder_ + QStringLiteral("/DATA");
        KOB1::Prefs.MethodsDir = folder_ + QStringLiteral("/METHODS");
        for (int f : {Ctl, Blk})
            if (held[f] > 50)
                sys.ExpectAnyMsgBox(QStringLiteral("KOBRIX"), vbOK);
        AppendCaptions captions;
        ASSERT_TRUE(ReadExistingDataFile(File(Fix), captions));
        sys.VerifyDone();
        EXPECT_EQ(KOB1::CurrentSample, next);
        EXPECT_EQ(KOB1::ValidationDB.NumControls, std::min(held[Ctl], 50));
        EXPECT_EQ(KOB1::ValidationDB.NumBlanks, std::min(held[Blk], 50));
        EXPECT_EQ(KOB1::CurMethod.DeliveryMethod, tray ? 2 : 1);
        KOB1::ResetState();
    }

    QTemporaryDir dir_;
    QString folder_;
    unsigned seed_ = 0;
    std::mt19937 rng_;
    Figures figures_;
    std::set<size_t> closed_[FileCount];  // lines that were short when a run was killed
    // Lines from which the numbers may start again as low as the value (a
    // sample record cut away was numbered again), and such a value waiting
    // for the file's next line.
    std::map<size_t, int> renumbered_[FileCount];
    int renumberFloor_[FileCount] = {-1, -1, -1, -1};
};

TEST_F(KillTest, CuvetteRunKilledAnywhereLosesAtMostTheLineBeingWritten)
{
    RunRoad("cuvette", false, 12, 28);
}

TEST_F(KillTest, TrayRunKilledAnywhereLosesAtMostTheLineBeingWritten)
{
    RunRoad("tray", true, 10, 25);
}

}  // namespace
}  // namespace kobrix::test
