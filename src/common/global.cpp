/*
 * Small helpers shared across the module: conditional picks, a strict 64-bit integer check, zero
 * padding, year-month ranges turned into one SQL text per month, message lists joined into an
 * error text, separator-delimited fields and INI file access. The INI routines chain together:
 * ReadIniString and WriteIniString resolve the path through IniFilePath, which falls back to
 * IniFileFolder, which picks either the executable's folder or the user's config folder.
 * MonthsBetween uses monthStart both to validate its two bounds and to step back one month at a
 * time, and UnionOverMonths builds on MonthsBetween.
 */
#include "common/global.h"

#include "common/IniFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

QString IIfStr(bool condition, const QString &whenTrue, const QString &whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

std::int32_t IIfInt(bool condition, std::int32_t whenTrue, std::int32_t whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

bool IsInteger(const QString &text)
{
    // Blank text fails at once. Only plain spaces are skipped below, so a leading tab or any
    // trailing blank makes the text fail in the digit loop.
    if (text.trimmed().isEmpty())
        return false;
    int i = 0;
    const int n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return false;
    // Accumulate as a negative number so that the minimum value fits.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        const int digit = c.unicode() - '0';
        // Overflow guard: value*10 - digit must stay >= lowest, that is value >= (lowest + digit)
        // / 10. Division truncates toward zero, which for this negative quotient is the ceiling
        // that the integer comparison needs.
        if (value < (lowest + digit) / 10)
            return false;
        value = value * 10 - digit;
    }
    // A positive text whose magnitude is exactly 2^63 fits only as a negative. For example,
    // "-9223372036854775808" passes and "9223372036854775808" fails.
    return negative || value != lowest;
}

QString ZeroPadNumber(int width, bool cut, std::int64_t value)
{
    const QString s = QString::number(value);
    // Example: width 5 and value 42 give "00042". Width 2 with value 12345 gives "45" with cut and
    // "12345" without; a negative width with cut gives an empty text.
    if (width < s.size())
        return cut ? s.right(std::max(width, 0)) : s;
    return QString(width - s.size(), QLatin1Char('0')) + s;
}

namespace {

QDate monthStart(const QString &yearMonth)
{
    // Accepts exactly six digits, and the code-point check limits them to ASCII.
    bool ok = yearMonth.size() == 6;
    for (const QChar c : yearMonth)
        ok = ok && c.isDigit() && c.unicode() < 128;
    // Day 15 is used so that stepping back 30 days always lands in the previous month, whatever
    // its length. QDate rejects a month outside 1–12, which makes the date invalid and throws.
    const QDate date = ok ? QDate(yearMonth.left(4).toInt(), yearMonth.mid(4).toInt(), 15) : QDate();
    if (!date.isValid())
        throw MonthConversionError(QStringLiteral("'%1' is not a valid year-month").arg(yearMonth).toStdString());
    return date;
}

} // namespace

void MonthsBetween(const QString &first, const QString &last, QStringList &months)
{
    months.clear();
    // Both bounds are checked before any month is added, so a bad bound throws with `months` left
    // empty.
    monthStart(first);
    monthStart(last);
    QString m = last;
    // Six-digit texts compare as strings in date order. Example: first 202311 and last 202402 give
    // 202402, 202401, 202312, 202311. From 202403, 15 March minus 30 days is 14 February, which
    // gives 202402.
    while (m >= first) {
        months.append(m);
        m = monthStart(m).addDays(-30).toString(QStringLiteral("yyyyMM"));
    }
}

QString UnionOverMonths(const QString &sqlTemplate, const QString &first, const QString &last,
                        bool useUnion)
{
    QStringList months;
    MonthsBetween(first, last, months);
    // MonthsBetween lists the newest month first; sorting gives the ascending order of the union
    // parts.
    std::sort(months.begin(), months.end());
    QString result;
    for (qsizetype i = 0; i < months.size(); ++i) {
        // The joiner goes only between parts, so an empty range gives an empty text. Example:
        // three months with useUnion false give part1 Union All part2 Union All part3.
        if (i > 0)
            result += useUnion ? QStringLiteral(" Union ") : QStringLiteral(" Union All ");
        QString copy = sqlTemplate;
        copy.replace(QLatin1String(kMonthPlaceholder), QLatin1String(ReturnSchema::kMonthPrefix) + months.at(i),
                     Qt::CaseSensitive);
        result += copy;
    }
    return result;
}

QString BuildErrorText(const QVariant &messages, const QString &header)
{
    const QString lineBreak = QStringLiteral("\r\n");
    QString text = header.isEmpty() ? QString() : header + lineBreak;
    if (messages.typeId() == QMetaType::QVariantList || messages.typeId() == QMetaType::QStringList) {
        for (const QVariant &element : messages.toList())
            text += element.toString() + lineBreak;
    } else {
        text += QStringLiteral("未知错误！") + lineBreak;
    }
    // Drops the final CRLF. With an empty header and no messages the text is already empty and
    // stays so; with a header but no messages, the header's own line break is the one removed.
    text.chop(2);
    return text;
}

int CountFields(const QString &text, QChar separator)
{
    // There is one more field than there are separators: "a;b;" counts 3 and "" counts 0.
    return text.isEmpty() ? 0 : 1 + int(text.count(separator));
}

QString GetField(const QString &text, QChar separator, int fieldNumber)
{
    int start = 0;
    int end = int(text.size());
    int seen = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != separator)
            continue;
        ++seen;
        // fieldNumber is 1-based: the field starts after separator fieldNumber-1 and ends at
        // separator fieldNumber. Example: in "a;b;c", field 2 starts at index 2 and ends at 3,
        // giving "b".
        if (seen == fieldNumber - 1)
            start = i + 1;
        if (seen == fieldNumber) {
            end = i;
            break;
        }
    }
    const QString field = text.mid(start, std::max(end - start, 0));
    // When no separator bounds the field, as for a number past the last field, for field 0 or for
    // text with no separator, the slice is the whole text and comes back empty.
    return field == text ? QString() : field;
}

QString HostExecutableFolder()
{
    // applicationDirPath needs an application object; without one, the working directory is used.
    QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString IniFileFolderFor(const QString &executableFolder)
{
    // The INI file is saved by writing a new file beside it and renaming it,
    // so it is the folder that must be writable, not only the file.
    const QFileInfo folder(executableFolder);
    if (folder.isDir() && folder.isWritable())
        return executableFolder;
    QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (config.isEmpty() || !QDir().mkpath(config))
        return executableFolder; // the write then fails with the executable's folder named
    if (!config.endsWith(QLatin1Char('/')))
        config += QLatin1Char('/');
    return config;
}

QString IniFileFolder()
{
    return IniFileFolderFor(HostExecutableFolder());
}

QString IniFilePath(const QString &fileName, const QString &folder)
{
    const bool useFolder = !folder.isEmpty() && folder != QLatin1String("\\") && folder != QLatin1String("/");
    return (useFolder ? folder : IniFileFolder()) + fileName;
}

QString ReadIniString(const QString &fileName, const QString &section, const QString &key,
                      const QString &defaultValue, const QString &folder)
{
    const IniFile ini(IniFilePath(fileName, folder));
    // When value gives no result for the section and key, defaultValue is returned.
    return ini.value(section, key).value_or(defaultValue);
}

void WriteIniString(const QString &fileName, const QString &section, const QString &key,
                    const QString &value, const QString &folder)
{
    const QString path = IniFilePath(fileName, folder);
    IniFile ini(path);
    ini.setValue(section, key, value);
    // A failed save is raised as IniWriteError naming the full path, so callers can see which file
    // could not be written.
    if (!ini.save())
        throw IniWriteError(QStringLiteral("cannot write %1").arg(path).toStdString());
}

bool SplitTrimmed(const QString &separator, const QString &text, QStringList &items)
{
    items.clear();
    QString rest = text;
    if (!separator.isEmpty()) {
        // Each pass takes the text before the next separator and carries on after it. An empty
        // separator skips the loop and yields the whole trimmed text as one item.
        for (qsizetype at = rest.indexOf(separator); at >= 0; at = rest.indexOf(separator)) {
            items.append(rest.left(at).trimmed());
            rest = rest.mid(at + separator.size());
        }
    }
    items.append(rest.trimmed());
    // Example: "a, ,b" split at "," gives "a", "", "b" and returns false. An empty text gives one
    // empty item and also returns false.
    return std::none_of(items.cbegin(), items.cend(), [](const QString &s) { return s.isEmpty(); });
}

QVariant StringsToVariantArray(const QStringList &texts)
{
    // No texts give an invalid QVariant rather than an empty list.
    if (texts.isEmpty())
        return QVariant();
    QVariantList array;
    array.reserve(texts.size());
    for (const QString &t : texts)
        array.append(t);
    return array;
}
