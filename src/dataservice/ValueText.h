// Conversions between numbers and their text, shared by the result table and
// the filter: one notion of "a text that is a number" for the whole data layer.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace ValueText {

// The shortest decimal text that reads back as the same double ("2.5", "0.1",
// "1e+20"); integral values print without a fraction ("3").
QString fromFloat(double value);

// The text as a 64-bit integer: optional sign and decimal digits, blanks
// around allowed. Nothing for anything else (fractions, overflow, empty).
std::optional<qint64> toInteger(QStringView text);

// The text as a finite number (integer or decimal, exponent allowed, blanks
// around allowed). Nothing for anything else.
std::optional<double> toNumber(QStringView text);

// The double rounded to the nearest integer; nothing when out of range or not finite.
std::optional<qint64> roundToInteger(double value);

} // namespace ValueText
