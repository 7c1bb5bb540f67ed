// The suite's own selection of tests: a --gtest_filter given beside
// --source=FILE narrows the file's tests as GoogleTest would match it.
#include "support/TestSelection.h"

#include <gtest/gtest.h>

TEST(TestSelection, MatchesFiltersAsGoogleTestDoes)
{
    struct Case {
        const char *name;
        const char *filter;
        bool matches;
    };
    // The cases follow GoogleTest filter syntax. A ':' separates alternatives, and the part after
    // the first '-' lists exclusions. '*' and '?' are wildcards that must cover the whole name,
    // and an empty positive part matches everything. For example, "*-*.Test" includes every name
    // and then excludes Suite.Test. "a.bcbcd" against "a.*bcd" needs the star to retry after a
    // false match at "bc".
    const Case cases[] = {
        {"Suite.Test", "", true},
        {"Suite.Test", "*", true},
        {"Suite.Test", "Suite.Test", true},
        {"Suite.Test", "Suite.Tes", false},
        {"Suite.Test", "Suite.*", true},
        {"Suite.Test", "*.Test", true},
        {"Suite.Test", "Su?te.T*t", true},
        {"Suite.Test", "Other.*:Suite.*", true},
        {"Suite.Test", "Other.*:Else.*", false},
        {"Suite.Test", "-Suite.Test", false},
        {"Suite.Test", "-Other.*", true},
        {"Suite.Test", "*-*.Test", false},
        {"Suite.Test", "Suite.*-Other.*:*.Tes?", false},
        {"Prefix/Suite.Name/3", "Prefix/*.Name/*", true},
        {"Prefix/Suite.Name/3", "*Name/4", false},
        {"a.bcbcd", "a.*bcd", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesGTestFilter(c.name, c.filter), c.matches) << c.name << " against " << c.filter;
}
