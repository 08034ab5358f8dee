#include "core/savefile.h"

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
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool WriteWholeFileOrReport(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (WriteWholeFile(path, bytes, error))
        return true;
    Sys().MsgBox(path + QStringLiteral(": ") + error, vbOKOnly | vbExclamation, QStringLiteral("KOBRIX"));
    return false;
}

}  // namespace kobrix
