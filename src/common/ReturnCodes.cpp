/*
 * Looks up the code/caption tables of ReturnCodes.h by linear scan and builds SQL CASE expressions
 * from them. Codes compare as Latin-1; captions are decoded from UTF-8 on each comparison. The
 * first match wins.
 */
#include "common/ReturnCodes.h"

#include "common/SqlText.h"

#include <stdexcept>

namespace ReturnSchema {

namespace {

const CodeCaption *entryOfCode(CodeMap map, const QString &code)
{
    for (const CodeCaption &entry : map)
        if (code == QLatin1String(entry.code))
            return &entry;
    return nullptr;
}

} // namespace

QString CaptionOf(CodeMap map, const QString &code, const QString &otherwise)
{
    const CodeCaption *entry = entryOfCode(map, code);
    return entry ? QString::fromUtf8(entry->caption) : otherwise;
}

QString CodeOf(CodeMap map, const QString &caption, const QString &otherwise)
{
    for (const CodeCaption &entry : map)
        if (caption == QString::fromUtf8(entry.caption))
            return QLatin1String(entry.code);
    return otherwise;
}

QString BillKindCaption(int kind)
{
    // For example, kind 5 becomes "5", which is not in the map, so the result is the default empty
    // string.
    return CaptionOf(kBillKinds, QString::number(kind));
}

QString CaseExpression(const QString &column, CodeMap map, std::initializer_list<const char *> codes)
{
    QString sql = QStringLiteral("case ") + column;
    const auto addArm = [&sql](const CodeCaption &entry) {
        // Both the code and the caption are quoted through SqlQuote.
        sql += QStringLiteral(" when ") + SqlQuote(QLatin1String(entry.code)) + QStringLiteral(" then ")
            + SqlQuote(QString::fromUtf8(entry.caption));
    };
    // With an empty list the map's own order is used; the loop below then runs zero times, so arms
    // are never added twice.
    if (codes.size() == 0) {
        for (const CodeCaption &entry : map)
            addArm(entry);
    }
    for (const char *code : codes) {
        const CodeCaption *entry = entryOfCode(map, QLatin1String(code));
        if (!entry)
            throw std::invalid_argument("CaseExpression: a code the map does not have");
        addArm(*entry);
    }
    return sql + QStringLiteral(" end");
}

QString DepartmentTypeCase(const QString &column)
{
    return CaseExpression(column, kDepartmentTypes, {kDeptSpecific, kDeptClass, kDeptAll});
}

} // namespace ReturnSchema
