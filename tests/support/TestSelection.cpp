/*
 * Narrows a test program to one source file's tests. --source= is removed from argv, each
 * registered test from that file is checked against the filter already given, and the filter is
 * replaced by the chosen names joined with colons. This must run after InitGoogleTest has parsed
 * --gtest_filter and before RUN_ALL_TESTS.
 */
#include "support/TestSelection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace {

bool MatchesGlob(std::string_view text, std::string_view pattern)
{
    // Iterative * and ? matching with one backtrack point.
    size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool MatchesAnyGlob(std::string_view text, std::string_view patterns)
{
    while (true) {
        const size_t colon = patterns.find(':');
        // npos as the length takes the rest, so the last pattern needs no colon; an empty pattern
        // matches only empty text.
        if (MatchesGlob(text, patterns.substr(0, colon)))
            return true;
        if (colon == std::string_view::npos)
            return false;
        patterns.remove_prefix(colon + 1);
    }
}

std::string_view FileName(const char *path)
{
    // Only the part after the last slash counts, so --source takes a bare file name; a null path
    // gives an empty name.
    const std::string_view text(path ? path : "");
    const size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

} // namespace

bool MatchesGTestFilter(const std::string &name, const std::string &filter)
{
    const std::string_view whole(filter);
    const size_t dash = whole.find('-');
    std::string_view positive = whole.substr(0, dash);
    // A filter starting with '-' has only negatives, meaning every test except those.
    if (positive.empty())
        positive = "*";
    if (!MatchesAnyGlob(name, positive))
        return false;
    return dash == std::string_view::npos || !MatchesAnyGlob(name, whole.substr(dash + 1));
}

std::string SelectTestsOfSource(int &argc, char **argv)
{
    static constexpr std::string_view kOption = "--source=";
    std::string source;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.substr(0, kOption.size()) == kOption)
            source = argument.substr(kOption.size());
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // Keeps argv null-terminated at its new length.
    argv[argc] = nullptr;
    if (source.empty())
        return {};

    const std::string given = GTEST_FLAG_GET(filter);
    std::string chosen;
    int defined = 0;
    const ::testing::UnitTest *unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const ::testing::TestSuite *suite = unit->GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const ::testing::TestInfo *info = suite->GetTestInfo(j);
            if (FileName(info->file()) != source)
                continue;
            ++defined;
            const std::string name = std::string(suite->name()) + '.' + info->name();
            if (MatchesGTestFilter(name, given))
                chosen += (chosen.empty() ? "" : ":") + name;
        }
    }
    if (defined == 0)
        return "no test is defined in " + source;
    // Nothing of the file matches the given filter: a pattern that matches no
    // test name (they hold no spaces) runs nothing, as GoogleTest would.
    GTEST_FLAG_SET(filter, chosen.empty() ? std::string("- no test chosen -") : chosen);
    return {};
}
