// The committed fuzz corpus of the workbook readers (fuzz/corpus/), replayed
// through the fuzz targets: every input that once found a fault, and the
// seeds, must pass through without a crash, a leak or a failed check (the
// sanitizer build runs this too).
#include "FuzzTargets.h"

#include <gtest/gtest.h>

namespace {

struct FuzzCorpus {
    const char *name;
    FuzzTarget target;
};

void PrintTo(const FuzzCorpus &c, std::ostream *os) { *os << c.name; }

class WorkbookFuzzCorpus : public ::testing::TestWithParam<FuzzCorpus> {};

TEST_P(WorkbookFuzzCorpus, EveryInputPasses)
{
    const FuzzCorpus c = GetParam();
    EXPECT_GT(ReplayFuzzCorpus(QString::fromLatin1(c.name), c.target), 0) << "no corpus in fuzz/corpus/" << c.name;
}

INSTANTIATE_TEST_SUITE_P(Committed, WorkbookFuzzCorpus, ::testing::Values(
    FuzzCorpus{"xlsx", FuzzXlsx},
    FuzzCorpus{"ods", FuzzOds},
    FuzzCorpus{"csv", FuzzCsv},
    FuzzCorpus{"xls", FuzzXls}
));

} // namespace
