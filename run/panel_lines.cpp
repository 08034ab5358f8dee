/*
 * Keeps a panel's text as a list of lines that Print overwrites from a given line on, leaving the
 * others alone unless told to clear. Empty lines at the end are dropped, and the changed callback,
 * if set, runs after each Print or Clear.
 */
#include "run/panel_lines.h"

namespace kobrix {

void PanelLines::Print(bool clear, int line, const QString& text)
{
    if (clear)
        lines_.clear();
    int at = line < 1 ? 0 : line - 1;
    QString part;
    // A part with no characters draws nothing: its line keeps what it shows.
    auto put = [&] {
        if (!part.isEmpty() && at < MaxLines) {
            while (lines_.size() <= at)
                lines_.append(QString());
            lines_[at] = part;
        }
        ++at;
        part.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            put();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;  // CR LF is one line end
            continue;
        }
        part += c;
    }
    put();
    Trim();
    if (changed)
        changed();
}

void PanelLines::Clear()
{
    lines_.clear();
    if (changed)
        changed();
}

QString PanelLines::Line(int n) const
{
    if (n < 1 || n > lines_.size())
        return QString();
    return lines_.at(n - 1);
}

void PanelLines::Trim()
{
    while (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
}

}  // namespace kobrix
