// What the database already holds that a load of one kind of master data is
// checked against: the kind's own rows and the codes of the kinds it names
// or that name it. Read through the data service before anything is written.
#pragma once

#include "masterdata/MasterData.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class DataServiceClient;

// A row of the kind's table as the database has it.
struct ExistingRow {
    int level = 0;     // f_jb (trees)
    bool leaf = false; // f_mj (trees); in the goods table: an item, not a class
};

struct MasterSnapshot {
    // The rows of the kind's table by key (a two-field key joined by a tab);
    // for goods and goods classes every row of the goods table.
    QHash<QString, ExistingRow> rows;
    // Codes rows of the kind must name.
    QSet<QString> departmentClasses; // departments' f_bmflbm
    QSet<QString> suppliers;         // supplier-goods' f_gysbm
    QSet<QString> goodsItems;        // supplier-goods' f_spbm
    QSet<QString> goodsClasses;      // (to say why a class code is not an item)
    // Codes of the kind that rows of other tables name, with what names
    // them ("3 rows of tbgysdz"): --replace must keep them.
    QHash<QString, QStringList> namedElsewhere;
};

// The key of a row from its key fields' values.
QString MasterRowKey(const QStringList &keyValues);

// Reads what a load of `kind` is checked against. False with a message when
// a query fails.
bool ReadMasterSnapshot(const MasterKindInfo &kind, const DataServiceClient &client, MasterSnapshot *snapshot,
                        QString *error);
