#pragma once
// Sets a German locale for the C library and for Qt while it lives, so that
// tests can show that files keep their C-locale numbers.
#include <QLocale>
#include <clocale>
#include <string>

namespace kobrix::test {

class GermanLocale {
  public:
    GermanLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        oldC_ = old ? old : "C";
        oldQt_ = QLocale();
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~GermanLocale()
    {
        std::setlocale(LC_ALL, oldC_.c_str());
        QLocale::setDefault(oldQt_);
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;
    // False when the de_DE.UTF-8 locale is not installed.
    bool Active() const { return active_; }

  private:
    std::string oldC_;
    QLocale oldQt_;
    bool active_ = false;
};

}  // namespace kobrix::test
