#pragma once
// Orvane::Camera: the game object through which a level is seen. Its perspective camera
// node hangs under the object's own node, so it moves and turns with the object. One
// camera at a time is the active sound listener; the level places the sound engine's
// listener at it every frame (x, y of the camera, the z order of its layer).
//
// Saved form: the game object's record, then the cleaned-up flag (byte) and the field of
// view (float, degrees).
#include <cstdint>
#include <memory>

#include "core/Core_RefPtr.h"
#include "engine/scene/Engine_Camera.h"
#include "framework/Orvane_GameObject.h"
#include "math/Math_Frustum.h"

namespace Input {
class Keyboard;
}

namespace Orvane {

struct GameContext;

class Camera : public GameObject {
    CORE_OBJECT_CLASS(Camera, "Orvane::Camera")
public:
    static constexpr float kNear = 0.1f;
    static constexpr float kFar = 10000.0f;

    // Becomes its game's active listener when no camera is.
    explicit Camera(float fieldOfView = 45.0f);
    // A copy never takes over the active listener.
    Camera(const Camera& other);
    ~Camera() override;

    int PushToScript(lua_State* state) override;
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Once: stops being the active listener, viewports let go of it, then the game
    // object's cleanup.
    void Cleanup() override;

    void SetFOV(float degrees);
    float GetFOV() const { return fieldOfView; }
    void MakeActiveListener();
    bool IsActiveListener() const;
    // The current game's active listener.
    static Camera* GetActiveListener();
    static void ClearActiveListener();
    // The active listener as an object reference (null when none), and back.
    static void SaveActiveListener(Core::File& file);
    static void LoadActiveListener(Core::File& file);

    // The camera's view frustum for a viewport of that size.
    void BuildFrustum(Math::Frustum& frustum, int32_t width, int32_t height) const;
    // One step of the current game's debug keyboard flight (arrows, Q/A, Z/X, W/S, V/C; R resets): sets the
    // node's local matrix; the object's own pose stays as it is.
    void UpdateFromKeyboard();
    // The same step with the keys of that keyboard (none held for null).
    void UpdateFromKeyboard(const Input::Keyboard* keyboard);

    Engine::Camera* GetSceneCamera() const { return sceneCamera.Get(); }
    const Core::RefPtr<Engine::Camera>& GetSceneCameraRef() const { return sceneCamera; }
    bool IsCleanupDone() const { return cleanupDone; }

private:
    // The game the camera was made in: it stays (or stops being) that game's listener,
    // whichever game is current when it goes.
    std::shared_ptr<GameContext> m_context;
    Core::RefPtr<Engine::Camera> sceneCamera;
    float fieldOfView = 45.0f;
    bool cleanupDone = false;
};

} // namespace Orvane
