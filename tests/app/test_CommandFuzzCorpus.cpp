// The committed fuzz corpus of the --where conditions and the master-data files (fuzz/corpus/), replayed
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

class CommandFuzzCorpus : public ::testing::TestWithParam<FuzzCorpus> {};

TEST_P(CommandFuzzCorpus, EveryInputPasses)
{
    const FuzzCorpus c = GetParam();
    EXPECT_GT(ReplayFuzzCorpus(QString::fromLatin1(c.name), c.target), 0) << "no corpus in fuzz/corpus/" << c.name;
}

INSTANTIATE_TEST_SUITE_P(Committed, CommandFuzzCorpus, ::testing::Values(
    FuzzCorpus{"conditions", FuzzConditions},
    FuzzCorpus{"masterdata", FuzzMasterData}
));

} // namespace
