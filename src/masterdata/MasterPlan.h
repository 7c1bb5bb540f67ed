// A file of master data checked against the database and turned into the
// statements that write it: every problem with its row, or, when there is
// none, the statements of one batch (one transaction) and what they do.
#pragma once

#include "common/DeletionAudit.h"
#include "masterdata/MasterData.h"
#include "masterdata/MasterSnapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What happens to rows whose key the database holds already.
enum class ExistingRows {
    Refuse,  // such a row is a problem: nothing is written
    Merge,   // they are updated, the others added
    Replace, // every row of the kind is deleted first (in the same batch)
};

struct MasterProblem {
    int row = 0;    // the file's row, the header being row 1; 0: the file as a whole
    QString column; // the column the problem is in ("f_spmc (商品名称)"); may be empty
    QString message;
};
// "row 7, f_spmc (商品名称): is empty; ..." or the message alone for the file.
QString MasterProblemText(const MasterProblem &problem);

struct MasterPlan {
    QList<MasterProblem> problems; // by row; problems of the file as a whole last
    QStringList statements;        // empty when there are problems
    int rows = 0;                  // data rows of the file (blank rows not counted)
    int added = 0;
    int updated = 0;
    int unchanged = 0;             // supplier-goods rows already present (--merge)
    int deleted = 0;               // --replace
    int adjusted = 0;              // rows kept in the table whose level or leaf flag the new codes change
};

struct MasterPlanOptions {
    ExistingRows existing = ExistingRows::Refuse;
    QString today;                                        // YYYYMMDD: a new goods item's f_jdrq by default
    std::function<void(int checked, int total)> progress; // every `progressStep` rows
    int progressStep = 10000;
    // --replace: the rows deleted are first copied into the audit table
    // under this stamp, in the same batch.
    std::optional<DeletionAudit::Stamp> audit;
};

// Checks the sheet (a header row naming the columns, then one row per
// record) as rows of `kind` against what the database holds, and plans the
// statements.
MasterPlan PlanMasterLoad(const MasterKindInfo &kind, const QList<QStringList> &sheet, const MasterSnapshot &existing,
                          const MasterPlanOptions &options);
