/*
 * Turns text into numbers and numbers into text without using the locale. On the way in,
 * NumberCore checks the text and rewrites it in the form std::from_chars accepts, and ParseNumber
 * or LeadingNumber converts the result; ToInteger and ToSingle then narrow a double with a range
 * check. On the way out, Decompose gives rounded digits and an exponent, NumberText lays them out,
 * and the signed-width and printed forms add blanks around that. FormatPattern handles fixed
 * decimals separately. No state is kept between calls.
 */
#include "core/numtext.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kobrix {

namespace {

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// ASCII digits only, unlike QChar::isDigit, so the conversion to char in NumberCore loses nothing.
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Recognises [blanks][sign][digits][.digits][E[sign]digits][blanks] and
// returns the number's characters in C form, or an empty string. With
// `prefix` only the start of the text has to be a number: what follows it
// (an exponent mark without digits included) is left out.
std::string NumberCore(const QString& text, bool prefix = false)
{
    int i = 0;
    const int n = text.size();
    while (i < n && IsBlank(text.at(i)))
        ++i;
    std::string out;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        // A plus sign is dropped because std::from_chars does not accept one in front of a number.
        if (text.at(i) == QLatin1Char('-'))
            out += '-';
        ++i;
    }
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." and
    // "-" do not.
    int digits = 0;
    while (i < n && IsDigit(text.at(i))) {
        out += char(text.at(i).unicode());
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        out += '.';
        ++i;
        while (i < n && IsDigit(text.at(i))) {
            out += char(text.at(i).unicode());
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return {};
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E') ||
                  text.at(i) == QLatin1Char('d') || text.at(i) == QLatin1Char('D'))) {
        // An exponent mark of either letter and case becomes "e": "1D3" gives "1e3". The exponent
        // is collected apart and joined to the number only once it has a digit, so with `prefix`
        // the text "12e+" still gives "12".
        std::string exp = "e";
        int j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-'))) {
            exp += char(text.at(j).unicode());
            ++j;
        }
        int expDigits = 0;
        while (j < n && IsDigit(text.at(j))) {
            exp += char(text.at(j).unicode());
            ++j;
            ++expDigits;
        }
        if (expDigits > 0) {
            out += exp;
            i = j;
        } else if (!prefix) {
            return {};
        }
    }
    if (prefix)
        return out;
    while (i < n && IsBlank(text.at(i)))
        ++i;
    if (i != n)
        return {};
    if (out == "-" || out == ".")
        return {};
    return out;
}

// Significant digits and decimal exponent of |value| rounded to `digits`
// significant digits: value = 0.d1d2d3... * 10^(exp+1).
void Decompose(double value, int digits, std::string& mantissa, int& exponent)
{
    // The exponent is taken after rounding, so a carry is already in it: 9.99999999 with 7 digits
    // prints as 1.000000e+01, giving mantissa "1" and exponent 1. 397.5 gives "3975" and 2.
    // Trailing zeros are removed, but one digit stays.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             digits - 1);
    std::string s(buf, res.ptr);
    const auto e = s.find('e');
    exponent = std::stoi(s.substr(e + 1));
    mantissa.clear();
    for (size_t k = 0; k < e; ++k)
        if (s[k] != '.')
            mantissa += s[k];
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
}

// Plain text with `digits` significant digits; `leadingZero` puts a "0"
// before the point of a fraction below 1; without `exponent` a number too
// small or too large for the plain form is written out in full.
QString NumberText(double value, int digits, bool leadingZero, bool exponent = true)
{
    // Negative zero compares equal to 0 and so gets no sign. This "0" is also returned when
    // `leadingZero` is false, so the text is never just a point.
    if (value == 0 || std::isnan(value))
        return QStringLiteral("0");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-1.#INF") : QStringLiteral("1.#INF");
    std::string m;
    int exp = 0;
    Decompose(value, digits, m, exp);
    std::string out = value < 0 ? "-" : "";
    // With 7 digits, 1234567 (exponent 6) stays plain and 12345678 becomes "1.234568E+07". At the
    // small end 0.00001 stays plain and 0.000001 becomes "1E-06". The exponent has at least two
    // digits.
    if (exponent && (exp >= digits || exp < -5)) {
        out += m.substr(0, 1);
        if (m.size() > 1)
            out += "." + m.substr(1);
        const int a = std::abs(exp);
        out += exp < 0 ? "E-" : "E+";
        if (a < 10)
            out += '0';
        out += std::to_string(a);
    } else if (exp < 0) {
        if (leadingZero)
            out += "0";
        // The exponent gives the zeros after the point: 0.05 has exponent -2, hence one zero and
        // then "5".
        out += "." + std::string(size_t(-exp - 1), '0') + m;
    } else {
        // A whole number gets back the zeros that Decompose removed: 480 arrives as "48" with
        // exponent 2 and needs one more. Otherwise the point goes after exp + 1 digits, so "3975"
        // becomes "397.5".
        if (int(m.size()) <= exp + 1) {
            out += m + std::string(size_t(exp + 1 - int(m.size())), '0');
        } else {
            out += m.substr(0, size_t(exp + 1)) + "." + m.substr(size_t(exp + 1));
        }
    }
    return QString::fromLatin1(out.c_str());
}

QString SignedWidth(const QString& plainWithoutZero, bool negative)
{
    if (negative)
        return plainWithoutZero;  // already carries its "-"
    return QLatin1Char(' ') + plainWithoutZero;
}

}  // namespace

bool IsNumeric(const QString& text) { return !NumberCore(text).empty(); }

// Gives 0 as well when the leading number is outside the range of a double, so a caller cannot
// tell that from a real 0; ParseNumber reports failures.
double LeadingNumber(const QString& text)
{
    const std::string core = NumberCore(text, true);
    double v = 0;
    if (core.empty() || std::from_chars(core.c_str(), core.c_str() + core.size(), v).ec != std::errc())
        return 0;
    return v;
}

bool ParseNumber(const QString& text, double& value)
{
    const std::string core = NumberCore(text);
    if (core.empty())
        return false;
    double v = 0;
    const char* first = core.c_str();
    auto res = std::from_chars(first, first + core.size(), v);
    // The sign of the exponent tells the two cases apart: "1E-400" gives 0, "1E400" returns false.
    if (res.ec == std::errc::result_out_of_range) {
        // an underflow reads as 0; an overflow is no number we can hold
        if (core.find("e-") != std::string::npos) {
            v = 0;
        } else {
            return false;
        }
    } else if (res.ec != std::errc() || res.ptr != first + core.size()) {
        return false;
    }
    value = v;
    return true;
}

// Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }

bool ToInteger(double value, Integer& out)
{
    // NaN has to be stopped here, since both range comparisons below would be false for it.
    if (!std::isfinite(value))
        return false;
    // The range is tested after rounding: 32767.4 fits as 32767, while 32767.5 rounds to 32768 and
    // is refused.
    const double r = RoundHalfEven(value);
    if (r < std::numeric_limits<Integer>::min() || r > std::numeric_limits<Integer>::max())
        return false;
    out = Integer(r);
    return true;
}

bool ToSingle(double value, Single& out)
{
    if (std::isnan(value) || std::fabs(value) > double(std::numeric_limits<Single>::max()))
        return false;
    out = Single(value);
    return true;
}

// Seven digits hide the noise of widening a Single: 0.1 becomes 0.10000000149 as a double and
// still prints as "0.1".
QString PlainSingle(Single value) { return NumberText(double(value), 7, true); }
QString PlainDouble(Double value) { return NumberText(value, 15, true); }
QString DecimalSingle(Single value) { return NumberText(double(value), 7, true, false); }

QString SignedWidthSingle(Single value)
{
    return SignedWidth(NumberText(double(value), 7, false), value < 0);
}

QString SignedWidthDouble(Double value)
{
    return SignedWidth(NumberText(value, 15, false), value < 0);
}

QString SignedWidthInt(long value) { return SignedWidth(QString::number(value), value < 0); }

QString PrintedSingle(Single value) { return SignedWidthSingle(value) + QLatin1Char(' '); }
QString PrintedInt(long value) { return SignedWidthInt(value) + QLatin1Char(' '); }

QString FormatPattern(double value, const QString& pattern)
{
    // Stays -1 for an unlisted pattern, which selects the plain text below, as does an infinite or
    // NaN value.
    int decimals = -1;
    bool trailingBlank = false;
    if (pattern == QLatin1String("0"))
        decimals = 0;
    else if (pattern == QLatin1String("0 ")) {
        decimals = 0;
        trailingBlank = true;
    } else if (pattern == QLatin1String("0.0"))
        decimals = 1;
    else if (pattern == QLatin1String("0.00"))
        decimals = 2;
    else if (pattern == QLatin1String("0.000"))
        decimals = 3;
    else if (pattern == QLatin1String("0.000000"))
        decimals = 6;
    if (decimals < 0 || !std::isfinite(value))
        return PlainDouble(value);
    // The longest result has 309 digits before the point, plus a sign, the point and 6 decimals,
    // which fits.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, res.ptr);
    // A negative value that rounds to zero loses its sign: -0.04 with "0.0" gives "0.0".
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);  // no "-0"
    QString out = QString::fromLatin1(s.c_str());
    if (trailingBlank)
        out += QLatin1Char(' ');
    return out;
}

void PadToNextZone(QString& line)
{
    // At least one blank is added: a line of 5 characters grows to 14, and one of exactly 14 grows
    // to 28.
    const int target = (line.size() / 14 + 1) * 14;
    line += QString(target - line.size(), QLatin1Char(' '));
}

void PadToColumn(QString& line, int column)
{
    // The line must hold column - 1 characters: for column 10, a line of 4 gets 5 blanks.
    if (line.size() < column - 1)
        line += QString(column - 1 - line.size(), QLatin1Char(' '));
}

}  // namespace kobrix
