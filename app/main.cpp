// KOBRIX: the program's entry.
#include <QApplication>
#include <QMainWindow>
#include <clocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Numbers in files and entries are always read and written in the C
    // locale, whatever the environment says.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("KOBRIX"));
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("KOBRIX"));
    main.resize(800, 600);
    main.show();
    return app.exec();
}
