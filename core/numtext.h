#pragma once
// Number and text routines shared by every file format and entry check.
// All of them work in the C locale whatever the user's locale is.
#include <QString>
#include "core/types.h"

namespace kobrix {

// The number test behind the keyed readers and the keystroke checks: blanks
// around the number, a sign, a decimal point and an exponent are allowed; an
// empty text is not a number.
bool IsNumeric(const QString& text);

// IsNumeric and the conversion in one step; `value` is untouched on failure.
bool ParseNumber(const QString& text, double& value);

// The number at the start of a text, as far as it reads as one: blanks in
// front skipped, a sign, digits with one decimal point, an exponent (E or D);
// 0 when the text does not start with a number ("12abc" 12, "1-2" 1, "x" 0).
double LeadingNumber(const QString& text);

// The nearest whole number, a value exactly halfway going to the even neighbour.
double RoundHalfEven(double value);

// Conversion to a 16-bit integer rounding halves to even; false when the
// result does not fit (never wrapped).
bool ToInteger(double value, Integer& out);

// Conversion to a 32-bit float; false when the value is beyond its range.
bool ToSingle(double value, Single& out);

// The "plain" text of a number: no leading blank, "-" for negatives, a "0"
// before the point of a fraction, up to 7 significant digits for a Single
// and 15 for a Double ("480", "397.5", "-1", "0.5").
QString PlainSingle(Single value);
QString PlainDouble(Double value);
inline QString PlainInt(long value) { return QString::number(value); }
// PlainSingle never in exponent form: the digits written out in full
// ("0.000001" where PlainSingle gives "1E-06", "123456800").
QString DecimalSingle(Single value);

// The "signed-width" text: a blank for a value that is not negative ("-"
// otherwise), then the digits as in plain but without a "0" before the point
// of a fraction below 1 (" 480", " .5", "-1").
QString SignedWidthSingle(Single value);
QString SignedWidthDouble(Double value);
QString SignedWidthInt(long value);

// The "printed number": signed-width and one blank.
QString PrintedSingle(Single value);
QString PrintedInt(long value);

// The patterns "0", "0.0", "0.00", "0.000", "0.000000" and "0 " (the whole
// number and one blank); any other pattern text gives the plain Double text.
QString FormatPattern(double value, const QString& pattern);

// Print zones are 14 columns wide and start at columns 1, 15, 29, ...: pads
// the line with blanks to the start of the next zone.
void PadToNextZone(QString& line);

// Pads the line with blanks so that the next character is at `column`
// (1-based); a line already at or past it is left as it is.
void PadToColumn(QString& line, int column);

}  // namespace kobrix
