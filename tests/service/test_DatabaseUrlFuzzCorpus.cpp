// The committed fuzz corpus of the database URL parser (fuzz/corpus/), replayed
// through the fuzz targets.
#include "support/FuzzCorpusTest.h"

namespace {

FUZZ_CORPUS_TEST(DatabaseUrlFuzzCorpus, FuzzCorpus{"dburl", FuzzDatabaseUrl});

} // namespace
