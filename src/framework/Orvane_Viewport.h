#pragma once
// Orvane::Viewport: a rectangle of the window through which a level is drawn with one
// camera. The rectangle, clear colour and background live in the scene viewport. The
// camera is held without a count; a camera that is cleaned up or destroyed is dropped by
// every viewport (a viewport without a camera draws nothing, not even its clear colour).
//
// Saved form: name (string); camera (object reference); x, y, width, height (int32);
// clear colour (four floats); the current level's name (string); the background's file
// name (string). The background is read back from
// Resources/Viewports Backgrounds/<level name>/<file name>.
#include <cstdint>
#include <memory>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "engine/scene/Engine_Viewport.h"
#include "math/Math_Vector2D.h"
#include "renderer/Renderer_Color.h"

namespace Orvane {

class Camera;
struct GameContext;

class Viewport : public Core::Object {
    CORE_OBJECT_CLASS(Viewport, "Orvane::Viewport")
public:
    // Negative width or height become 0.
    Viewport(int32_t x, int32_t y, int32_t width, int32_t height);
    // (0, 0, 800, 600).
    Viewport();
    // Every viewport is known to the cameras it may show (DropCamera): no copies.
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;
    ~Viewport() override;

    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    // Draws the current scene graph through the camera into this rectangle; nothing
    // without a camera. The elapsed time is not used.
    void Render(float dt);

    void SetCamera(Camera* camera) { this->camera = camera; }
    Camera* GetCamera() const { return camera; }
    // Every viewport of that game holding this camera lets go of it.
    static void DropCamera(GameContext& context, const Camera* camera);

    void Set(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetPosition(int32_t x, int32_t y);
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    int32_t GetWidth() const { return sceneViewport->width; }
    int32_t GetHeight() const { return sceneViewport->height; }
    Math::Vector2D GetPosition() const;
    void SetClearColor(const Renderer::Color& colour) { sceneViewport->SetClearColor(colour); }
    const Renderer::Color& GetClearColor() const { return sceneViewport->GetClearColor(); }
    void SetName(const Core::String& name) { this->name = name; }
    const Core::String& GetName() const { return name; }
    // The path of the background image (taken from the texture cache).
    void SetBackground(const Core::String& path);
    const Core::String& GetBackground() const { return background; }

    Engine::Viewport* GetSceneViewport() const { return sceneViewport.Get(); }

private:
    // The game whose live viewports this one is among.
    std::shared_ptr<GameContext> m_context;
    Core::RefPtr<Engine::Viewport> sceneViewport;
    Core::String name;
    Core::String background;
    Camera* camera = nullptr; // not counted
};

} // namespace Orvane
