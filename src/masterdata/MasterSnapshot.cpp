/*
 * Reads, through the data service, what a load of one master-data kind is checked against, and
 * fills a MasterSnapshot with it. ReadMasterSnapshot clears the snapshot and then calls
 * readSnapshot. readSnapshot chooses a chain of queries by kind and joins them with &&, so the
 * first failing query stops the rest and leaves its message in `error`. Every query runs through
 * visit, which hands each record to a lambda that fills one set or hash of the snapshot. Tree
 * kinds store a level and a leaf flag per code, plain kinds only the joined key, and both then
 * count the rows of other tables that name the kind's codes.
 */
#include "masterdata/MasterSnapshot.h"

#include "common/ReturnSchema.h"
#include "common/global.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"

#include <exception>
#include <functional>

namespace {

using RowVisitor = std::function<void(const ClientDataSet &table, int record)>;

// Runs one query and visits its rows.
bool visit(const DataServiceClient &client, const QString &sql, const RowVisitor &visitor, QString *error)
{
    ClientDataSet table;
    QVariant errors;
    // On failure the message holds the SQL and the service's errors, with CRLF turned into blanks
    // so that it stays on one line.
    if (!client.QueryData(sql, table, &errors)) {
        *error = QStringLiteral("cannot read the database (%1): %2")
                     .arg(sql, BuildErrorText(errors, QString()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        return false;
    }
    const int count = table.recordCount();
    // Records are numbered from 1. An empty result never calls the visitor and still counts as
    // success.
    for (int record = 1; record <= count; ++record)
        visitor(table, record);
    return true;
}

// A table whose column names codes of the kind: one read per table, counted
// by code. `condition` narrows the rows (a settings row names a department
// or a department class by its type).
struct Naming {
    const char *table;
    const char *field;
    const char *condition = nullptr;
};

// "select <field> code from <table>[ where <condition>]" into `codes`.
bool readCodes(const DataServiceClient &client, const Naming &source, QSet<QString> *codes, QString *error)
{
    // The field is aliased as "code" so the visitor reads one column name whatever the table calls
    // it; {kGoodsTable, "f_spbm", "f_mj=1"} gives "select f_spbm code from <goods table> where
    // f_mj=1".
    QString sql = QStringLiteral("select %1 code from %2").arg(QLatin1String(source.field), QLatin1String(source.table));
    if (source.condition)
        sql += QStringLiteral(" where ") + QLatin1String(source.condition);
    return visit(client, sql, [codes](const ClientDataSet &t, int r) { codes->insert(t.asString(r, QStringLiteral("code"))); },
                 error);
}

bool readNamedElsewhere(const DataServiceClient &client, const QList<Naming> &namings, MasterSnapshot *snapshot,
                        QString *error)
{
    for (const Naming &n : namings) {
        const QString table = QString::fromLatin1(n.table);
        // Grouping by the naming field gives one record per code with its count. A code named by 3
        // rows becomes "3 rows of <table>", one named by 1 row becomes "1 row of <table>". A code
        // named by several tables collects one entry per naming, in the order of `namings`.
        QString sql = QStringLiteral("select %1 code,count(*) n from %2").arg(QLatin1String(n.field), table);
        if (n.condition)
            sql += QStringLiteral(" where ") + QLatin1String(n.condition);
        sql += QStringLiteral(" group by ") + QLatin1String(n.field);
        const bool ok = visit(client, sql,
                              [snapshot, &table](const ClientDataSet &t, int r) {
                                  const QString code = t.asString(r, QStringLiteral("code"));
                                  // Rows whose naming field is empty add no entry.
                                  if (!code.isEmpty())
                                  {
                                      const qint64 n = t.asInteger(r, QStringLiteral("n"));
                                      snapshot->namedElsewhere[code].append(
                                          QStringLiteral("%1 %2 of %3").arg(n).arg(n == 1 ? QStringLiteral("row") : QStringLiteral("rows"), table));
                                  }
                              },
                              error);
        if (!ok)
            return false;
    }
    return true;
}

bool readTreeRows(const DataServiceClient &client, const MasterKindInfo &kind, MasterSnapshot *snapshot, QString *error)
{
    // Trees are keyed by the first key field alone. f_mj counts as a leaf only when it is 1; any
    // other value marks an inner node.
    const QString sql = QStringLiteral("select %1 code,f_jb,f_mj from %2").arg(kind.key.first(), kind.table);
    return visit(client, sql,
                 [snapshot](const ClientDataSet &t, int r) {
                     ExistingRow row;
                     row.level = int(t.asInteger(r, QStringLiteral("f_jb")));
                     row.leaf = t.asInteger(r, QStringLiteral("f_mj")) == 1;
                     // QHash::insert replaces, so when a code appears twice the last record read
                     // wins.
                     snapshot->rows.insert(t.asString(r, QStringLiteral("code")), row);
                 },
                 error);
}

bool readPlainRows(const DataServiceClient &client, const MasterKindInfo &kind, MasterSnapshot *snapshot, QString *error)
{
    // Every key field is read, and the values are joined through MasterRowKey; values "A1" and
    // "B2" give the key "A1<tab>B2".
    const QString sql = QStringLiteral("select %1 from %2").arg(kind.key.join(QLatin1Char(',')), kind.table);
    return visit(client, sql,
                 [snapshot, &kind](const ClientDataSet &t, int r) {
                     QStringList values;
                     for (const QString &field : kind.key)
                         values.append(t.asString(r, field));
                     // Plain kinds carry no tree data: the row keeps level 0 and leaf false.
                     snapshot->rows.insert(MasterRowKey(values), ExistingRow{});
                 },
                 error);
}

bool readSnapshot(const MasterKindInfo &kind, const DataServiceClient &client, MasterSnapshot *snapshot, QString *error)
{
    using namespace ReturnSchema;
    switch (kind.kind) {
    case MasterKind::DepartmentClasses:
        // f_bmbm of the settings tables holds a department class or a department according to
        // f_bmlx. Here only f_bmlx='0' rows are counted, and under Departments only '1' rows.
        return readTreeRows(client, kind, snapshot, error)
            && readNamedElsewhere(client,
                                  {{kDepartmentTable, "f_bmflbm"},
                                   {kReturnableTable, "f_bmbm", "f_bmlx='0'"},
                                   {kReturnDateTable, "f_bmbm", "f_bmlx='0'"}},
                                  snapshot, error);
    case MasterKind::Departments:
        return readTreeRows(client, kind, snapshot, error)
            && readCodes(client, {kDepartmentClassTable, "f_bmflbm"}, &snapshot->departmentClasses, error)
            && readNamedElsewhere(client,
                                  {{kNonReturnableTable, "f_dcbm"},
                                   {kReturnableTable, "f_dcbm"},
                                   {kReturnableTable, "f_bmbm", "f_bmlx='1'"},
                                   {kReturnDateTable, "f_dcbm"},
                                   {kReturnDateTable, "f_bmbm", "f_bmlx='1'"}},
                                  snapshot, error);
    case MasterKind::GoodsClasses:
        // Goods items under a class are found from the codes; items also
        // name their class in f_spfl.
        return readTreeRows(client, kind, snapshot, error)
            && readNamedElsewhere(client, {{kGoodsTable, "f_spfl", "f_mj=1"}}, snapshot, error);
    // The goods kind reads the goods table as a tree, so classes and items both land in `rows`.
    case MasterKind::Goods:
        return readTreeRows(client, kind, snapshot, error)
            && readNamedElsewhere(client,
                                  {{kSupplierGoodsTable, "f_spbm"},
                                   {kBarcodeTable, "f_spbm"},
                                   {kSubCodeTable, "f_spbm"},
                                   {kNonReturnableTable, "f_spbm"},
                                   {kReturnableTable, "f_spbm"}},
                                  snapshot, error);
    case MasterKind::Suppliers:
        return readPlainRows(client, kind, snapshot, error)
            && readNamedElsewhere(client, {{kSupplierGoodsTable, "f_gysbm"}}, snapshot, error);
    case MasterKind::SupplierGoods:
        // Goods codes are read twice, items (f_mj=1) and others (f_mj<>1), so that a code naming a
        // class can be told apart from one the table lacks.
        return readPlainRows(client, kind, snapshot, error)
            && readCodes(client, {kSupplierTable, "f_gysbm"}, &snapshot->suppliers, error)
            && readCodes(client, {kGoodsTable, "f_spbm", "f_mj=1"}, &snapshot->goodsItems, error)
            && readCodes(client, {kGoodsTable, "f_spbm", "f_mj<>1"}, &snapshot->goodsClasses, error);
    }
    // A kind with no case above reads nothing and succeeds.
    return true;
}

} // namespace

// Two key fields hold "A" and "1" → "A\t1", which cannot collide with the single-field key "A1".
QString MasterRowKey(const QStringList &keyValues)
{
    // A tab cannot be part of a checked code.
    return keyValues.join(QLatin1Char('\t'));
}

// The snapshot is reset before reading, so a reused one keeps nothing from an earlier read; a read
// that fails part way leaves what it had read so far.
bool ReadMasterSnapshot(const MasterKindInfo &kind, const DataServiceClient &client, MasterSnapshot *snapshot,
                        QString *error)
{
    *snapshot = MasterSnapshot{};
    // Only std::exception types thrown by the service are caught; they become a false return with
    // the exception's text.
    try {
        return readSnapshot(kind, client, snapshot, error);
    } catch (const std::exception &e) {
        *error = QStringLiteral("the data service failed: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
}
