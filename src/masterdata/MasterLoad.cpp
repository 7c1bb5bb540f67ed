/*
 * Loads one master-data file in a fixed order: it reads the sheet, reads what the database holds
 * for the kind, asks the data service for its date (and, for --replace, its time), plans the load
 * and sends all statements as one batch. The file is read first, so a file that cannot be read
 * gives Unreadable before the data service is asked anything. Every return goes through `stop`,
 * which keeps whatever plan or error was set before it.
 */
#include "masterdata/MasterLoad.h"

#include "dataservice/DataServiceClient.h"
#include "masterdata/MasterSnapshot.h"
#include "workbook/WorkbookReader.h"

#include <optional>

MasterLoadOutcome LoadMasterFile(const MasterKindInfo &kind, const QString &file, const DataServiceClient &client,
                                 const MasterLoadOptions &options)
{
    MasterLoadOutcome outcome;
    // The lambda sets only the result and returns a copy of the outcome, so the error and plan set
    // before the call stay in what is returned.
    const auto stop = [&outcome](MasterLoadOutcome::Result result) {
        outcome.result = result;
        return outcome;
    };
    const std::optional<SheetText> sheet = ReadWorkbook(file, &outcome.error);
    if (!sheet) return stop(MasterLoadOutcome::Result::Unreadable);
    MasterSnapshot snapshot;
    if (!ReadMasterSnapshot(kind, client, &snapshot, &outcome.error)) return stop(MasterLoadOutcome::Result::Failed);
    MasterPlanOptions planOptions;
    planOptions.existing = options.existing;
    planOptions.progressStep = options.progressStep;
    planOptions.progress = options.progress;
    // The planner gives this date to new goods rows whose f_jdrq cell is empty.
    if (!client.GetCurrentDate(&planOptions.today)) {
        outcome.error = QStringLiteral("the data service gave no current date");
        return stop(MasterLoadOutcome::Result::Failed);
    }
    if (options.existing == ExistingRows::Replace) {
        QString now;
        // An answer shorter than 16 characters counts as no time at all, because it cannot stamp
        // the deletion trace.
        if (!client.GetCurrentDateTime(&now) || now.size() < 16) {
            outcome.error = QStringLiteral("the data service gave no current time for the trace of the deletion");
            return stop(MasterLoadOutcome::Result::Failed);
        }
        planOptions.audit = DeletionAudit::StampAt(now, options.operatorCode,
                                                   QStringLiteral("load-master --replace ") + kind.name);
    }
    outcome.plan = PlanMasterLoad(kind, sheet->rows, snapshot, planOptions);
    // Any problem refuses the whole file. The planner has then already emptied the statements, so
    // nothing reaches the database.
    if (!outcome.plan.problems.isEmpty()) return stop(MasterLoadOutcome::Result::Refused);
    // The caller hears the row count only once the plan is sound, just before the batch goes out.
    if (options.writing) options.writing(outcome.plan.rows);
    QString error;
    if (!client.ExecuteBatch(outcome.plan.statements, &error)) {
        // The service's line breaks become spaces so that the message stays on one line.
        outcome.error = QStringLiteral("the database refused the load; nothing was written: ")
                        + error.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed();
        return stop(MasterLoadOutcome::Result::Failed);
    }
    return stop(MasterLoadOutcome::Result::Loaded);
}
