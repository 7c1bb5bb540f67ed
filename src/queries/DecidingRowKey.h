// Where the settings browser shows the row that decided a returnability
// answer: the kind that holds it and the values of its key fields as the
// browser's result set shows them (the department type as 具体, 分类 or 所有).
#pragma once

#include "dataservice/ClientDataSet.h"
#include "queries/ReturnabilityCheck.h"

#include <QList>
#include <QString>

#include <utility>

namespace Returnability {

struct DecidingRowKey {
    int kind = -1; // the browser's kind; -1 when no row decided
    QList<std::pair<QString, QString>> fields; // field name, shown text

    bool isValid() const { return kind >= 0; }
};

// A non-returnable row is found by centre and goods in kind 0; a returnable
// row by centre, department type, department and goods in kind 1.
DecidingRowKey BrowserRowKey(const Answer &answer);

// The record (1-based, in the order and under the filter the grid shows)
// holding the key; 0 when none does.
int FindShownRecord(const ClientDataSet &data, const DecidingRowKey &key);
// True when a loaded row holds the key, whatever the filter hides.
bool LoadedRowsHold(const ClientDataSet &data, const DecidingRowKey &key);

} // namespace Returnability
