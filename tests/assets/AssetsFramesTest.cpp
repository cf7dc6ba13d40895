// What a player sees of each sheet frame: something at all, and, in an animation, a
// picture that changes from one frame to the next. Frames are read with the renderer's
// surface loader, where the engine cuts them.
#include "AssetsTestSupport.h"

#include "renderer/Renderer_Surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

using Assets::Kind;
using Assets::ManifestEntry;

namespace {

// A pixel a player can see against any background.
constexpr int kVisibleAlpha = 16;
// A channel step (premultiplied, out of 255) that shows at the game's scale.
constexpr int kVisibleStep = 40;
// Consecutive frames of an animation change at least this share of the pixels shown in
// either frame; less reads as a repeated frame or a motion nobody notices.
constexpr double kMinimumChange = 0.06;
// Sheets whose frames are states the game or a control picks (a highlighted button, a
// muted speaker, a guard's sign) rather than steps of a motion: the change is a detail
// such as an icon, but it must be there.
constexpr double kMinimumStateChange = 0.01;
const std::set<std::string> kStateSheets = {
    "CONTROL", "EXIT", "FULLSCREEN", "L_WING", "R_WING", "RESTART", "RESUME", "RETURN", "WINDOW", "EXIT_MENU",
    "CREDITS0", "START0", "OPTIONS0", "T1", "T2", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "BIG_MUTE",
    "BIG_UNMUTE", "SOUND_MUTE", "PAUSE_PLAY", "SIGN"};

struct Frame {
    const Renderer::Surface* surface;
    int x0, y0, width, height;

    // Premultiplied RGBA: a pixel's colour counts only as far as it covers.
    void At(int x, int y, int out[4]) const
    {
        const uint8_t* p = surface->GetPixels() + ((y0 + y) * surface->GetWidth() + x0 + x) * 4;
        for (int c = 0; c < 3; ++c)
            out[c] = p[c] * p[3] / 255;
        out[3] = p[3];
    }
};

Frame FrameOf(const Renderer::Surface& s, const ManifestEntry& e, int i)
{
    return Frame{&s, (i % e.columns) * e.width, (i / e.columns) * e.height, e.width, e.height};
}

int VisiblePixels(const Frame& f)
{
    int n = 0, p[4];
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            f.At(x, y, p);
            n += p[3] >= kVisibleAlpha;
        }
    return n;
}

// The share of the pixels shown in either frame that differ visibly between the two.
double ChangedShare(const Frame& a, const Frame& b)
{
    int shown = 0, changed = 0, p[4], q[4];
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            a.At(x, y, p);
            b.At(x, y, q);
            if (p[3] < kVisibleAlpha && q[3] < kVisibleAlpha)
                continue;
            ++shown;
            int step = 0;
            for (int c = 0; c < 4; ++c)
                step = std::max(step, std::abs(p[c] - q[c]));
            changed += step >= kVisibleStep;
        }
    return shown ? double(changed) / shown : 0.0;
}

Core::RefPtr<Renderer::Surface> Load(const ManifestEntry& e)
{
    const std::string path = ResourcePath(e);
    return Core::RefPtr<Renderer::Surface>(new Renderer::Surface(path.c_str()));
}

} // namespace

TEST(AssetsFrames, EveryFrameOfEverySheetShowsSomething)
{
    for (const ManifestEntry& e : TheManifest().Entries()) {
        if (e.kind != Kind::Sheet)
            continue;
        auto s = Load(e);
        ASSERT_EQ(e.columns * e.width, s->GetWidth()) << e.path;
        for (int i = 0; i < e.frames; ++i)
            EXPECT_GT(VisiblePixels(FrameOf(*s, e, i)), 0) << e.path << " frame " << i << " is fully transparent";
    }
}

TEST(AssetsFrames, ConsecutiveFramesOfAnAnimationDifferVisibly)
{
    for (const ManifestEntry& e : TheManifest().Entries()) {
        if (e.kind != Kind::Sheet || e.frames < 2)
            continue;
        auto s = Load(e);
        const double minimum = kStateSheets.count(e.Name()) ? kMinimumStateChange : kMinimumChange;
        for (int i = 0; i + 1 < e.frames; ++i) {
            const double share = ChangedShare(FrameOf(*s, e, i), FrameOf(*s, e, i + 1));
            EXPECT_GE(share, minimum) << e.path << " frames " << i << " and " << i + 1 << " differ in only "
                                             << share * 100 << "% of their pixels";
        }
    }
}

// The measure itself, on frames made here: it must see a repeated frame and a small
// shift, and ignore colour hidden under full transparency.
TEST(AssetsFrames, TheChangeMeasureSeesRepeatsAndMovesButNotHiddenColour)
{
    auto make = [](int shift, uint8_t hiddenRed) {
        Core::RefPtr<Renderer::Surface> s(new Renderer::Surface(16, 8, 0));
        uint8_t* p = s->GetPixels();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x, p += 4) {
                const bool inside = x >= 2 + shift && x < 6 + shift && y >= 2 && y < 6;
                p[0] = inside ? 200 : hiddenRed;
                p[1] = inside ? 180 : 0;
                p[2] = 0;
                p[3] = inside ? 255 : 0;
            }
        return s;
    };
    auto a = make(0, 0), same = make(0, 255), moved = make(2, 0);
    const Frame fa{a.Get(), 0, 0, 16, 8}, fs{same.Get(), 0, 0, 16, 8}, fm{moved.Get(), 0, 0, 16, 8};
    EXPECT_EQ(16, VisiblePixels(fa));
    EXPECT_DOUBLE_EQ(0.0, ChangedShare(fa, fs));
    // 4 x 4 squares two columns apart: 24 pixels shown, 16 of them changed.
    EXPECT_NEAR(16.0 / 24.0, ChangedShare(fa, fm), 1e-12);
}
