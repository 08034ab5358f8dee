#include "core/platform.h"

#include <QtGlobal>

namespace kobrix {

namespace {
Platform* current = nullptr;
}  // namespace

Platform& Sys()
{
    if (!current)
        qFatal("KOBRIX: no platform installed");
    return *current;
}

Platform* SetPlatform(Platform* platform)
{
    Platform* previous = current;
    current = platform;
    return previous;
}

namespace {
// "*.MTH" matches "a.mth" and "a.Mth" too: each letter becomes a set of both cases.
QString CaseBlindPattern(const QString& pattern)
{
    QString out;
    for (QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper()) {
            out += QLatin1Char('[');
            out += c.toUpper();
            out += c.toLower();
            out += QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

QStringList FilterToNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        const int paren = label.indexOf(QLatin1Char('('));
        if (paren >= 0)
            label = label.left(paren).trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : CaseBlindPattern(t));
        }
        out << label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

}  // namespace kobrix
