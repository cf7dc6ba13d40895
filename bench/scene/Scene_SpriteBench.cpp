// Alpha-blended sprites through the render queue on a real window (run under Xvfb):
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bin/bench_scene_sprites
// Each iteration is one whole frame: scene update, one viewport rendered through the
// queue (submit, depth sort of the blended list, draw) and the buffer swap. Reported:
// time per frame (ms), OpenGL calls per frame and per sprite.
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

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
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

void BM_BlendedSprites(benchmark::State& state)
{
    const int count = int(state.range(0));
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
        Core::RefPtr<Engine::SpriteAnimation> animation(new Engine::SpriteAnimation(
            Renderer::LoadTexture(image.c_str(), true), 32, 32, frames));
        std::remove(image.c_str());

        const float d = float(kHeight) / (2.0f * std::tan(3.14159265358979f / 8.0f));
        Core::RefPtr<Engine::TransformationGroup> eye(new Engine::TransformationGroup());
        eye->SetMatrix(Math::Matrix4::Translation(0, 0, d));
        Core::RefPtr<Engine::Camera> camera(new Engine::Camera(45, 1, 10000));
        eye->AddChild(camera);
        scene.AddChild(eye);
        Core::RefPtr<Engine::Viewport> viewport(new Engine::Viewport(0, 0, kWidth, kHeight, 0));

        // Sprites spread over the window at different depths (a fixed pseudo-random walk).
        uint32_t seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1103515245u + 12345u;
            return float((seed >> 16) & 0x7FFF) / 32767.0f;
        };
        for (int i = 0; i < count; ++i) {
            Core::RefPtr<Engine::TransformationGroup> place(new Engine::TransformationGroup());
            place->SetMatrix(Math::Matrix4::Translation((next() - 0.5f) * 900.0f, (next() - 0.5f) * 650.0f,
                                                        -next() * 50.0f));
            Core::RefPtr<Engine::Sprite> sprite(new Engine::Sprite({animation}));
            sprite->SetOpacity(0.7f);
            place->AddChild(sprite);
            scene.AddChild(place);
        }

        scene.viewportCount = 1;
        scene.currentViewportIndex = 0;
        auto frame = [&]() {
            scene.UpdateScene(1.0f / 60.0f);
            scene.Render(camera, viewport);
            renderer->Present();
        };
        frame(); // first frame uploads and warms up
        unsigned long long calls = 0;
        int64_t frames_ = 0;
        for (auto _ : state) {
            const unsigned long long before = SceneBench::g_glCalls;
            frame();
            calls += SceneBench::g_glCalls - before;
            ++frames_;
        }
        const double perFrame = frames_ ? double(calls) / double(frames_) : 0.0;
        state.counters["gl_calls_per_frame"] = perFrame;
        state.counters["gl_calls_per_sprite"] = perFrame / double(count);
        state.counters["sprites"] = count;
    }
    renderer.Release();
    window.reset();
    Renderer::Adapter::Release(adapter);
}

BENCHMARK(BM_BlendedSprites)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
