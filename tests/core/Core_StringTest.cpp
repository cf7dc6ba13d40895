/*
 * Checks the Core string helpers one by one: integer formatting, bounded range erase,
 * suffix-from-index, byte-exact suffix tests, backslash file names, sign-extending widening and
 * uppercasing.
 */
#include "core/Core_String.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(StringTest, IntToStringFormatsAsPercentI)
{
    // INT_MIN is the case that a naive negate-then-print would overflow.
    EXPECT_EQ(Core::IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(Core::IntToString(INT_MAX), "2147483647");
    EXPECT_EQ(Core::IntToString(0), "0");
    EXPECT_EQ(Core::IntToString(-7), "-7");
}

TEST(StringTest, EraseRangeRemovesOnlyRangesInsideTheString)
{
    struct Case {
        const char* text;
        int start;
        int count;
        const char* expected;
    };
    // A range is erased only when start is at least 0, count is above 0 and start plus count is at
    // most the length. For example, 2 plus 5 is 7, which is past 6, so nothing changes.
    const Case cases[] = {
        {"abcdef", 2, 4, "ab"},       // reaches the end exactly: removed
        {"abcdef", 2, 5, "abcdef"},   // runs past the end: unchanged
        {"abcdef", 6, 1, "abcdef"},   // starts at the end
        {"abcdef", 2, 0, "abcdef"},
        {"abcdef", 2, -1, "abcdef"},
        {"abcdef", -1, 2, "abcdef"},
        {"abcdef", 0, 1, "bcdef"},
        {"abcdef", 0, 6, ""},
        {"", 0, 1, ""},
    };
    for (const Case& c : cases) {
        Core::String text(c.text);
        Core::EraseRange(text, c.start, c.count);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.start << " " << c.count;
    }
}

TEST(StringTest, SubstringFromIndexToTheEnd)
{
    // An index equal to the length, or a negative one, gives an empty result.
    EXPECT_EQ(Core::SubstringFrom("abc", 2), "c");
    EXPECT_EQ(Core::SubstringFrom("abc", 0), "abc");
    EXPECT_EQ(Core::SubstringFrom("abc", 3), "");
    EXPECT_EQ(Core::SubstringFrom("abc", -1), "");
    EXPECT_EQ(Core::SubstringFrom("", 0), "");
}

TEST(StringTest, EndsWithIsByteExact)
{
    EXPECT_TRUE(Core::EndsWith("image.png", ".png"));
    EXPECT_FALSE(Core::EndsWith("image.PNG", ".png"));
    // An empty suffix matches any text, the empty text included.
    EXPECT_TRUE(Core::EndsWith("image.png", ""));
    EXPECT_TRUE(Core::EndsWith("", ""));
    // A suffix longer than the text never matches.
    EXPECT_FALSE(Core::EndsWith("png", ".png"));
    EXPECT_TRUE(Core::EndsWith(".png", ".png"));
}

TEST(StringTest, GetFileNameTakesThePartAfterTheLastBackslash)
{
    EXPECT_EQ(Core::GetFileName("dir\\sub\\file.png"), "file.png");
    EXPECT_EQ(Core::GetFileName("file.png"), "file.png");
    // A trailing backslash leaves an empty name. Text with no backslash is returned whole.
    EXPECT_EQ(Core::GetFileName("dir\\sub\\"), "");
    EXPECT_EQ(Core::GetFileName("\\Resources\\Sounds\\Hit.wav"), "Hit.wav");
}

TEST(StringTest, ToWideStringSignExtendsEachByte)
{
    // 0xE9 and 0x80 have the high bit set, so widening them as signed chars gives 0xFFE9 and
    // 0xFF80. 0x7F is unchanged.
    const Core::String text("A\xE9\x7F\x80");
    const Core::WideString wide = Core::ToWideString(text);
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[0], 0x0041);
    EXPECT_EQ(wide[1], 0xFFE9);
    EXPECT_EQ(wide[2], 0x007F);
    EXPECT_EQ(wide[3], 0xFF80);
}

TEST(StringTest, MakeUpperAndLastOccurrence)
{
    Core::String name("save1_replayData");
    Core::MakeUpper(name);
    EXPECT_EQ(name, "SAVE1_REPLAYDATA");
    // The index is 5 because "SAVE1" is five characters long.
    EXPECT_EQ(name.rfind("_REPLAYDATA"), 5u);
}

} // namespace
