/*
 * Moves whole files in and out for tests. A file that cannot be read or written adds a non-fatal
 * GoogleTest failure, so the test goes on, after a failed read with empty bytes.
 */
#include "support/files.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kobrix::test {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The count check also catches a short write, and the -1 that write returns on an error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QString FixturePath(const QString& name) { return QStringLiteral(KOBRIX_FIXTURES "/") + name; }

QByteArray Fixture(const QString& name) { return ReadBytes(FixturePath(name)); }

TempFolder::TempFolder()
{
    if (!dir_.isValid())
        ADD_FAILURE() << "no temporary folder";
}

}  // namespace kobrix::test
