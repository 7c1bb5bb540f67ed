// Fuzz target of the master-data files: the first byte picks the kind, the
// rest is the file as CSV; it is checked and planned against an empty
// database. A plan either lists problems or statements whose values all sit
// in closed literals.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "masterdata/MasterPlan.h"
#include "workbook/WorkbookReader.h"

int FuzzMasterData(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    const QList<MasterKindInfo> &kinds = MasterKinds();
    const MasterKindInfo &kind = kinds[data[0] % kinds.size()];
    QString error;
    const std::optional<SheetText> sheet =
        ReadWorkbookContent(FuzzBytes(data + 1, size - 1), QStringLiteral("fuzz.csv"), &error);
    if (!sheet) return 0;
    MasterSnapshot existing;
    MasterPlanOptions options;
    options.today = QStringLiteral("20260101");
    options.existing = ExistingRows(data[0] / kinds.size() % 3);
    const MasterPlan plan = PlanMasterLoad(kind, sheet->rows, existing, options);
    FUZZ_CHECK(plan.problems.isEmpty() || plan.statements.isEmpty());
    for (const QString &statement : plan.statements) FUZZ_CHECK(FuzzLiteralsClosed(statement));
    return 0;
}
