// The committed fuzz corpus of the filter language (fuzz/corpus/), replayed
// through the fuzz targets.
#include "support/FuzzCorpusTest.h"

namespace {

FUZZ_CORPUS_TEST(FilterFuzzCorpus, FuzzCorpus{"filter", FuzzFilter});

} // namespace
