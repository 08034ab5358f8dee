// KOBRIX: the program's entry.
#include <QApplication>
#include <clocale>

#include "core/forms.h"
#include "core/main_form.h"
#include "core/qt_platform.h"
#include "method/kob.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Numbers in files and entries are always read and written in the C
    // locale, whatever the environment says.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("KOBRIX"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(kobrix::App::Major)
                                            .arg(kobrix::App::Minor)
                                            .arg(kobrix::App::Revision));
    // The program ends when its shell MAIN is closed (or through
    // Sys().EndProgram), not when some window happens to be the last one.
    QApplication::setQuitOnLastWindowClosed(false);

    static kobrix::QtPlatform platform;  // outlives every window
    kobrix::SetPlatform(&platform);

    // The forms runtime opens the MDI parent first ...
    MAIN::Instance().ShowModeless();

    // ... and then the start-up window, an MDI child of MAIN, whose load
    // handler runs the start-up sequence and whose first activation shows
    // the disclaimer.
    kobrix::Forms::Get<KOB>().ShowModeless();

    return app.exec();
}
