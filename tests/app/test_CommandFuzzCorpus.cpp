// The committed fuzz corpus of the --where conditions and the master-data files (fuzz/corpus/), replayed
// through the fuzz targets.
#include "support/FuzzCorpusTest.h"

namespace {

FUZZ_CORPUS_TEST(CommandFuzzCorpus, FuzzCorpus{"conditions", FuzzConditions},
                 FuzzCorpus{"masterdata", FuzzMasterData});

} // namespace
