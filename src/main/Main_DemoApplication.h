#pragma once
#include <cstdint>
#include <string>

#include "core/Core_RefPtr.h"
#include "engine/app/Engine_RenderingApplication.h"
#include "main/Main_ProgramOptions.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_Texture.h"

// The engine's own demonstration, run by the program until the game exists: a textured
// quad under a translucent, alpha-blended one that turns a little every frame, drawn
// through the renderer's quad effect at a locked 60 frames per second.
//
// What it does is set by the program's options (ProgramOptions: a frame count, a
// screenshot of the last frame, the frame-rate lock off). A screenshot that cannot be
// written is said on stderr and makes the program's exit code 1. At the end it prints
// the frame count and the measured frame rate. Headless, from the build's bin folder:
//   VELMORA_DEMO_FRAMES=120 VELMORA_DEMO_SCREENSHOT=/tmp/demo.png xvfb-run -a -s "-screen 0 1024x768x24" ./velmora
//   VELMORA_DEMO_FRAMES=300 VELMORA_DEMO_UNLOCKED=1 xvfb-run -a -s "-screen 0 1024x768x24" ./velmora
class DemoApplication : public Engine::RenderingApplication {
public:
    static Core::RefPtr<Engine::Application> Create(const char* commandLine);
    // The options the next Create uses.
    static void SetOptions(const ProgramOptions& options);

    DemoApplication();
    void Frame() override;
    void Shutdown() override;

    // The back buffer as a PNG, top row first; false when it cannot be written.
    bool WriteScreenshot(const std::string& path);

private:
    void DrawQuad(float centreX, float centreY, float size, float degrees, const float rgba[4]);

    Core::RefPtr<Renderer::Effect> effect;
    Core::RefPtr<Renderer::ITexture> texture;
    int64_t frames = 0;
    int64_t frameLimit = -1;
    std::string screenshotPath;
    double lastRate = 0.0;
    double rateSum = 0.0;
    int64_t rateCount = 0;
};
