// MAIN: the MDI parent window of the program.
#include "core/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <cmath>

#include "core/forms_shell.h"

namespace {
MAIN* instance = nullptr;
}

// The program's picture: three emission bands over a dark cell.
QPixmap MAIN::ProgramPicture(int size)
{
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, size);
    bg.setColorAt(0, QColor(20, 24, 48));
    bg.setColorAt(1, QColor(6, 8, 20));
    p.setBrush(bg);
    p.setPen(QPen(QColor(90, 90, 120), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 8.0, size / 8.0);
    const struct {
        double centre, width, height;
        QColor colour;
    } bands[] = {
        {0.28, 0.07, 0.55, QColor(60, 120, 255)},
        {0.50, 0.08, 0.80, QColor(40, 220, 90)},
        {0.74, 0.07, 0.45, QColor(255, 70, 50)},
    };
    const double base = size * 0.86;
    for (const auto& b : bands) {
        QPainterPath path;
        path.moveTo(size * 0.08, base);
        for (int i = 0; i <= 100; ++i) {
            const double x = 0.08 + 0.84 * i / 100.0;
            const double d = (x - b.centre) / b.width;
            path.lineTo(size * x, base - size * b.height * std::exp(-d * d / 2));
        }
        path.lineTo(size * 0.92, base);
        QColor fill = b.colour;
        fill.setAlpha(110);
        p.setBrush(fill);
        p.setPen(QPen(b.colour, 1.5));
        p.drawPath(path);
    }
    p.setPen(QPen(QColor(200, 200, 220), 1));
    p.drawLine(QPointF(size * 0.08, base), QPointF(size * 0.92, base));
    return pix;
}

MAIN& MAIN::Instance()
{
    if (!instance) {
        instance = new MAIN();
        instance->Form_Load();
    }
    return *instance;
}

bool MAIN::IsLoaded() { return instance != nullptr; }

void MAIN::Destroy() { delete instance; }

MAIN::MAIN()
{
    setObjectName(QStringLiteral("MAIN"));
    setWindowTitle(QStringLiteral("KOBRIX"));
    if (QGuiApplication::windowIcon().isNull())
        QGuiApplication::setWindowIcon(QIcon(ProgramPicture(64)));
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(mdiArea_);
    // A child larger than the shell can be scrolled into view: a small
    // shell must not hide the method screen's buttons.
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The bar is there from the start so that the client area keeps its size
    // while the active child's menus come and go.
    menuBar()->setNativeMenuBar(false);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this,
            [](QMdiSubWindow* sub) { kobrix::Forms::shell::SubWindowActivated(sub); });
}

MAIN::~MAIN()
{
    if (instance == this)
        instance = nullptr;
    menuBar()->clear();
    kobrix::Forms::shell::ShellDestroyed();
}

void MAIN::Form_Load() {}

void MAIN::ShowModeless()
{
    if (!placed_) {
        placed_ = true;
        // Most of the screen, centred: room for the main window and the run
        // window side by side with the program's dialogs.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QSize size(std::max(640, area.width() * 9 / 10), std::max(480, area.height() * 9 / 10));
            resize(size.boundedTo(area.size()));
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
    show();
    raise();
    activateWindow();
}

void MAIN::ShowMenus(const QList<QAction*>& actions)
{
    QMenuBar* bar = menuBar();
    if (bar->actions() == actions)
        return;
    bar->clear();
    bar->addActions(actions);
}

void MAIN::closeEvent(QCloseEvent* event)
{
    // Closing the shell closes the program through its windows' unload
    // handling; a window that refuses keeps it open.
    event->ignore();
    kobrix::Forms::shell::CloseShell();
}
