/*
 * Builds the SQL text of the deletion audit: INSERT … SELECT statements that copy the rows a
 * DELETE is about to remove into the audit table, and the SELECT that reads the audit back. Every
 * record statement writes the columns of Columns(): five stamp columns, the eight setting fields,
 * then the record's code and name. Both Record functions build their value list in that same
 * order, so stampValues, SettingFields and the two trailing values must stay aligned with
 * Columns(). Stamp texts go through SqlQuote, while table names, field names and the condition are
 * inserted as given.
 */
#include "common/DeletionAudit.h"

#include "common/ReturnSchema.h"
#include "common/SqlText.h"

#include <QHash>

namespace DeletionAudit {

namespace {

QString auditTable()
{
    return QLatin1String(ReturnSchema::kDeletionAuditTable);
}

// The stamp's four texts as literals, each through the one quoting routine.
QStringList stampValues(const Stamp &stamp, const QString &table)
{
    // The order matches the first five audit columns: date, time, operator code, source, table
    // name.
    return {SqlQuote(stamp.date), SqlQuote(stamp.time), SqlQuote(stamp.operatorCode), SqlQuote(stamp.source),
            SqlQuote(table)};
}

QString insertSelect(const QStringList &values, const QString &table, const QString &condition)
{
    // For example, the condition "f_dcbm='01'" gives "insert into tbgbscjl (f_scrq,…) select '…',…
    // from tbddzx_thsp where f_dcbm='01'"; an empty condition drops the where clause, so every row
    // is copied.
    return QStringLiteral("insert into %1 (%2) select %3 from %4%5")
        .arg(auditTable(), Columns().join(QLatin1Char(',')), values.join(QLatin1Char(',')), table,
             condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition);
}

} // namespace

Stamp StampAt(const QString &serviceDateTime, const QString &operatorCode, const QString &source)
{
    // The braces follow Stamp's member order (operatorCode, date, time, source), not the argument
    // order. The first eight characters become the date and the next eight the time; a shorter
    // text gives shorter or empty parts.
    return {operatorCode, serviceDateTime.left(8), serviceDateTime.mid(8, 8), source};
}

const QStringList &Columns()
{
    // Built once: 5 stamp columns + 8 setting fields + 2 record columns = 15, the same count as
    // each values list.
    static const QStringList columns = QStringList{QStringLiteral("f_scrq"), QStringLiteral("f_scsj"),
                                                   QStringLiteral("f_czybm"), QStringLiteral("f_ly"),
                                                   QStringLiteral("f_bm")}
        + SettingFields() + QStringList{QStringLiteral("f_jlbm"), QStringLiteral("f_jlmc")};
    return columns;
}

const QStringList &SettingFields()
{
    // The order here sets both the audit columns and the order in which the Record functions
    // append their values.
    static const QStringList fields{QStringLiteral("f_dcbm"), QStringLiteral("f_bmlx"), QStringLiteral("f_bmbm"),
                                    QStringLiteral("f_spbm"), QStringLiteral("f_qsrq"), QStringLiteral("f_jsrq"),
                                    QStringLiteral("f_bz"),   QStringLiteral("f_thrq")};
    return fields;
}

QString RecordSettings(const Stamp &stamp, const QString &table, const QString &condition)
{
    // The live tables differ in their columns: what one lacks is kept empty.
    QStringList tableColumns;
    // Finds the kind whose live table is `table`. For kReturnDateTable the columns are f_dcbm,
    // f_bmlx, f_bmbm and f_thrq, so f_spbm, f_qsrq, f_jsrq and f_bz are copied as ''. A table that
    // matches no kind leaves every setting field empty.
    for (int kind = 0; kind < ReturnSchema::kKindCount; ++kind)
        if (ReturnSchema::LiveTable(kind) == table)
            tableColumns = ReturnSchema::Columns(kind == ReturnSchema::KindNonReturnable ? ReturnSchema::kNonReturnableColumns
                                                 : kind == ReturnSchema::KindReturnable  ? ReturnSchema::kReturnableColumns
                                                                                         : ReturnSchema::kReturnDateColumns);
    QStringList values = stampValues(stamp, table);
    for (const QString &field : SettingFields())
        values.append(tableColumns.contains(field) ? field : QStringLiteral("''"));
    // Settings rows leave f_jlbm and f_jlmc empty.
    values << QStringLiteral("''") << QStringLiteral("''");
    return insertSelect(values, table, condition);
}

QString RecordMasterRows(const Stamp &stamp, const QString &table, const QString &keyField, const QString &nameField,
                         const QString &goodsField, const QString &condition)
{
    QStringList values = stampValues(stamp, table);
    for (const QString &field : SettingFields())
        values.append(field == QLatin1String("f_spbm") && !goodsField.isEmpty() ? goodsField : QStringLiteral("''"));
    // keyField fills f_jlbm; nameField fills f_jlmc, or '' when it is empty.
    values << keyField << (nameField.isEmpty() ? QStringLiteral("''") : nameField);
    return insertSelect(values, table, condition);
}

const QStringList &QueryFields()
{
    // These are the audit columns with f_czymc added after f_czybm, 16 fields in all.
    static const QStringList fields = QStringList{QStringLiteral("f_scrq"), QStringLiteral("f_scsj"),
                                                  QStringLiteral("f_czybm"), QStringLiteral("f_czymc"),
                                                  QStringLiteral("f_ly"), QStringLiteral("f_bm")}
        + SettingFields() + QStringList{QStringLiteral("f_jlbm"), QStringLiteral("f_jlmc")};
    return fields;
}

QString QueryStatement(const QString &fromDate, const QString &toDate)
{
    QStringList selected;
    for (const QString &field : QueryFields())
        selected.append(field == QLatin1String("f_czymc") ? QStringLiteral("zy.f_zymc f_czymc") : QStringLiteral("sc.") + field);
    // The left join keeps audit rows whose operator code has no operator row; their name comes
    // back NULL. The dates compare as text, which is chronological for YYYYMMDD.
    return QStringLiteral("select %1 from %2 sc left join %3 zy on zy.f_zybm=sc.f_czybm where sc.f_scrq>=%4 and "
                          "sc.f_scrq<=%5 order by sc.f_scrq,sc.f_scsj")
        .arg(selected.join(QLatin1Char(',')), auditTable(), QLatin1String(ReturnSchema::kOperatorTable),
             SqlQuote(fromDate), SqlQuote(toDate));
}

QString FieldTitle(const QString &field)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("f_scrq"), QStringLiteral("删除日期")}, {QStringLiteral("f_scsj"), QStringLiteral("删除时间")},
        {QStringLiteral("f_czybm"), QStringLiteral("操作员编码")}, {QStringLiteral("f_czymc"), QStringLiteral("操作员名称")},
        {QStringLiteral("f_ly"), QStringLiteral("来源")}, {QStringLiteral("f_bm"), QStringLiteral("表")},
        {QStringLiteral("f_dcbm"), QStringLiteral("配送中心编码")}, {QStringLiteral("f_bmlx"), QStringLiteral("部门类型")},
        {QStringLiteral("f_bmbm"), QStringLiteral("部门编码")}, {QStringLiteral("f_spbm"), QStringLiteral("商品编码")},
        {QStringLiteral("f_qsrq"), QStringLiteral("起始日期")}, {QStringLiteral("f_jsrq"), QStringLiteral("结束日期")},
        {QStringLiteral("f_bz"), QStringLiteral("备注")}, {QStringLiteral("f_thrq"), QStringLiteral("退货日期")},
        {QStringLiteral("f_jlbm"), QStringLiteral("档案编码")}, {QStringLiteral("f_jlmc"), QStringLiteral("档案名称")}};
    // A field with no title is shown by its own name.
    return titles.value(field, field);
}

} // namespace DeletionAudit
