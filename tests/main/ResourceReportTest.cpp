// Each loader of the engine's resource files (pictures, bitmap fonts, GUI skins, sounds)
// says which file it could not read, once, and the program goes on with a stand-in.
#include "engine/scene/Engine_BitmapFont.h"
#include "gui/GUI_GuiImage.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_Texture.h"
#include "renderer/Renderer_Adapter.h"
#include "renderer/Renderer_IRenderer.h"
#include "sound/Sound_Data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Counts the matches of part in text, restarting one character past each match start so
// overlapping matches also count: "aa" in "aaa" gives 2.
size_t Tally(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Each test gets a renderer bound to a 64 by 64 window and a folder of its own; TearDown undoes
// SetUp in reverse order, emptying the bitmap font fallback cache before the renderer is released.
class ResourceReports : public testing::Test {
protected:
    void SetUp() override
    {
        adapter = Renderer::Adapter::GetInstance();
        window = std::make_unique<PAL::Window>(64, 64);
        Renderer::RendererSettings settings(64, 64);
        settings.window = window.get();
        renderer = Renderer::CreateRenderer(settings);
        // The process id in the name keeps test processes running side by side out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("velmora_loaders_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        Engine::BitmapFont::ClearFallbackCache();
        renderer.Release();
        window.reset();
        Renderer::Adapter::Release(adapter);
        std::filesystem::remove_all(dir);
    }
    // The expected messages are built through Path too, so they carry the same full path the
    // loaders were given.
    std::string Path(const char* name) const { return (dir / name).string(); }

    Core::RefPtr<Renderer::Adapter> adapter;
    std::unique_ptr<PAL::Window> window;
    Core::RefPtr<Renderer::IRenderer> renderer;
    std::filesystem::path dir;
};

// Every load below runs in each of two rounds, yet each message must appear exactly once, so a
// file that failed once must not be reported again.
TEST_F(ResourceReports, EveryLoaderNamesTheFileItCouldNotReadOnce)
{
    // Each damaged file exists but holds text of the wrong form, so these loads take the "damaged"
    // branch rather than "no such file".
    std::ofstream(Path("Damaged.wav")) << "RIFF but not a wave";
    std::ofstream(Path("Damaged.png")) << "not a picture";
    std::ofstream(Path("Damaged.fbf")) << "too short for metrics";
    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        // Pictures: asked for twice each round, through the texture cache and around it.
        Core::RefPtr<Renderer::ITexture> missing = Renderer::LoadTexture(Path("Missing.png").c_str(), false);
        Core::RefPtr<Renderer::ITexture> damaged = Renderer::LoadTexture(Path("Damaged.png").c_str(), false);
        ASSERT_TRUE(missing);
        // A texture comes back even for a missing file, and it is 256 wide.
        EXPECT_EQ(256, missing->GetWidth()) << "the test pattern stands in";
        // A bitmap font: its picture and its metrics file.
        Core::RefPtr<Engine::BitmapFont> font = Engine::BitmapFont::GetFont(Path("NoFont").c_str());
        // GetFont reads the base name plus ".png" and ".fbf"; Damaged.png was already loaded as a
        // picture just above and may still be reported only once in total.
        Core::RefPtr<Engine::BitmapFont> damagedFont = Engine::BitmapFont::GetFont(Path("Damaged").c_str());
        ASSERT_TRUE(font);
        ASSERT_TRUE(damagedFont);
        // A GUI skin: its records and its picture.
        Core::RefPtr<GUI::GuiImage> skin(new ("ResourceReportTest", __LINE__) GUI::GuiImage(Path("NoSkin").c_str(), 40, 20));
        // Sounds.
        SoundData missingSound, damagedSound;
        EXPECT_EQ(SoundData::kCannotOpen, missingSound.Open(Path("Missing.wav").c_str()));
        // A damaged sound need only be refused; only the missing one must give kCannotOpen
        // exactly.
        EXPECT_NE(SoundData::kOk, damagedSound.Open(Path("Damaged.wav").c_str()));
    }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    struct Expected {
        std::string kind, file, why;
    };
    const Expected expected[] = {
        {"image", "Missing.png", "no such file"},
        {"image", "Damaged.png", "damaged or not in a form the program reads"},
        {"image", "NoFont.png", "no such file"},
        {"font metrics", "NoFont.fbf", "no such file"},
        {"font metrics", "Damaged.fbf", "damaged or not in a form the program reads"},
        {"skin", "NoSkin.gui", "no such file"},
        {"image", "NoSkin.png", "no such file"},
        {"sound", "Missing.wav", "no such file"},
        {"sound", "Damaged.wav", "damaged or not in a form the program reads"},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(1u, Tally(printed, "cannot read the " + e.kind + " \"" + Path(e.file.c_str()) + "\" (" + e.why + ")"))
            << e.file << " in:\n" << printed;
    // Nine entries and nine newlines: each report is one line and nothing else reaches stderr.
    EXPECT_EQ(std::size(expected), Tally(printed, "\n")) << printed;
}

TEST_F(ResourceReports, AnEmptyNameAsksForTheTestPatternAndIsNotAFailure)
{
    ::testing::internal::CaptureStderr();
    // An empty name yields the same 256-wide texture with no output at all.
    Core::RefPtr<Renderer::ITexture> pattern = Renderer::LoadTexture("", false);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(256, pattern->GetWidth());
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
}

} // namespace
