#pragma once

#include <QString>
#include <QtGlobal>

// Numbers in stored texts: always "." as the decimal separator and no thousands separator,
// whatever the locale, so that texts written anywhere read back everywhere.
namespace zorvex {

// General format with 15 significant digits: fixed notation, or scientific ("1.79769313486232E308",
// "1E-6") when the value needs 16 or more integer digits or its magnitude is below 1E-5.
QString formatGeneral(double value);

// Fixed notation with the given number of decimals; a decimal tie rounds away from zero.
QString formatFixed(double value, int decimals);

// Fixed notation as a person reads it in the takeoff windows: the value rounded to `precision`
// significant digits (halves away from zero), then written with `decimals` decimals, padded with
// zeros. A value with more integer digits than `precision` is written in scientific notation with
// that many digits ("1.2346E20").
QString formatFixedPrecision(double value, int precision, int decimals);

// Fixed notation with the given decimals, padded with blanks on the left to `width` characters
// ("%10.4f": "  240.0000").
QString formatFixedWidth(double value, int width, int decimals);

// A coordinate as stored in point lines: whole values as integers, others with three decimals.
QString formatCoordinate(double value);

// Real to integer: halves go to the even neighbour. Values outside the range saturate.
qint64 roundHalfEven(double value);
int roundHalfEvenInt(double value);

// Truncation toward zero, saturating like roundHalfEven.
int truncToInt(double value);

// Integer multiply-divide with a 64-bit intermediate; halves round away from zero.
// Gives -1 when the divisor is 0 or the result does not fit in 32 bits.
int mulDiv(int number, int numerator, int denominator);

// Integer text: optional leading blanks and sign, decimal digits, or hexadecimal after "$" or "0x".
bool tryParseInt(const QString& text, int& value);
int parseIntDef(const QString& text, int defaultValue);

// Real text with "." as the decimal separator; leading and trailing blanks are allowed.
bool tryParseReal(const QString& text, double& value);
double parseRealDef(const QString& text, double defaultValue);

} // namespace zorvex
