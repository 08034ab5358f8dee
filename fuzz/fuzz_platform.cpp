/*
 * Gives a fuzz target a repeatable program without windows: boxes get fixed answers, the clock
 * stands still, and ending the program becomes an exception that Guarded swallows. A Session has
 * to be made first, because it installs the platform, resets the KOB1 state and points AppDir at
 * the one temporary folder of the process, the same folder InputFile writes into.
 */
#include "fuzz/fuzz_platform.h"

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/kob1.h"
#include "core/serial_port.h"
#include "fuzz/fed_line.h"

namespace kobrix::fuzz {

int FuzzPlatform::MsgBox(const QString&, int style, const QString&)
{
    switch (ButtonsOf(style)) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel:
        return vbCancel;
    case vbYesNo:
        return vbNo;
    default:
        return vbOK;
    }
}

ClockStamp FuzzPlatform::Now()
{
    return ClockStamp{12 * 3600.0, QStringLiteral("06-15-2026"), QStringLiteral("12:00:00")};
}

void FuzzPlatform::EndProgram() { throw ProgramEnded{}; }

namespace {

// In memory where the system offers it: a file written for every input
// costs little there.
QTemporaryDir& Folder()
{
    // Made on first use and kept until the process exits, so inputs share one folder and a file of
    // the same name is overwritten.
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists()
                                    ? QStringLiteral("/dev/shm/kobrix-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/kobrix-fuzz-XXXXXX"));
    if (!folder.isValid())
        std::abort();
    return folder;
}

}  // namespace

Session::Session()
{
    static FuzzPlatform platform;
    SetPlatform(&platform);
    // The reset goes before the assignments below, which write into the same KOB1 state.
    KOB1::ResetState();
    KOB1::FluorimeterName[1] = QStringLiteral("LS-50");
    KOB1::FluorimeterName[2] = QStringLiteral("LS-50B");
    KOB1::AppDir = Folder().path() + QLatin1Char('/');
    KOB1::PrefsPath = KOB1::AppDir + QStringLiteral("KOBRIX.PRF");
    KOB1::LogPath = KOB1::AppDir + QStringLiteral("KOBRIX.LOG");
    QFile::remove(KOB1::LogPath);  // the log of one input only
    LinkTimeouts& t = LinkTiming();
    t.statusReplyMs = -1;
    t.fieldSilenceMs = -1;
    t.armReplyMs = -1;
    t.pumpReplyMs = -1;
    t.pumpReadyMs = -1;
    t.pollMs = 1;
}

Session::~Session()
{
    KOB1::ResetState();
    FeedLine(nullptr, 0);
}

void Guarded(const std::function<void()>& reader)
{
    try {
        reader();
    } catch (const ProgramEnded&) {
    }
}

QString InputFile(const uint8_t* data, size_t size, const QString& name)
{
    const QString path = Folder().path() + QLatin1Char('/') + name;
    QFile f(path);
    // A short write counts as a failure too, so a target never reads a truncated input.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();  // the target cannot do its work: stop loudly
    return path;
}

}  // namespace kobrix::fuzz
