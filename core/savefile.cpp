/*
 * Writes files whole or by appending, and can show a failure in the platform's message box.
 * Replacing goes through QSaveFile, so the old contents stay until the commit; appending changes
 * the file in place, and a line cut off by a failure is closed by the next append.
 */
#include "core/savefile.h"

#include <QFile>
#include <QSaveFile>

#include "core/platform.h"

namespace kobrix {

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // Only the commit puts the new file in place; on the earlier returns it is discarded with the
    // QSaveFile object.
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

namespace {

bool Report(const QString& path, const QString& error)
{
    Sys().MsgBox(path + QStringLiteral(": ") + error, vbOKOnly | vbExclamation, QStringLiteral("KOBRIX"));
    return false;
}

}  // namespace

bool WriteWholeFileOrReport(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (WriteWholeFile(path, bytes, error))
        return true;
    return Report(path, error);
}

bool EndsInsideALine(const QString& path)
{
    QFile file(path);
    // Size 0 is ruled out before the seek, since an empty file has no last byte to look at.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !file.seek(file.size() - 1))
        return false;
    char last = 0;
    return file.getChar(&last) && last != '\r' && last != '\n';
}

bool AppendToFileOrReport(const QString& path, const QByteArray& lines)
{
    // A file ending in "12,3" that gets the line "4" then holds "12,3" and "4" on separate lines,
    // not "12,34".
    const QByteArray bytes = EndsInsideALine(path) ? QByteArrayLiteral("\r\n") + lines : lines;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return Report(path, file.errorString());
    // The flush brings out errors such as a full disk here, which Qt's write buffer could
    // otherwise hold back until the close.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return Report(path, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return Report(path, file.errorString());
    return true;
}

}  // namespace kobrix
