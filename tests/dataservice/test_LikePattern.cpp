/*
 * Checks LikePattern against a table of pattern, text and expected outcome, run as a parameterized
 * suite.
 */
#include "dataservice/LikePattern.h"

#include <gtest/gtest.h>

namespace {

struct LikeCase {
    const char16_t *pattern;
    const char16_t *text;
    bool matches;
};

class LikePatternCases : public ::testing::TestWithParam<LikeCase> {};

TEST_P(LikePatternCases, Matches)
{
    const LikeCase c = GetParam();
    EXPECT_EQ(LikePattern(QString::fromUtf16(c.pattern)).matches(QString::fromUtf16(c.text)), c.matches)
        << QString::fromUtf16(c.pattern).toStdString() << " / " << QString::fromUtf16(c.text).toStdString();
}

// % matches any run of characters including none, _ matches exactly one character, and the pattern
// must cover the whole text. '%_%' fails on the empty text because _ needs one character. A lone _
// matches an emoji, so a surrogate pair counts as one character.
INSTANTIATE_TEST_SUITE_P(Patterns, LikePatternCases, ::testing::Values(
    LikeCase{u"%奶%", u"纯牛奶", true},
    LikeCase{u"%奶%", u"奶糖", true},
    LikeCase{u"%奶%", u"面包", false},
    LikeCase{u"6901%", u"6901234", true},
    LikeCase{u"6901%", u"16901", false},
    LikeCase{u"%01", u"6901", true},
    LikeCase{u"%01", u"6910", false},
    LikeCase{u"abc", u"abc", true},
    LikeCase{u"abc", u"ABC", false},            // letter case counts
    LikeCase{u"a_c", u"abc", true},
    LikeCase{u"a_c", u"ac", false},
    LikeCase{u"a_c", u"abbc", false},
    LikeCase{u"_奶_", u"纯奶糖", true},
    LikeCase{u"a%b%c", u"aXXbYYc", true},
    LikeCase{u"a%b%c", u"aXXcYYb", false},
    LikeCase{u"%a%b", u"ab ab ab", true},        // needs backtracking
    LikeCase{u"%", u"", true},
    LikeCase{u"%%", u"anything", true},
    LikeCase{u"", u"", true},
    LikeCase{u"", u"x", false},
    LikeCase{u"_", u"", false},
    LikeCase{u"_", u"\U0001F600", true},         // one character outside the BMP
    LikeCase{u"%_%", u"", false},
    LikeCase{u"a%", u"a", true}));

} // namespace
