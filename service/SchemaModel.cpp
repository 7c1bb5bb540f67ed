/*
 * Describes the whole schema as one fixed list of TableSchema values: base data, live settings,
 * the service's own tables, and month tables whose names start with the month placeholder.
 * SchemaTables() builds the list on first use and returns the same object afterwards. Pointers
 * handed out by column() and SchemaTable() therefore stay valid for the program's life.
 * SchemaFingerprint() hashes every table, column, key and index into one text. SchemaTextSize()
 * gives the largest declared size of a text column name.
 */
#include "service/SchemaModel.h"

#include "common/global.h"

#include <QCryptographicHash>
#include <QHash>

namespace {

// Only text columns carry a size. Integer and real columns get 0.
ColumnSchema text(const char *name, int size) { return {QString::fromLatin1(name), ColumnType::Text, size}; }
ColumnSchema integer(const char *name) { return {QString::fromLatin1(name), ColumnType::Integer, 0}; }
ColumnSchema real(const char *name) { return {QString::fromLatin1(name), ColumnType::Real, 0}; }

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *n : list)
        result.append(QString::fromLatin1(n));
    return result;
}

// Every index built here is non-unique.
IndexSpec index(std::initializer_list<const char *> columns) { return {names(columns), false}; }

// Code trees: departments, department classes and goods share f_jb/f_mj.
QList<TableSchema> baseDataTables()
{
    // Each entry gives the name, the columns, the primary key columns and the indexes. Their order
    // feeds SchemaFingerprint(), so reordering tables or columns changes the fingerprint.
    return {
        {QLatin1String(ReturnSchema::kDepartmentTable),
         {text("f_bmbm", 12), text("f_bmmc", 40), text("f_bmlx", 2), integer("f_jb"), integer("f_mj"),
          integer("f_pszq"), text("f_kzbz", 1), text("f_bmflbm", 12)},
         names({"f_bmbm"}),
         {index({"f_bmlx"}), index({"f_bmmc"})}},
        {QLatin1String(ReturnSchema::kDepartmentClassTable),
         {text("f_bmflbm", 12), text("f_bmflmc", 40), integer("f_jb"), integer("f_mj")},
         names({"f_bmflbm"}),
         {}},
        {QLatin1String(ReturnSchema::kGoodsTable),
         {text("f_spbm", 15), text("f_spmc", 60), text("f_sphh", 20), text("f_spcd", 40),
          integer("f_phhs"), integer("f_zmqy"), text("f_ggxh", 40), real("f_sl"), real("f_xxsl"),
          text("f_jldw", 10), text("f_sccsbm", 12), integer("f_bzq"), real("f_xsdj"), real("f_hyj"),
          real("f_zhjj"), real("f_zdsj"), real("f_zgkc"), real("f_zdkc"), text("f_jdrq", 8),
          integer("f_xskz"), text("f_spfl", 15), integer("f_jb"), integer("f_mj")},
         names({"f_spbm"}),
         {index({"f_spmc"}), index({"f_jb"})}},
        // Barcodes: one row per barcode of a goods item, numbered by f_xh.
        {QLatin1String(ReturnSchema::kBarcodeTable),
         {text("f_spbm", 15), integer("f_xh"), text("f_sptm", 20), text("f_jldw", 10), real("f_dwbl"),
          text("f_zmbm", 10), text("f_ggxh", 40)},
         names({"f_spbm", "f_xh"}),
         {index({"f_sptm"})}},
        {QLatin1String(ReturnSchema::kSubCodeTable),
         {text("f_spbm", 15), text("f_zmbm", 10), text("f_zmmc", 40), text("f_ggxh", 40)},
         names({"f_spbm", "f_zmbm"}),
         {}},
        {QLatin1String(ReturnSchema::kParameterTable), {text("f_Csmc", 40), text("f_csz", 100)}, names({"f_Csmc"}), {}},
        // Operators (staff who sign bills), with the salted hash of their
        // password (or the demo marker), "1" in f_ty once disabled, and the
        // PostgreSQL login bound to them (--bind-operator).
        {QLatin1String(ReturnSchema::kOperatorTable),
         {text("f_zybm", 10), text("f_zymc", 20), text("f_mmhash", 128), text("f_ty", 1), text("f_dlm", 63)},
         names({"f_zybm"}),
         {}},
        {QLatin1String(ReturnSchema::kSupplierTable), {text("f_gysbm", 12), text("f_gysmc", 60)}, names({"f_gysbm"}),
         {}},
        {QLatin1String(ReturnSchema::kSupplierGoodsTable), {text("f_gysbm", 12), text("f_spbm", 15)},
         names({"f_gysbm", "f_spbm"}),
         {index({"f_spbm"})}},
    };
}

// The live settings tables, keyed as the entry form looks rows up.
QList<TableSchema> settingsTables()
{
    // These keys reach up to four columns, matching how rows are looked up.
    return {
        {QLatin1String(ReturnSchema::kNonReturnableTable), {text("f_dcbm", 12), text("f_spbm", 15)}, names({"f_dcbm", "f_spbm"}),
         {index({"f_spbm"})}},
        {QLatin1String(ReturnSchema::kReturnableTable),
         {text("f_dcbm", 12), text("f_bmlx", 1), text("f_bmbm", 12), text("f_spbm", 15), text("f_qsrq", 8),
          text("f_jsrq", 8), text("f_bz", 100)},
         names({"f_dcbm", "f_bmlx", "f_bmbm", "f_spbm"}),
         {index({"f_spbm"}), index({"f_bmbm"})}},
        {QLatin1String(ReturnSchema::kReturnDateTable), {text("f_dcbm", 12), text("f_bmlx", 1), text("f_bmbm", 12), text("f_thrq", 8)},
         names({"f_dcbm", "f_bmlx", "f_bmbm"}),
         {index({"f_bmbm"})}},
    };
}

// The service's own bookkeeping: the fingerprint of the schema a database
// was last brought up to, so that an opening can tell at once that nothing
// is missing.
QList<TableSchema> serviceTables()
{
    // The version table is keyed by its only column. The audit table has an empty key list, so its
    // rows get no primary key.
    return {{QLatin1String(kSchemaVersionTable), {text("f_version", 40)}, names({"f_version"}), {}},
            // 删除记录: who deleted which setting (or master-data row), when
            // and from where; rows are only ever added.
            {QLatin1String(ReturnSchema::kDeletionAuditTable),
             {text("f_scrq", 8), text("f_scsj", 8), text("f_czybm", 10), text("f_ly", 40), text("f_bm", 20),
              text("f_dcbm", 12), text("f_bmlx", 1), text("f_bmbm", 12), text("f_spbm", 15), text("f_qsrq", 8),
              text("f_jsrq", 8), text("f_bz", 100), text("f_thrq", 8), text("f_jlbm", 20), text("f_jlmc", 60)},
             {},
             {index({"f_scrq"})}}};
}

QList<TableSchema> monthTables()
{
    // Each name is the placeholder plus a suffix. nameFor() turns it into a given month's table
    // name.
    return {
        {ReturnSchema::PlaceholderTable(ReturnSchema::kStockSuffix),
         {text("f_ckbm", 12), text("f_spbm", 15), real("f_qcsl"), real("f_jhsl"), real("f_yrsl"), real("f_brsl"),
          real("f_sysl"), real("f_pssl"), real("f_xssl"), real("f_ycsl"), real("f_bcsl"), real("f_shsl"),
          real("f_phsl")},
         names({"f_ckbm", "f_spbm"}),
         {index({"f_spbm"})}},
        // A bill number is the key of its month's master table ...
        {ReturnSchema::PlaceholderTable(ReturnSchema::kBillMasterSuffix),
         {text("f_zdrq", 8), text("f_djh", 10), text("f_zdrbm", 10), text("f_zdrmc", 20), text("f_thlb", 1)},
         names({"f_djh"}),
         {index({"f_zdrq"})}},
        // ... and (bill number, line number) that of its detail table.
        {ReturnSchema::PlaceholderTable(ReturnSchema::kBillDetailSuffix),
         {text("f_djh", 10), integer("f_dnxh"), text("f_czlx", 1), text("f_dcbm", 12), text("f_bmlx", 1),
          text("f_bmbm", 12), text("f_spbm", 15), text("f_qsrq", 8), text("f_jsrq", 8), text("f_bz", 100),
          text("f_thrq", 8)},
         names({"f_djh", "f_dnxh"}),
         {index({"f_dcbm"}), index({"f_spbm"}), index({"f_bmbm"})}},
    };
}

} // namespace

bool TableSchema::isMonthly() const
{
    // A table is monthly exactly when its name begins with kMonthPlaceholder. No other property
    // marks it.
    return name.startsWith(QLatin1String(kMonthPlaceholder));
}

QString TableSchema::nameFor(const QString &yearMonth) const
{
    if (!isMonthly())
        return name;
    // The placeholder is cut off and the remaining suffix goes to MonthTableName with the month. A
    // plain table ignores the month.
    return MonthTableName(yearMonth, name.mid(int(qstrlen(kMonthPlaceholder))));
}

const ColumnSchema *TableSchema::column(const QString &columnName) const
{
    // Matches without regard to case and returns the first match. The pointer points into this
    // table's columns.
    for (const ColumnSchema &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QList<TableSchema> &SchemaTables()
{
    // A function-local static is built once on first call, and C++ makes that initialization
    // thread-safe.
    static const QList<TableSchema> tables = baseDataTables() + settingsTables() + serviceTables() + monthTables();
    return tables;
}

QString SchemaFingerprint()
{
    // Each item ends with a newline so that neighbouring items cannot run together into the same
    // bytes.
    static const QString fingerprint = [] {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        const auto add = [&hash](const QString &text) { hash.addData((text + QLatin1Char('\n')).toUtf8()); };
        for (const TableSchema &t : SchemaTables()) {
            add(QStringLiteral("table ") + t.name);
            for (const ColumnSchema &c : t.columns)
                add(QStringLiteral("column %1 %2 %3").arg(c.name).arg(int(c.type)).arg(c.size));
            add(QStringLiteral("key ") + t.primaryKey.join(QLatin1Char(',')));
            for (const IndexSpec &i : t.indexes)
                add(QStringLiteral("index %1 %2").arg(i.columns.join(QLatin1Char(','))).arg(i.unique));
        }
        // A SHA-1 digest is 20 bytes, so its hex text has 40 characters, which fits f_version's
        // declared size of 40.
        return QString::fromLatin1(hash.result().toHex());
    }();
    return fingerprint;
}

const TableSchema *SchemaTable(const QString &name)
{
    // Names are compared as stored, so a month table is found only by its placeholder name, not by
    // a concrete month's name.
    for (const TableSchema &t : SchemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

int SchemaTextSize(const QString &columnName)
{
    // When a column name recurs with different sizes, the largest wins. For example, f_bmlx is 2
    // in the department table and 1 in the settings tables, so the result is 2. A name no text
    // column has gives 0.
    static const QHash<QString, int> sizes = [] {
        QHash<QString, int> map;
        for (const TableSchema &t : SchemaTables())
            for (const ColumnSchema &c : t.columns)
                if (c.type == ColumnType::Text)
                    map[c.name.toLower()] = std::max(map.value(c.name.toLower()), c.size);
        return map;
    }();
    return sizes.value(columnName.toLower());
}

