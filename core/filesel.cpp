/*
 * Appends entries to the log, tests whether a file is there and asks for a path through the
 * platform's file dialog. A dated line is built first and then takes the same raw append as any
 * other text, so the line ending and the repair after a cut-off entry sit in one place. A failed
 * log write goes to the log category and the return value, while a file that is there but cannot
 * be opened is told in a message box.
 */
#include "core/filesel.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/kob1.h"
#include "core/log_category.h"
#include "core/platform.h"
#include "core/savefile.h"

using namespace kobrix;

namespace FILESEL {

void AppendLogLine(const QString& message)
{
    const ClockStamp now = Sys().Now();  // date and time of one moment
    AppendLogText(message + QLatin1Char('\t') + now.Date + QLatin1Char('\t') + now.Time);
}

bool AppendLogText(const QString& text)
{
    // After an entry that was cut off the new one starts on a line of its
    // own; the entry goes with one write, checked through the flush.
    QByteArray bytes = text.toUtf8() + "\r\n";
    if (EndsInsideALine(KOB1::LogPath))
        bytes.prepend("\r\n");
    QFile log(KOB1::LogPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append) || log.write(bytes) != bytes.size() || !log.flush()) {
        qCWarning(lcKobrix).noquote() << "the log" << KOB1::LogPath
                                      << "cannot be written:" << log.errorString();
        return false;
    }
    return true;
}

Flag FileExists(const QString& path)
{
    if (path.isEmpty())
        return False;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    int err = 0;
    if (::stat(native.constData(), &st) != 0) {
        err = errno;
        if (err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG || err == EINVAL)
            return False;
    } else if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
    } else {
        // O_NONBLOCK keeps the open from waiting for a writer on a FIFO; O_NOCTTY keeps a terminal
        // from becoming the controlling one.
        const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return True;
        }
        err = errno;
        // The file can vanish between the stat and the open, which counts as missing too.
        if (err == ENOENT)
            return False;
    }
    Sys().MsgBox(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err)),
                 vbOKOnly | vbExclamation, QStringLiteral("KOBRIX"));
    return True;
}

QString SelectFile(const QString& initialFolder, const QString& extension, Integer action, Long flags)
{
    FileDialogRequest r;
    r.Flags = flags;
    r.InitDir = initialFolder;
    r.DefaultExt = extension;
    r.Filter = QStringLiteral("Selected Files (*.") + extension + QStringLiteral(")|*.") + extension +
               QStringLiteral("|All files (*.*)|*.*");
    r.Filename = QStringLiteral("*.") + extension;
    r.DialogTitle = QString();
    r.Action = action;
    return Sys().FileDialog(r);
}

}  // namespace FILESEL
