#pragma once
// Small file helpers for tests: a fresh temporary folder, bytes in and out.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kobrix::test {

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
// The bytes of a fixture file under tests/fixtures.
QByteArray Fixture(const QString& name);
QString FixturePath(const QString& name);

// A temporary folder; Path() ends without "/", Dir() with one.
class TempFolder {
  public:
    TempFolder();
    QString Path() const { return dir_.path(); }
    QString Dir() const { return dir_.path() + QLatin1Char('/'); }
    QString File(const QString& name) const { return Dir() + name; }

  private:
    QTemporaryDir dir_;
};

}  // namespace kobrix::test
