// Alpha-blended sprites through the render queue on a real window (run under Xvfb):
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bin/bench_scene_sprites
// Sprites through the render queue against the floor of this driver (see BM_BlendedSprites).
#include "Scene_GLCallCounter.h"

#include "engine/scene/Engine_Camera.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "engine/scene/Engine_Sprite.h"
#include "engine/scene/Engine_TransformationGroup.h"
#include "engine/scene/Engine_Viewport.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_Texture.h"
#include "renderer/Renderer_Adapter.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_Pass.h"
#include "renderer/Renderer_Technique.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

std::string WriteSpriteImage()
{
    const std::string path = "/tmp/velmora_bench_sprite_" + std::to_string(getpid()) + ".png";
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &rgba[size_t(y * 32 + x) * 4];
            p[0] = uint8_t(x * 8);
            p[1] = uint8_t(y * 8);
            p[2] = 200;
            p[3] = uint8_t((x + y) * 4);
        }
    stbi_write_png(path.c_str(), 32, 32, 4, rgba.data(), 32 * 4);
    return path;
}

// Technique 0 and pass 0 of the effect, begun and applied; the matching end in EndEffect.
void BeginEffect(Renderer::Effect* effect)
{
    if (effect->GetTechniqueCount() == 0)
        return;
    Core::RefPtr<Renderer::Technique> technique = effect->GetTechnique(0);
    technique->Begin();
    if (technique->GetPassCount() > 0)
        technique->GetPass(0)->Apply();
}

void EndEffect(Renderer::Effect* effect)
{
    if (effect->GetTechniqueCount() == 0)
        return;
    Core::RefPtr<Renderer::Technique> technique = effect->GetTechnique(0);
    if (technique->GetPassCount() > 0)
        technique->GetPass(0)->End();
    technique->End();
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time of the calling thread: on a machine others load, this is the queue's own
// work without the waits for a core that wall time also counts.
double ThreadCpuMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One whole frame per iteration (scene update, one viewport through the queue, swap) of
// `count` rotated alpha-blended sprites `size` pixels wide; then, in the same run and on the
// same window, as many frames of the floor: the same quads already in one vertex array, one
// draw with the queue's own sprite effect and the same mipmapped texture. Reported: both
// times per frame (wall and this thread's processor time), their ratios, OpenGL calls per
// frame and per sprite.
void BM_BlendedSprites(benchmark::State& state)
{
    const int count = int(state.range(0));
    const float size = float(state.range(1));
    const bool moving = state.range(2) != 0;
    Core::RefPtr<Renderer::Adapter> adapter = Renderer::Adapter::GetInstance();
    auto window = std::make_unique<PAL::Window>(kWidth, kHeight);
    window->SetVisible(true);
    Renderer::RendererSettings settings(kWidth, kHeight);
    settings.window = window.get();
    settings.verticalSync = false;
    Core::RefPtr<Renderer::IRenderer> renderer = Renderer::CreateRenderer(settings);
    {
        Engine::SceneGraph scene(renderer.Get());
        const std::string image = WriteSpriteImage();
        std::vector<Engine::SpriteFrame> frames{{0, 0, 0.1f}};
        Core::RefPtr<Renderer::ITexture> texture = Renderer::LoadTexture(image.c_str(), true);
        Core::RefPtr<Engine::SpriteAnimation> animation(new Engine::SpriteAnimation(texture, 32, 32, frames));
        std::remove(image.c_str());

        const float d = float(kHeight) / (2.0f * std::tan(3.14159265358979f / 8.0f));
        Core::RefPtr<Engine::TransformationGroup> eye(new Engine::TransformationGroup());
        eye->SetMatrix(Math::Matrix4::Translation(0, 0, d));
        Core::RefPtr<Engine::Camera> camera(new Engine::Camera(45, 1, 10000));
        eye->AddChild(camera);
        scene.AddChild(eye);
        Core::RefPtr<Engine::Viewport> viewport(new Engine::Viewport(0, 0, kWidth, kHeight, 0));

        // Sprites spread over the window at different depths and angles (a fixed
        // pseudo-random walk); the floor gets the same quads.
        uint32_t seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1103515245u + 12345u;
            return float((seed >> 16) & 0x7FFF) / 32767.0f;
        };
        std::vector<float> positions, texCoords, colours;
        std::vector<Math::Matrix4> placements;
        std::vector<Core::RefPtr<Engine::TransformationGroup>> places;
        const float corners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                     {0.5f, 0.5f},   {-0.5f, 0.5f}, {-0.5f, -0.5f}};
        for (int i = 0; i < count; ++i) {
            const Math::Matrix4 matrix = Math::Matrix4::Translation((next() - 0.5f) * 900.0f, (next() - 0.5f) * 650.0f,
                                                                    -next() * 50.0f) *
                Math::Matrix4::RotationZ(360.0f * next());
            Core::RefPtr<Engine::TransformationGroup> place(new Engine::TransformationGroup());
            place->SetMatrix(matrix * Math::Matrix4::Scale(size / 32.0f, size / 32.0f, 1.0f));
            placements.push_back(matrix);
            places.push_back(place);
            Core::RefPtr<Engine::Sprite> sprite(new Engine::Sprite({animation}));
            sprite->SetOpacity(0.7f);
            place->AddChild(sprite);
            scene.AddChild(place);
            for (const auto& c : corners) {
                const Math::Vector4D p = matrix.TransformPoint(c[0] * size, c[1] * size, 0.0f);
                positions.insert(positions.end(), {p.x, p.y, p.z});
                texCoords.insert(texCoords.end(), {c[0] + 0.5f, c[1] + 0.5f});
                colours.insert(colours.end(), {1.0f, 1.0f, 1.0f, 0.7f});
            }
        }

        scene.viewportCount = 1;
        scene.currentViewportIndex = 0;
        // A moving scene: every sprite drifts a pixel each frame, so nothing of the last frame's
        // placement can be kept; the floor then recomputes its quads' corners from the same
        // matrices, as a plain loop would.
        int drift = 0;
        const Math::Matrix4 scale = Math::Matrix4::Scale(size / 32.0f, size / 32.0f, 1.0f);
        auto moveSprites = [&]() {
            drift = (drift + 1) % 8;
            const Math::Matrix4 shift = Math::Matrix4::Translation(float(drift), 0.0f, 0.0f);
            for (size_t i = 0; i < places.size(); ++i)
                places[i]->SetMatrix(shift * placements[i] * scale);
        };
        auto moveFloor = [&]() {
            drift = (drift + 1) % 8;
            const Math::Matrix4 shift = Math::Matrix4::Translation(float(drift), 0.0f, 0.0f);
            float* out = positions.data();
            for (const Math::Matrix4& placement : placements) {
                const Math::Matrix4 matrix = shift * placement;
                for (const auto& c : corners) {
                    const Math::Vector4D p = matrix.TransformPoint(c[0] * size, c[1] * size, 0.0f);
                    *out++ = p.x;
                    *out++ = p.y;
                    *out++ = p.z;
                }
            }
        };
        auto frame = [&]() {
            if (moving)
                moveSprites();
            scene.UpdateScene(1.0f / 60.0f);
            scene.Render(camera, viewport);
            renderer->Present();
        };
        frame(); // first frame uploads and warms up
        unsigned long long calls = 0;
        int64_t frameCount = 0;
        const auto queueStart = std::chrono::steady_clock::now();
        const double queueCpuStart = ThreadCpuMilliseconds();
        for (auto _ : state) {
            const unsigned long long before = SceneBench::g_glCalls;
            frame();
            calls += SceneBench::g_glCalls - before;
            ++frameCount;
        }
        const double queueMs = Milliseconds(std::chrono::steady_clock::now() - queueStart) / double(frameCount);
        const double queueCpuMs = (ThreadCpuMilliseconds() - queueCpuStart) / double(frameCount);

        // The floor, seen as the camera sees the scene: one unit of the z = 0 plane a pixel.
        renderer->SetViewport(0, 0, kWidth, kHeight, 0.0f, 1.0f);
        renderer->SetProjectionMatrix(Math::Matrix4::Perspective(45.0f, float(kWidth) / float(kHeight), 1.0f, 10000.0f));
        renderer->SetViewMatrix(Math::Matrix4::Translation(0, 0, -d));
        Renderer::Effect* effect = scene.GetRenderQueue().GetQuadEffect().Get();
        effect->SetTexture(1, texture);
        drift = 0;
        auto floorFrame = [&]() {
            if (moving)
                moveFloor();
            renderer->Clear(Renderer::Color(0, 0, 0, 1), 1.0f, 0);
            renderer->SetTexture(0, texture);
            BeginEffect(effect);
            renderer->SetWorldMatrix(Math::Matrix4());
            renderer->SetTextureMatrix(0, Math::Matrix4());
            renderer->SetPrimitiveType(Renderer::PrimitiveTriangles);
            renderer->SetVertexArray(positions.data());
            renderer->SetTexCoordArray(0, texCoords.data());
            renderer->SetColorArray(colours.data());
            renderer->Draw(int32_t(positions.size() / 3));
            renderer->SetColorArray(nullptr);
            renderer->SetTexCoordArray(0, nullptr);
            renderer->SetVertexArray(nullptr);
            EndEffect(effect);
            renderer->Present();
        };
        floorFrame();
        const auto floorStart = std::chrono::steady_clock::now();
        const double floorCpuStart = ThreadCpuMilliseconds();
        for (int64_t i = 0; i < frameCount; ++i)
            floorFrame();
        const double floorMs = Milliseconds(std::chrono::steady_clock::now() - floorStart) / double(frameCount);
        const double floorCpuMs = (ThreadCpuMilliseconds() - floorCpuStart) / double(frameCount);

        const double perFrame = frameCount ? double(calls) / double(frameCount) : 0.0;
        state.counters["gl_calls_per_frame"] = perFrame;
        state.counters["gl_calls_per_sprite"] = perFrame / double(count);
        state.counters["sprites"] = count;
        state.counters["queue_ms"] = queueMs;
        state.counters["floor_ms"] = floorMs;
        state.counters["ratio"] = floorMs > 0 ? queueMs / floorMs : 0.0;
        state.counters["queue_cpu_ms"] = queueCpuMs;
        state.counters["floor_cpu_ms"] = floorCpuMs;
        state.counters["cpu_ratio"] = floorCpuMs > 0 ? queueCpuMs / floorCpuMs : 0.0;
    }
    renderer.Release();
    window.reset();
    Renderer::Adapter::Release(adapter);
}

BENCHMARK(BM_BlendedSprites)
    ->ArgNames({"sprites", "px", "moving"})
    ->Args({100, 64, 0})
    ->Args({1000, 64, 0})
    ->Args({5000, 64, 0})
    ->Args({1000, 4, 0})
    ->Args({5000, 4, 0})
    ->Args({5000, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
