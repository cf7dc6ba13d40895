#pragma once
// The test scene on a real window (run under Xvfb): two viewports side by side.
//   left  (camera over x = 0): a backdrop image, an 8 × 6 tile map with an animated pond,
//         an animated sprite (green frame by the time of the picture) and a flipped one
//         (orange, pointing left), and the text "VELMORA 2D" at the top;
//   right (camera over x = 1000, grey): a ring of twelve coloured particles at the top,
//         a yellow circle and a white triangle of lines at the bottom.
// One world unit is one pixel in the z = 0 plane; each viewport's origin is its centre.
#include "engine/scene/Engine_Camera.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "engine/scene/Engine_Viewport.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_Adapter.h"
#include "renderer/Renderer_IRenderer.h"

#include <memory>
#include <string>
#include <vector>

namespace SceneTest {

class TestScene {
public:
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 384;

    TestScene();
    ~TestScene();

    // Writes the assets into the directory and builds the scene from them.
    bool Build(const std::string& assetDirectory);
    // One frame: update by dt, clear, render both viewports (not presented).
    void Frame(float dt);
    // The back buffer as RGB, top row first.
    std::vector<uint8_t> Screenshot();
    void Present() { renderer->Present(); }

    Renderer::IRenderer* GetRenderer() const { return renderer.Get(); }
    Engine::SceneGraph& GetScene() { return *scene; }

private:
    Core::RefPtr<Renderer::Adapter> adapter;
    std::unique_ptr<PAL::Window> window;
    Core::RefPtr<Renderer::IRenderer> renderer;
    std::unique_ptr<Engine::SceneGraph> scene;
    Core::RefPtr<Engine::Camera> cameras[2];
    Core::RefPtr<Engine::Viewport> viewports[2];
};

} // namespace SceneTest
