#pragma once
// A pseudo-terminal whose slave stands for COMn of the start-up folder, so
// that a link can open its port where no device answers.
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace kobrix::test {

class Pty {
  public:
    Pty(const QString& folder, int port)
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        link_ = folder + QStringLiteral("/COM%1").arg(port);
        QFile::remove(link_);  // a link left by an earlier one
        ok_ = QFile::link(QString::fromLocal8Bit(::ptsname(master_)), link_);
    }
    ~Pty()
    {
        if (ok_)
            QFile::remove(link_);
        if (master_ >= 0)
            ::close(master_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    bool ok() const { return ok_; }

  private:
    int master_ = -1;
    QString link_;
    bool ok_ = false;
};

}  // namespace kobrix::test
