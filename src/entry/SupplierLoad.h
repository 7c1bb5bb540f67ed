// Loading the goods that given suppliers deliver into the non-returnable
// goods page, without widgets: the condition built from the typed list of
// supplier codes, ranges and prefixes, the statement on the supplier-goods
// table, and the replacing of the page's rows with the goods found. The form
// checks the page and the centre, asks for the list and calls LoadGoodsBySupplier.
#pragma once

#include "lookup/DbDialect.h"

#include <QString>

#include <optional>

class DataServiceClient;
class EntryPage;

// The condition on `field` for the typed list: items separated by ",", each
// a code (which also matches as a prefix) or a range low|high. Every piece
// begins with a blank; pieces are joined by " or ". Nothing (no condition)
// when the trimmed list is empty, begins with "," or "|", or holds a
// character that cannot travel in a statement.
std::optional<QString> SupplierCondition(const QString &list, const QString &field, const DbDialect &dialect);

// The goods of the supplier-goods rows that meet `condition`, with their names.
QString SupplierGoodsStatement(const QString &condition);

struct SupplierLoadResult {
    enum class Outcome {
        NotStarted,   // wrong page, no centre, or a list that gives no condition: nothing asked
        QueryFailed,  // the service refused the statement: the page is unchanged
        Loaded,       // the page holds `rows` rows now (possibly none)
    };
    Outcome outcome = Outcome::NotStarted;
    int rows = 0;
    QString statement;  // the statement sent, when one was
};

// Replaces the rows of the non-returnable goods page `page` with the goods of
// the suppliers in `typedList`: goods code, name and edit type (修改 for
// goods already non-returnable at the page's centre, else 增加), then the
// total under the last row. Shows no message: the caller tells the user
// what it must from the result.
SupplierLoadResult LoadGoodsBySupplier(EntryPage &page, const DataServiceClient &service, const DbDialect &dialect,
                                       const QString &typedList);
