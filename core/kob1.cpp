/*
 * Holds the one shared State and two text helpers that shorten the caller's string.
 */
#include "core/kob1.h"

namespace KOB1 {

State TheState{};

// Assigns into the same object, so the header's references stay valid.
void ResetState() { TheState = State{}; }

QString TrimText(QString& text)
{
    int start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    text.remove(0, start);
    int end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    // "  ab " returns "ab" and leaves "ab ".
    return text.left(end);
}

QString NextTabField(QString& line)
{
    const int p = line.indexOf(QLatin1Char('\t'));
    if (p < 0)
        return line;
    const QString field = line.left(p);
    line.remove(0, p + 1);
    return field;
}

}  // namespace KOB1
