// The device's costs under Xvfb with Mesa's software GL:
//   xvfb-run -a -s "-screen 0 1024x768x24" bin/bench_renderer_device
// drawing one textured quad through the quad effect's save/apply/restore protocol,
// applying one render state, loading a 256 × 256 PNG into a texture, and a whole
// 1024 × 768 frame (clear, two blended quads, present).
#include "pal/PAL_Window.h"
#include "renderer/Internal_OGLRenderer.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_Adapter.h"
#include "renderer/Renderer_BuiltInEffects.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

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
