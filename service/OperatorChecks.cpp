/*
 * Checks an operator's code or name against the width of its column in the operator table's
 * schema, so that every writer of an operator uses the same limit, message and input hint. The
 * width is read from the schema model on each call through OperatorFieldBytes, which both
 * OperatorValueTooLong and OperatorFieldHint use.
 */
#include "service/OperatorChecks.h"

#include "common/GbkText.h"
#include "common/ReturnSchema.h"
#include "service/SchemaModel.h"

namespace {

const char *operatorColumnName(OperatorField field)
{
    // Any field other than Code maps to the name column.
    return field == OperatorField::Code ? "f_zybm" : "f_zymc";
}

} // namespace

int OperatorFieldBytes(OperatorField field)
{
    const TableSchema *table = SchemaTable(QLatin1String(ReturnSchema::kOperatorTable));
    const ColumnSchema *column = table ? table->column(QString::fromLatin1(operatorColumnName(field))) : nullptr;
    // A missing table or column stops a debug build here; a release build gets 0, which
    // OperatorValueTooLong treats as no limit.
    Q_ASSERT(column);
    return column ? column->size : 0;
}

QString OperatorValueTooLong(OperatorField field, const QString &label, const QString &value)
{
    const int size = OperatorFieldBytes(field);
    const int length = GbkLength(value);
    // With a size of 10, a 10-byte value passes and an 11-byte value gets the message.
    if (size <= 0 || length <= size)
        return QString();
    return QStringLiteral("%1 \"%2\" is %3 bytes long; the operator %4 column (%5.%6) holds %7 "
                          "(a character beyond ASCII counts 2)")
        .arg(label, value, QString::number(length),
             field == OperatorField::Code ? QStringLiteral("code") : QStringLiteral("name"),
             QLatin1String(ReturnSchema::kOperatorTable), QLatin1String(operatorColumnName(field)),
             QString::number(size));
}

QString OperatorFieldHint(OperatorField field)
{
    return QStringLiteral("最多 %1 字节，一个汉字占 2 字节").arg(OperatorFieldBytes(field));
}
