/*
 * Keeps the pointer to the installed platform and supplies the platform services that need no
 * window: a monotonic clock, a wait, the wall clock and the conversion of dialog filters.
 * SetPlatform has to run before the first Sys, which ends the program on a null pointer. The
 * pointer is only borrowed: nothing here deletes the object, so whoever installs it keeps it alive
 * while it is in use.
 */
#include "core/platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QtGlobal>

namespace kobrix {

namespace {
Platform* current = nullptr;
}  // namespace

double Platform::Uptime()
{
    // Started by the first call, so readings count from there and only differences between them
    // mean anything.
    static const QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(since.nsecsElapsed()) / 1e9;
}

void Platform::WaitForEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Platform::Sleep(int ms)
{
    if (ms > 0)
        QThread::msleep((unsigned long)ms);
}

Platform& Sys()
{
    if (!current)
        qFatal("KOBRIX: no platform installed");
    return *current;
}

ClockStamp SystemClock()
{
    // Read once, so that the three fields cannot fall on two sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    ClockStamp s;
    s.SecondsSinceMidnight = now.time().msecsSinceStartOfDay() / 1000.0;
    s.Date = now.toString(QStringLiteral("MM-dd-yyyy"));
    s.Time = now.toString(QStringLiteral("HH:mm:ss"));
    return s;
}

Platform* SetPlatform(Platform* platform)
{
    Platform* previous = current;
    current = platform;
    return previous;
}

QStringList FilterToNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes text and pattern in pairs; a last text without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        const int paren = label.indexOf(QLatin1Char('('));
        if (paren >= 0)
            label = label.left(paren).trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            // Qt matches "*.*" only against names with a dot, so it becomes "*" to cover all
            // files.
            patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        out << label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

}  // namespace kobrix
