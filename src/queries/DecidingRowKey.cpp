/*
 * Finds, in the settings browser's data, the row that decided a returnability answer.
 * BrowserRowKey turns the answer's setting row into a browser kind and key fields. FindShownRecord
 * searches the records the grid shows, and LoadedRowsHold searches every loaded row of the
 * underlying table. Both compare trimmed text field by field and report nothing found when the key
 * is invalid or a key field is missing from the data.
 */
#include "queries/DecidingRowKey.h"

#include "common/ReturnCodes.h"
#include "dataservice/ResultTable.h"
#include "queries/QueryKinds.h"

namespace Returnability {

namespace {

// The department type as the browser's statement writes it.
QString shownType(const QString &type)
{
    return ReturnSchema::CaptionOf(ReturnSchema::kDepartmentTypes, type, type);
}

// Fixed-width text columns of some engines come back padded with blanks.
bool sameText(const QString &stored, const QString &wanted)
{
    // Blanks at either end are ignored, so "0001  " matches "0001".
    return stored.trimmed() == wanted.trimmed();
}

} // namespace

DecidingRowKey BrowserRowKey(const Answer &answer)
{
    DecidingRowKey key;
    // Without a setting row nothing decided, and the key keeps kind -1, which isValid rejects.
    if (!answer.setting)
        return key;
    const SettingRow &row = *answer.setting;
    // Any other decidedBy value takes the returnable key with four fields.
    if (answer.decidedBy == DecidedBy::NonReturnable) {
        key.kind = SettingsQuery::KindNonReturnable;
        key.fields = {{QStringLiteral("f_dcbm"), row.centre}, {QStringLiteral("f_spbm"), row.goods}};
        return key;
    }
    key.kind = SettingsQuery::KindReturnable;
    key.fields = {{QStringLiteral("f_dcbm"), row.centre},
                  {QStringLiteral("f_bmlx"), shownType(row.type)},
                  {QStringLiteral("f_bmbm"), row.department},
                  {QStringLiteral("f_spbm"), row.goods}};
    return key;
}

int FindShownRecord(const ClientDataSet &data, const DecidingRowKey &key)
{
    if (!key.isValid())
        return 0;
    // Every key field must exist before the scan, so data of the other kind gives 0 instead of
    // comparing missing fields.
    for (const auto &field : key.fields)
        if (!data.hasField(field.first))
            return 0;
    // The first matching record is returned, even when later records match too.
    for (int rec = 1; rec <= data.recordCount(); ++rec) {
        bool match = true;
        for (const auto &[name, value] : key.fields)
            match = match && sameText(data.asString(rec, name), value);
        if (match)
            return rec;
    }
    return 0;
}

bool LoadedRowsHold(const ClientDataSet &data, const DecidingRowKey &key)
{
    // The underlying table is read instead of the records, so rows the filter hides count too; its
    // rows are numbered from 0.
    const ResultTablePtr table = data.table();
    if (!key.isValid() || !table)
        return false;
    // Field indexes are resolved once, before the rows are scanned.
    QList<std::pair<int, QString>> columns;
    for (const auto &[name, value] : key.fields) {
        const int column = table->fieldIndex(name);
        if (column < 0)
            return false;
        columns.append({column, value});
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        bool match = true;
        for (const auto &[column, value] : columns)
            match = match && sameText(table->text(row, column), value);
        if (match)
            return true;
    }
    return false;
}

} // namespace Returnability
