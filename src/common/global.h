// Small shared routines of the module: choosing by a condition, integer checks,
// zero-padded numbers, months and the UNION over month tables, error texts from
// the data service, the INI file, and separator-delimited fields.
#pragma once

#include "common/ReturnSchema.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <stdexcept>

// Raised when a year-month text is not a valid YYYYMM.
class MonthConversionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Raised when the INI file cannot be written.
class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr char kIniFileName[] = "Halvanepos.ini";
using ReturnSchema::kMonthPlaceholder;

QString IIfStr(bool condition, const QString &whenTrue, const QString &whenFalse);
std::int32_t IIfInt(bool condition, std::int32_t whenTrue, std::int32_t whenFalse);

// True when the text, not blank, converts whole to a signed 64-bit integer
// (leading blanks and a sign allowed, nothing after the digits).
bool IsInteger(const QString &text);

// Decimal text of `value` padded with zeros in front to `width`; when the text
// is longer than `width` it is cut to its last `width` characters if `cut`.
QString ZeroPadNumber(int width, bool cut, std::int64_t value);

// Fills `months` with the year-months from `last` down to `first`, newest
// first; empty when last < first. Throws MonthConversionError on a bad month.
void MonthsBetween(const QString &first, const QString &last, QStringList &months);

// Repeats `sqlTemplate` for every month from `first` to `last` (ascending),
// replacing "tb000000" with "tb" + month, joined by " Union " or " Union All ".
QString UnionOverMonths(const QString &sqlTemplate, const QString &first, const QString &last,
                        bool useUnion);

// Joins the service's array of messages into one text under `header`;
// "未知错误！" when `messages` is not an array. (The overload that also shows the
// text in a message box lives with the widgets.)
QString BuildErrorText(const QVariant &messages, const QString &header);

int CountFields(const QString &text, QChar separator);
QString GetField(const QString &text, QChar separator, int fieldNumber);

// The folder of the host executable, with a trailing "/".
QString HostExecutableFolder();
// The folder the INI files live in when no folder is named: the executable's
// folder (with a trailing "/") when it can be written to, as in a build tree;
// else the user's config folder, created when missing, as for a host installed
// in a system folder.
QString IniFileFolderFor(const QString &executableFolder);
// IniFileFolderFor the host executable's folder.
QString IniFileFolder();
// Full name of an INI file: `folder` + name when the folder is neither empty
// nor a lone separator, else IniFileFolder() + name.
QString IniFilePath(const QString &fileName, const QString &folder);
QString ReadIniString(const QString &fileName, const QString &section, const QString &key,
                      const QString &defaultValue, const QString &folder = QString());
// Throws IniWriteError when the file cannot be written.
void WriteIniString(const QString &fileName, const QString &section, const QString &key,
                    const QString &value, const QString &folder = QString());

// Splits `text` at every `separator`, trimming each part; true when no part is empty.
bool SplitTrimmed(const QString &separator, const QString &text, QStringList &items);

// A variant array (QVariantList) of the texts, or an unassigned variant for none.
QVariant StringsToVariantArray(const QStringList &texts);
