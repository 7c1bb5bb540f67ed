// The fuzz targets: each takes one input as libFuzzer hands it over. The
// fuzz programs (GOODSBACK_FUZZ, clang) call one each; the test programs
// replay the committed corpus through them (ReplayFuzzCorpus).
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

using FuzzTarget = int (*)(const uint8_t *data, size_t size);

int FuzzXlsx(const uint8_t *data, size_t size);
int FuzzOds(const uint8_t *data, size_t size);
int FuzzCsv(const uint8_t *data, size_t size);
int FuzzXls(const uint8_t *data, size_t size);
int FuzzFilter(const uint8_t *data, size_t size);
int FuzzConditions(const uint8_t *data, size_t size);
int FuzzIni(const uint8_t *data, size_t size);
int FuzzDatabaseUrl(const uint8_t *data, size_t size);
int FuzzMasterData(const uint8_t *data, size_t size);

// Feeds every file of fuzz/corpus/NAME (under GOODSBACK_SOURCE_DIR) to
// `target`; the number of files fed.
int ReplayFuzzCorpus(const QString &name, FuzzTarget target);
