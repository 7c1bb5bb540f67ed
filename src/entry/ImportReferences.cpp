/*
 * Builds the reference statements a workbook import checks against and reads their results into
 * hashes. Departments and department classes become code-to-name multi-hashes. For goods, only
 * whether each code was found, missing or not read is kept. readGoods drops empty, unquotable and
 * repeated codes. It then either reads every leaf goods in one statement or sends chunks of at
 * most kGoodsPerStatement codes, each through markFound.
 */
#include "entry/ImportReferences.h"

#include "common/ReturnSchema.h"
#include "common/SqlText.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"

#include <QSet>

namespace {

// Codes per goods statement: short enough for every engine's limits on
// statement length and list size.
constexpr int kGoodsPerStatement = 500;

// Replaces `into` with the code/name pairs of the statement's rows, whose records are numbered
// from 1. A failed query leaves `into` empty and returns false. A multi-hash keeps every name a
// code appears with, so a code and name pair matches any of them.
bool readPairs(const DataServiceClient &service, const QString &sql, const char *codeField, const char *nameField,
               QMultiHash<QString, QString> &into)
{
    into.clear();
    ClientDataSet table;
    if (!service.QueryData(sql, table))
        return false;
    into.reserve(table.recordCount());
    for (int rec = 1; rec <= table.recordCount(); ++rec)
        into.insert(table.asString(rec, QLatin1String(codeField)), table.asString(rec, QLatin1String(nameField)));
    return true;
}

} // namespace

QString ImportReferences::DepartmentsQuery()
{
    return QStringLiteral("select f_bmbm,f_bmmc from %1 where f_bmlx='01' or f_bmlx='02' or f_bmlx='03' or "
                          "f_bmlx='04' or f_bmlx='10' ")
        .arg(QLatin1String(ReturnSchema::kDepartmentTable));
}

QString ImportReferences::DepartmentClassesQuery()
{
    return QStringLiteral("select f_bmflbm,f_bmflmc from %1 where f_mj=1 ")
        .arg(QLatin1String(ReturnSchema::kDepartmentClassTable));
}

// Each code is quoted by SqlQuote and the codes are joined by commas. An empty list would give "in
// ()", but readGoods only passes non-empty chunks.
QString ImportReferences::GoodsQuery(const QStringList &codes)
{
    QStringList quoted;
    quoted.reserve(codes.size());
    for (const QString &code : codes)
        quoted << SqlQuote(code);
    return QStringLiteral("select f_spbm from %1 where f_mj=1 and f_spbm in (")
               .arg(QLatin1String(ReturnSchema::kGoodsTable))
           + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString ImportReferences::LeafGoodsCountQuery()
{
    return QStringLiteral("select count(*) n from %1 where f_mj=1").arg(QLatin1String(ReturnSchema::kGoodsTable));
}

QString ImportReferences::AllLeafGoodsQuery()
{
    return QStringLiteral("select f_spbm from %1 where f_mj=1").arg(QLatin1String(ReturnSchema::kGoodsTable));
}

bool ImportReferences::readDepartments(const DataServiceClient &service)
{
    return readPairs(service, DepartmentsQuery(), "f_bmbm", "f_bmmc", m_departments);
}

bool ImportReferences::readDepartmentClasses(const DataServiceClient &service)
{
    return readPairs(service, DepartmentClassesQuery(), "f_bmflbm", "f_bmflmc", m_classes);
}

void ImportReferences::readGoods(const DataServiceClient &service, const QStringList &codes)
{
    // Earlier results are dropped, so each call answers only for its own codes.
    m_goods.clear();
    QStringList wanted;
    QSet<QString> seen;
    for (const QString &code : codes) {
        // An empty code names no goods; a text that cannot travel in a
        // statement names none either.
        if (code.isEmpty() || !SqlAcceptable(code) || seen.contains(code))
            continue;
        seen.insert(code);
        wanted << code;
    }
    m_goods.reserve(wanted.size());
    // A sheet that names a good part of the catalogue reads all of it at
    // once: a row of the whole list costs less than a code in a long IN list.
    if (wanted.size() >= kGoodsPerStatement) {
        ClientDataSet count;
        // Example: with 600 wanted codes and 1,100 leaf goods, 1,100 <= 1,200, so all leaf goods
        // are read at once. With 1,300 leaf goods, the codes go in chunks of 500 and 100 instead,
        // as they also do when the count query fails.
        if (service.QueryData(LeafGoodsCountQuery(), count) && count.asInteger(1, QStringLiteral("n")) <= 2 * wanted.size()) {
            markFound(service, AllLeafGoodsQuery(), wanted);
            return;
        }
    }
    for (qsizetype from = 0; from < wanted.size(); from += kGoodsPerStatement) {
        const QStringList chunk = wanted.mid(from, kGoodsPerStatement);
        markFound(service, GoodsQuery(chunk), chunk);
    }
}

void ImportReferences::markFound(const DataServiceClient &service, const QString &sql, const QStringList &codes)
{
    ClientDataSet found;
    const bool ok = service.QueryData(sql, found);
    // Every code of the statement starts as Missing, or as ReadFailed when the query failed. Rows
    // found then turn to Found. Rows of the all-goods read that no wanted code names are passed
    // over by the find.
    for (const QString &code : codes)
        m_goods.insert(code, ok ? Goods::Missing : Goods::ReadFailed);
    if (!ok)
        return;
    // The field index is looked up once rather than by name for every record.
    const int code = found.fieldIndex(QStringLiteral("f_spbm"));
    for (int rec = 1; rec <= found.recordCount(); ++rec) {
        auto it = m_goods.find(found.asString(rec, code));
        if (it != m_goods.end())
            it.value() = Goods::Found;
    }
}

ImportReferences::Goods ImportReferences::goods(const QString &code) const
{
    // A code never read, such as one skipped as empty or unquotable, reads as Missing.
    return m_goods.value(code, Goods::Missing);
}
