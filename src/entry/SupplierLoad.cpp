#include "entry/SupplierLoad.h"

#include "common/GbkText.h"
#include "common/ReturnSchema.h"
#include "common/SqlText.h"
#include "dataservice/ClientDataSet.h"
#include "dataservice/DataServiceClient.h"
#include "entry/EntryPage.h"
#include "entry/LiveSettingKeys.h"
#include "entry/ReturnSettings.h"

#include <QStringList>

namespace {

// The length a prefix comparison uses. SQL Server and DB2 count the bytes of
// the stored double-byte text; the other engines count characters.
int PrefixLength(const QString &text, const DbDialect &dialect)
{
    if (dialect.isSqlServer() || dialect.isDb2())
        return GbkLength(text);
    return int(text.toUcs4().size());
}

// The first `length` units of `field`. SQL Server and DB2 keep the
// established "Left(" text; the others write their own function.
QString LeftOf(const QString &field, int length, const DbDialect &dialect)
{
    if (dialect.isSqlServer() || dialect.isDb2())
        return QStringLiteral("Left(%1,%2)").arg(field).arg(length);
    return dialect.left(field, length);
}

QString ItemCondition(const QString &item, const QString &field, const DbDialect &dialect)
{
    const qsizetype bar = item.lastIndexOf(u'|');
    if (bar >= 0) {
        const QString low = item.left(bar);
        const QString high = item.mid(bar + 1);
        if (!low.trimmed().isEmpty())
            return QStringLiteral(" (") + LeftOf(field, PrefixLength(low, dialect), dialect) + QStringLiteral(" Between '")
                + SqlEscape(low) + QStringLiteral("' and '") + SqlEscape(high) + QStringLiteral("')");
    }
    // A plain code, or a range without a low end, compared as a whole.
    return QStringLiteral(" (") + LeftOf(field, PrefixLength(item, dialect), dialect) + QStringLiteral("='")
        + SqlEscape(item) + QStringLiteral("')");
}

// The items of the list: each ends at a comma, which is not part of it, or
// at the last character, which is, even when it is a comma.
QStringList SplitItems(const QString &list)
{
    QStringList items;
    qsizetype start = 0;
    const qsizetype last = list.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        if (i == last) {
            items.append(list.mid(start, i - start + 1));
        } else if (list.at(i) == u',') {
            items.append(list.mid(start, i - start));
            start = i + 1;
        }
    }
    return items;
}

} // namespace

std::optional<QString> SupplierCondition(const QString &list, const QString &field, const DbDialect &dialect)
{
    const QString typed = list.trimmed();
    if (typed.isEmpty() || typed.front() == u',' || typed.front() == u'|' || !SqlAcceptable(typed))
        return std::nullopt;
    QString condition;
    for (const QString &item : SplitItems(typed)) {
        if (!condition.isEmpty())
            condition += QStringLiteral(" or ");
        condition += ItemCondition(item, field, dialect);
    }
    return condition;
}

QString SupplierGoodsStatement(const QString &condition)
{
    return QStringLiteral("select sp.f_spmc,dz.f_spbm from %1 dz left join %2 sp on dz.f_spbm=sp.f_spbm where ")
               .arg(QLatin1String(ReturnSchema::kSupplierGoodsTable), QLatin1String(ReturnSchema::kGoodsTable))
        + condition;
}

SupplierLoadResult LoadGoodsBySupplier(EntryPage &page, const DataServiceClient &service, const DbDialect &dialect,
                                       const QString &typedList)
{
    using namespace ReturnSettings;
    SupplierLoadResult result;
    if (page.page() != KindNonReturnable || page.dcCode.isEmpty())
        return result;
    const auto condition = SupplierCondition(typedList, QStringLiteral("f_gysbm"), dialect);
    if (!condition)
        return result;

    result.statement = SupplierGoodsStatement(*condition);
    ClientDataSet found;
    if (!service.QueryData(result.statement, found)) {
        result.outcome = SupplierLoadResult::Outcome::QueryFailed;
        return result;
    }
    // The centre's settings in force, read once: the same answers as asking
    // for each goods item's edit type.
    LiveSettingKeys live;
    live.read(service, KindNonReturnable, page.dcCode);

    const QString codeField = QStringLiteral("f_spbm");
    const QString nameField = QStringLiteral("f_spmc");
    PageRows &rows = page.rows();
    const RowsBulkChange bulk(rows);
    page.beginReplace();
    for (int rec = 1; rec <= found.recordCount(); ++rec) {
        const QString code = found.asString(rec, codeField);
        const int r = page.appendReplacedRow();
        page.setField(r, "f_spbm", code);
        page.setField(r, "f_spmc", found.asString(rec, nameField)); // empty without a goods record
        page.setField(r, "f_EditType", live.editType({}, {}, code));
        // The grid shows what the record holds (a text is cut to its field's size).
        rows.setCell(0, r, page.records().asString(r, codeField));
        rows.setCell(1, r, page.records().asString(r, nameField));
        rows.setCell(2, r, page.records().asString(r, QStringLiteral("f_EditType")));
    }
    page.writeTotal();
    result.outcome = SupplierLoadResult::Outcome::Loaded;
    result.rows = page.records().recordCount();
    return result;
}
