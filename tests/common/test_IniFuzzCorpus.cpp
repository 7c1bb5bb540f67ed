// The committed fuzz corpus of the INI reader (fuzz/corpus/), replayed
// through the fuzz targets.
#include "support/FuzzCorpusTest.h"

namespace {

FUZZ_CORPUS_TEST(IniFuzzCorpus, FuzzCorpus{"ini", FuzzIni});

} // namespace
