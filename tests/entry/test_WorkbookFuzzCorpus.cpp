// The committed fuzz corpus of the workbook readers (fuzz/corpus/), replayed
// through the fuzz targets.
#include "support/FuzzCorpusTest.h"

namespace {

FUZZ_CORPUS_TEST(WorkbookFuzzCorpus, FuzzCorpus{"xlsx", FuzzXlsx}, FuzzCorpus{"ods", FuzzOds},
                 FuzzCorpus{"csv", FuzzCsv}, FuzzCorpus{"xls", FuzzXls});

} // namespace
