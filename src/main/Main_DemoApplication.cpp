#include "main/Main_DemoApplication.h"

#include "math/Math_Matrix4.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_Texture.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

Engine::ApplicationSettings DemoSettings()
{
    // The game's own request: 1024 × 768, 85 Hz in full screen, no multisampling,
    // windowed, vertical sync on.
    Engine::ApplicationSettings s;
    s.width = 1024;
    s.height = 768;
    s.refreshRate = 85;
    s.samples = 0;
    s.fullScreen = false;
    s.verticalSync = true;
    return s;
}

ProgramOptions& Options()
{
    static ProgramOptions options;
    return options;
}

} // namespace

void DemoApplication::SetOptions(const ProgramOptions& options)
{
    Options() = options;
}

Core::RefPtr<Engine::Application> DemoApplication::Create(const char*)
{
    return Core::RefPtr<Engine::Application>(new ("Main_DemoApplication", __LINE__) DemoApplication());
}

DemoApplication::DemoApplication() : Engine::RenderingApplication(DemoSettings())
{
    SetDesiredFrameRate(60.0);
    LockFrameRate(!Options().unlocked);
    GetWindow().SetTitle("Velmora");
    frameLimit = Options().frameLimit;
    screenshotPath = Options().screenshotPath;

    effect = Renderer::CreateQuadEffect();
    // No image of the game exists yet: an empty name gives the renderer's grey test pattern.
    texture = Renderer::LoadTexture("", false);
    effect->SetTexture(1, texture);
}

void DemoApplication::DrawQuad(float cx, float cy, float size, float degrees, const float rgba[4])
{
    Renderer::IRenderer* r = GetRenderer().Get();
    const float h = size * 0.5f;
    const float positions[12] = {-h, -h, 0, h, -h, 0, -h, h, 0, h, h, 0};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    float colours[16];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            colours[i * 4 + c] = rgba[c];

    r->SetWorldMatrix(Math::Matrix4::Translation(cx, cy, 0.0f) * Math::Matrix4::RotationZ(degrees));
    // The drawing protocol of effects: bind slot 1 to unit 0, save, apply, draw, restore.
    r->SetTexture(0, effect->GetTexture(1));
    Core::RefPtr<Renderer::Technique> technique = effect->GetTechnique(0);
    Core::RefPtr<Renderer::Pass> pass = technique->GetPass(0);
    technique->Begin();
    pass->Apply();
    r->SetVertexArray(positions);
    r->SetColorArray(colours);
    r->SetTexCoordArray(0, uv);
    r->SetPrimitiveType(Renderer::PrimitiveTriangleStrip);
    r->Draw(4);
    r->SetVertexArray(nullptr);
    r->SetColorArray(nullptr);
    r->SetTexCoordArray(0, nullptr);
    pass->End();
    technique->End();
    r->SetTexture(0, nullptr);
}

void DemoApplication::Frame()
{
    Renderer::IRenderer* r = GetRenderer().Get();
    const Renderer::RendererSettings s = r->GetSettings();
    r->SetViewport(0, 0, s.width, s.height, 0.0f, 1.0f);
    r->Clear(Renderer::Color(0.10f, 0.12f, 0.20f, 1.0f), 1.0f, 0);
    r->SetProjectionMatrix(Math::Matrix4::Ortho2D(0.0f, float(s.width), 0.0f, float(s.height)));
    r->SetViewMatrix(Math::Matrix4::Identity());

    // The angle follows the frame count, not the clock, so a given frame always looks the same.
    const float angle = float(frames % 360);
    const float opaque[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float translucent[4] = {1.0f, 0.55f, 0.1f, 0.5f};
    DrawQuad(s.width * 0.42f, s.height * 0.5f, 320.0f, 0.0f, opaque);
    DrawQuad(s.width * 0.58f, s.height * 0.5f, 300.0f, angle, translucent);

    // The rate of the frame before this one; the last frame, which writes the
    // screenshot, is not measured.
    ++frames;
    if (GetCurrentFrameRate() > 0.0) {
        lastRate = GetCurrentFrameRate();
        rateSum += lastRate;
        ++rateCount;
    }
    if (frameLimit >= 0 && frames >= frameLimit) {
        if (!screenshotPath.empty() && !WriteScreenshot(screenshotPath)) {
            const int error = errno;
            std::fprintf(stderr, "velmora: could not write the screenshot \"%s\"%s%s\n", screenshotPath.c_str(),
                         error ? ": " : "", error ? std::strerror(error) : "");
            SetExitCode(1);
        }
        Quit();
    }
}

bool DemoApplication::WriteScreenshot(const std::string& path)
{
    errno = 0;
    const Renderer::RendererSettings s = GetRenderer()->GetSettings();
    const size_t rowBytes = size_t(s.width) * 3;
    std::vector<uint8_t> pixels(rowBytes * size_t(s.height));
    if (!GetRenderer()->ReadScreen(pixels.data(), pixels.size()))
        return false;
    // OpenGL's first row is the bottom one; PNG's is the top.
    return stbi_write_png(path.c_str(), s.width, s.height, 3, pixels.data() + rowBytes * (s.height - 1),
                          -static_cast<int>(rowBytes)) != 0;
}

void DemoApplication::Shutdown()
{
    std::printf("Velmora demo: %lld frames, frame rate %s at %.0f, current %.1f, mean %.1f frames per second\n",
                static_cast<long long>(frames), IsFrameRateLocked() ? "locked" : "unlocked", GetDesiredFrameRate(),
                lastRate, rateCount ? rateSum / double(rateCount) : 0.0);
    // Textures and effects must be gone before the renderer.
    effect.Release();
    texture.Release();
}
