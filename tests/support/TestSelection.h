// The tests of one area share a program; ctest runs each source file's tests
// as a test of its own by passing --source=test_Name.cpp, in a folder of its
// own (see tests/CMakeLists.txt). A --gtest_filter given as well narrows the
// choice further.
#pragma once

#include <string>

// Takes --source=FILE out of the arguments and sets GoogleTest's filter to
// the tests defined in FILE (matched by file name). Returns an error text
// when FILE defines no test (a misspelt registration must not pass as empty);
// empty when there is nothing to report.
std::string SelectTestsOfSource(int &argc, char **argv);

// Whether `name` ("Suite.Test") matches a GoogleTest filter
// ("POSITIVE[:POSITIVE...][-NEGATIVE[:NEGATIVE...]]", with * and ?).
bool MatchesGTestFilter(const std::string &name, const std::string &filter);
