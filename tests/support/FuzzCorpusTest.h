// A test that replays the committed fuzz corpora (fuzz/corpus/NAME) through
// their fuzz targets: every input that once found a fault, and the seeds,
// must pass through without a crash, a leak or a failed check (the sanitizer
// build runs it too). An area's test file names its corpora:
//
//   FUZZ_CORPUS_TEST(IniFuzzCorpus, FuzzCorpus{"ini", FuzzIni})
#pragma once

#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <ostream>

struct FuzzCorpus {
    const char *name;
    FuzzTarget target;
};

inline void PrintTo(const FuzzCorpus &c, std::ostream *os)
{
    *os << c.name;
}

#define FUZZ_CORPUS_TEST(Suite, ...)                                                                                  \
    class Suite : public ::testing::TestWithParam<FuzzCorpus> {};                                                     \
    TEST_P(Suite, EveryInputPasses)                                                                                   \
    {                                                                                                                 \
        const FuzzCorpus c = GetParam();                                                                              \
        EXPECT_GT(ReplayFuzzCorpus(QString::fromLatin1(c.name), c.target), 0) << "no corpus in fuzz/corpus/" << c.name; \
    }                                                                                                                 \
    INSTANTIATE_TEST_SUITE_P(Committed, Suite, ::testing::Values(__VA_ARGS__))
