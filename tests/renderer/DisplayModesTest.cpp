/*
 * Checks DisplayModes, built here from literal mode lists: how GetClosestMode picks a mode for a
 * request, how the depth, resolution and refresh-rate queries sort and merge the list, and the
 * exact text FormatTable writes. The closest-mode cases run from one table, and each row carries a
 * label, so a failure names the rule that broke and prints the mode that came back.
 */
#include "renderer/Renderer_DisplayModes.h"

#include <gtest/gtest.h>

using Renderer::DisplayMode;
using Renderer::DisplayModes;

namespace {

// Copies the brace list into a vector, the form the DisplayModes constructor takes.
DisplayModes Display(std::initializer_list<DisplayMode> modes)
{
    return DisplayModes(std::vector<DisplayMode>(modes));
}

// One row of the closest-mode table: a label, the modes on offer, the request and the mode
// GetClosestMode must answer.
struct ClosestCase {
    const char* what;
    std::vector<DisplayMode> display;
    DisplayMode request;
    DisplayMode expected;
};

TEST(DisplayModes, ClosestModeTable)
{
    const std::vector<ClosestCase> cases = {
        {"no rate at least 85: the largest",
         {{1024, 768, 32, 60}, {1024, 768, 32, 70}, {1024, 768, 32, 75}, {800, 600, 32, 60}},
         {1024, 768, 32, 85},
         {1024, 768, 32, 75}},
        {"first rate not below the request", {{1024, 768, 32, 60}, {1024, 768, 32, 75}}, {1024, 768, 32, 70},
         {1024, 768, 32, 75}},
        {"16 bits on 8 and 32: 32", {{640, 480, 8, 60}, {640, 480, 32, 60}}, {640, 480, 16, 60}, {640, 480, 32, 60}},
        {"64 bits: the largest depth", {{640, 480, 8, 60}, {640, 480, 32, 60}}, {640, 480, 64, 60}, {640, 480, 32, 60}},
        {"1000 x 700: first not below in width-then-height order",
         {{800, 600, 32, 60}, {1024, 600, 32, 60}, {1024, 768, 32, 60}},
         {1000, 700, 32, 60},
         {1024, 600, 32, 60}},
        {"equal width needs the height", {{1024, 600, 32, 60}, {1024, 768, 32, 60}}, {1024, 700, 32, 60},
         {1024, 768, 32, 60}},
        {"too large: the largest resolution", {{800, 600, 32, 60}, {1024, 768, 32, 60}}, {4096, 4096, 32, 60},
         {1024, 768, 32, 60}},
        // What Xvfb offers: one mode, 24 bits at 0 Hz; the game asks 1024 x 768 at 85 Hz.
        {"Xvfb's single mode", {{1024, 768, 24, 0}}, {1024, 768, 24, 85}, {1024, 768, 24, 0}},
        {"no modes at all keeps the start values", {}, {1024, 768, 32, 85}, {100, 100, 16, 60}},
    };
    for (const ClosestCase& c : cases) {
        const DisplayModes modes(c.display);
        const DisplayMode got = modes.GetClosestMode(c.request);
        EXPECT_EQ(c.expected, got) << c.what << ": got " << got.width << "x" << got.height << "x" << got.bitsPerPixel
                                   << "@" << got.refreshRate;
    }
}

TEST(DisplayModes, ListsAreOrderedAndDuplicateRatesKeptOnce)
{
    const DisplayModes modes = Display(
        {{1024, 768, 32, 75}, {800, 600, 16, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60}, {800, 600, 32, 60}});
    // Depths come back ascending, each depth once: three 32-bit modes and one 16-bit mode give 16,
    // 32.
    EXPECT_EQ((std::vector<int32_t>{16, 32}), modes.GetColorDepths());
    const auto res = modes.GetResolutions(32);
    ASSERT_EQ(2u, res.size());
    EXPECT_EQ(800, res[0].width);
    EXPECT_EQ(1024, res[1].width);
    // The 800 x 600 mode at 32 bits is listed twice, yet its rate 60 comes back once. For 1024 x
    // 768 the rates were given as 75 then 60 and come back as 60, 75.
    EXPECT_EQ((std::vector<int32_t>{60}), modes.GetRefreshRates(32, 800, 600));
    EXPECT_EQ((std::vector<int32_t>{60, 75}), modes.GetRefreshRates(32, 1024, 768));
    EXPECT_TRUE(modes.GetResolutions(24).empty());
    EXPECT_TRUE(modes.GetRefreshRates(32, 640, 480).empty());
    EXPECT_EQ(5u, modes.GetModes().size()); // enumeration order and duplicates kept
}

TEST(DisplayModes, TableFileLayout)
{
    const DisplayModes modes = Display({{800, 600, 32, 75}, {800, 600, 32, 60}});
    // Each resolution line is indented thirteen spaces, then width and height, each right-aligned
    // in four columns around " X ", then the rates ascending, each followed by a space.
    EXPECT_EQ("Color Bits    Resolution    Refresh Rates\n"
              "==========    ==========    =============\n"
              "32\n"
              "              800 X  600    60 75 \n",
              modes.FormatTable());
}

TEST(DisplayModes, TableFileWithTwoDepths)
{
    // Depths print ascending even though the first mode given is 24 bits, and a rate of 0 Hz
    // prints as 0.
    const DisplayModes modes = Display({{1024, 768, 24, 0}, {640, 480, 16, 60}, {1280, 1024, 24, 0}});
    EXPECT_EQ("Color Bits    Resolution    Refresh Rates\n"
              "==========    ==========    =============\n"
              "16\n"
              "              640 X  480    60 \n"
              "24\n"
              "             1024 X  768    0 \n"
              "             1280 X 1024    0 \n",
              modes.FormatTable());
}

} // namespace
