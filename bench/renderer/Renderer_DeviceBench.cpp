// The device's costs under Xvfb with Mesa's software GL:
//   xvfb-run -a -s "-screen 0 1024x768x24" bin/bench_renderer_device
// drawing one textured quad through the quad effect's save/apply/restore protocol,
// applying one render state, loading a 256 × 256 PNG into a texture, and a whole
// 1024 × 768 frame (clear, two blended quads, present); and the mip chain of a picture made
// by the engine's box filter next to gluScaleImage making the same levels (the reference:
// the filter gives its texels bit for bit), for a picture whose sides divide by every level's
// (1024 × 768) and one whose sides do not (1304 × 156).
#include "pal/PAL_Window.h"
#include "renderer/Internal_OGLRenderer.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_Adapter.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_PictureScale.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <memory>
#include <vector>
#include <unistd.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

std::unique_ptr<PAL::Window> window;
Core::RefPtr<Renderer::IRenderer> renderer;
std::string pngPath;

const float kPositions[12] = {-100, -100, 0, 100, -100, 0, -100, 100, 0, 100, 100, 0};
const float kUV[8] = {0, 0, 1, 0, 0, 1, 1, 1};
const float kColours[16] = {1, 1, 1, 0.5f, 1, 1, 1, 0.5f, 1, 1, 1, 0.5f, 1, 1, 1, 0.5f};

void DrawQuad(Renderer::Effect& effect)
{
    Renderer::IRenderer* r = renderer.Get();
    r->SetTexture(0, effect.GetTexture(1));
    auto technique = effect.GetTechnique(0);
    auto pass = technique->GetPass(0);
    technique->Begin();
    pass->Apply();
    r->SetVertexArray(kPositions);
    r->SetColorArray(kColours);
    r->SetTexCoordArray(0, kUV);
    r->SetPrimitiveType(Renderer::PrimitiveTriangleStrip);
    r->Draw(4);
    pass->End();
    technique->End();
    r->SetTexture(0, nullptr);
}

void SetUpView()
{
    renderer->SetProjectionMatrix(Math::Matrix4::Ortho2D(0, 1024, 0, 768));
    renderer->SetWorldMatrix(Math::Matrix4::Translation(512, 384, 0));
}

void BM_QuadThroughEffect(benchmark::State& state)
{
    auto effect = Renderer::CreateQuadEffect();
    effect->SetTexture(1, Renderer::TextureOGL::GetTexture("", false));
    SetUpView();
    for (auto _ : state)
        DrawQuad(*effect);
    glFinish();
}
BENCHMARK(BM_QuadThroughEffect);

void BM_ApplyDepthState(benchmark::State& state)
{
    Renderer::DepthBufferState depth;
    for (auto _ : state)
        depth.Apply(renderer.Get());
}
BENCHMARK(BM_ApplyDepthState);

void BM_LoadPng256(benchmark::State& state)
{
    for (auto _ : state) {
        Core::RefPtr<Renderer::ITexture> t(new Renderer::TextureOGL(pngPath.c_str(), state.range(0) != 0));
        benchmark::DoNotOptimize(t->GetTextureName());
    }
}
BENCHMARK(BM_LoadPng256)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DemoFrame(benchmark::State& state)
{
    auto effect = Renderer::CreateQuadEffect();
    effect->SetTexture(1, Renderer::TextureOGL::GetTexture("", false));
    for (auto _ : state) {
        renderer->Clear(Renderer::Color(0.1f, 0.12f, 0.2f, 1), 1, 0);
        SetUpView();
        DrawQuad(*effect);
        renderer->SetWorldMatrix(Math::Matrix4::Translation(600, 384, 0) * Math::Matrix4::RotationZ(30));
        DrawQuad(*effect);
        renderer->Present();
    }
}
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond);

// Every level below the first of a w × h picture's mip chain, each scaled from the picture
// itself; range(2) chooses the scaler: 0 the engine's, 1 gluScaleImage.
void BM_MipChainScale(benchmark::State& state)
{
    const int32_t w = int32_t(state.range(0));
    const int32_t h = int32_t(state.range(1));
    const bool glu = state.range(2) != 0;
    std::vector<uint8_t> picture(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t((i * 131) ^ (i >> 7));
    const auto sizes = Renderer::TextureOGL::MipLevelSizes(w, h, true);
    std::vector<std::vector<uint8_t>> levels;
    for (size_t l = 1; l < sizes.size(); ++l)
        levels.emplace_back(size_t(sizes[l].first) * size_t(sizes[l].second) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
        for (size_t l = 1; l < sizes.size(); ++l) {
            if (glu)
                gluScaleImage(GL_RGBA, w, h, GL_UNSIGNED_BYTE, picture.data(), sizes[l].first, sizes[l].second,
                              GL_UNSIGNED_BYTE, levels[l - 1].data());
            else
                Renderer::ScalePicture(picture.data(), w, h, levels[l - 1].data(), sizes[l].first, sizes[l].second);
            benchmark::DoNotOptimize(levels[l - 1].data());
        }
}
BENCHMARK(BM_MipChainScale)
    ->Args({1024, 768, 0})
    ->Args({1024, 768, 1})
    ->Args({1304, 156, 0})
    ->Args({1304, 156, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Core::RefPtr<Renderer::Adapter> adapter = Renderer::Adapter::GetInstance();
    window = std::make_unique<PAL::Window>(1024, 768);
    window->SetVisible(true);
    Renderer::RendererSettings settings(1024, 768);
    settings.window = window.get();
    renderer = Renderer::CreateRenderer(settings);

    std::vector<uint8_t> rgba(256 * 256 * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t((i * 31) ^ (i >> 10));
    pngPath = "/tmp/velmora_bench_" + std::to_string(getpid()) + ".png";
    stbi_write_png(pngPath.c_str(), 256, 256, 4, rgba.data(), 256 * 4);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(pngPath.c_str());
    renderer.Release();
    window.reset();
    Renderer::Adapter::Release(adapter);
    return 0;
}
