/*
 * Reads typed values from "key=value" text on the shared file 5: the numeric readers narrow one
 * field from NextNumber, while ReadStringValue takes a whole line.
 */
#include "core/keyed.h"

#include "core/numtext.h"

namespace kobrix {

const QString EofMark = QStringLiteral("&^EOF^&");

SeqInput& File5()
{
    static SeqInput file;
    return file;
}

QString ValueText(const QString& keyedLine)
{
    // Only the first "=" splits, so "a=b=c" gives "b=c".
    const int eq = keyedLine.indexOf(QLatin1Char('='));
    return eq < 0 ? keyedLine : keyedLine.mid(eq + 1);
}

namespace {
// Steps 1 to 3 shared by the numeric readers; false closes file 5.
bool NextNumber(double& number)
{
    SeqInput& f = File5();
    QString field;
    if (f.AtEnd() || !f.InputField(field) || !ParseNumber(ValueText(field), number)) {
        f.Close();
        return false;
    }
    return true;
}
}  // namespace

bool ReadIntegerValue(Integer& value)
{
    double number = 0;
    Integer v = 0;
    if (!NextNumber(number) || !ToInteger(number, v)) {
        // NextNumber closes the file only for its own failures; a number that does not convert
        // must close it here.
        File5().Close();
        return false;
    }
    value = v;
    return true;
}

bool ReadSingleValue(Single& value)
{
    double number = 0;
    Single v = 0;
    if (!NextNumber(number) || !ToSingle(number, v)) {
        File5().Close();
        return false;
    }
    // A failed read returns earlier, leaving the caller's value unchanged.
    value = v;
    return true;
}

QString ReadStringValue()
{
    SeqInput& f = File5();
    QString line;
    if (f.AtEnd() || !f.LineInput(line)) {
        f.Close();
        return EofMark;
    }
    return ValueText(line);
}

}  // namespace kobrix
