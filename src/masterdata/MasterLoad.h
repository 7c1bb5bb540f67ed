// Loading one file of master data: the file's active sheet is read, then what
// the database holds, the rows are checked and planned against it, and the
// statements are written in one transaction: all rows or none.
#pragma once

#include "masterdata/MasterData.h"
#include "masterdata/MasterPlan.h"

#include <QString>

#include <functional>

class DataServiceClient;

struct MasterLoadOutcome {
    enum class Result {
        Loaded,     // every row written; `plan` has the counts
        Unreadable, // the file could not be read; `error` says why
        Refused,    // rows have problems (`plan.problems`); nothing was written
        Failed,     // the data service failed or refused the batch; `error` says why
    };
    Result result = Result::Failed;
    MasterPlan plan;
    QString error;
};

struct MasterLoadOptions {
    ExistingRows existing = ExistingRows::Refuse;
    std::function<void(int checked, int total)> progress; // every `progressStep` rows checked
    int progressStep = 10000;
    std::function<void(int rows)> writing;                // before the batch is sent, with its rows
    // Who loads: --replace keeps a trace of every row it deletes under this operator.
    QString operatorCode;
};

// Loads the rows of `kind` in the workbook or CSV file at `file` through `client`.
MasterLoadOutcome LoadMasterFile(const MasterKindInfo &kind, const QString &file, const DataServiceClient &client,
                                 const MasterLoadOptions &options);
