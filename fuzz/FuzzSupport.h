// What the fuzz targets share: the input as Qt types, a check that stops the
// run with a message when an invariant breaks, a scratch file for readers
// that want a path, and a ZIP package built from parts (so that the fuzzer
// mutates the XML inside an .xlsx or .ods, not its compressed bytes).
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Stops the run (a crash for the fuzzer, a failed replay for the tests)
// when `condition` does not hold.
#define FUZZ_CHECK(condition) FuzzCheck((condition), #condition, __FILE__, __LINE__)
void FuzzCheck(bool condition, const char *text, const char *file, int line);

inline QByteArray FuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// `bytes` written to a scratch file named `fileName` in a folder of this
// process; its path.
QString FuzzScratchFile(const QString &fileName, const QByteArray &bytes);

// The input as a package: "!PART name\n" lines each begin a part whose
// content runs to the next such line; the parts are stored (uncompressed) in
// a ZIP package in that order. Any other input is returned as it is.
QByteArray FuzzPackage(const QByteArray &input);

// Whether the text outside the SQL string literals ('...' with '' for a
// quote) is free of what could end or comment out a statement, and every
// literal is closed.
bool FuzzLiteralsClosed(const QString &sql);
