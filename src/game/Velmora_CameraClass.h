#pragma once
// CameraClass: the camera "camera01" of the playable levels. Every running frame it keeps
// the window-sized view inside the level's "map" (less the level's margins), pans towards a
// point of interest when asked (FocusOn), and otherwise scrolls when the pointer nears an
// edge of the window. While it pans the level's cameraPanning flag is set, and the moving
// objects of the level hold still. Pan and scroll move by fixed amounts per frame.
#include <cstdint>

#include "framework/Orvane_Camera.h"
#include "game/Velmora_LevelRelink.h"
#include "math/Math_Vector2D.h"

class GameLevel;

class CameraClass : public Orvane::Camera, public LevelRelinked {
    CORE_OBJECT_CLASS(CameraClass, "CameraClass")
public:
    // After the camera's record: where it was asked to look and whether it pans there.
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void RelinkAfterLoad(GameLevel& level) override;
    static constexpr float kPanStep = 5.0f;        // pixels per frame
    static constexpr float kScrollBorder = 200.0f; // pixels inside the window's edge
    static constexpr float kScrollRate = 0.1f;     // of the pointer's depth into the border

    explicit CameraClass(float fieldOfView = 45.0f) : Orvane::Camera(fieldOfView) { }
    // Copies the camera part only; the bounds and the pan come from the copy's start.
    CameraClass(const CameraClass& other) : Orvane::Camera(other) { }
    Core::Object* Clone() override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

    // Starts a pan to the point unless it is the point of the last request; true while a
    // pan is under way. Callers may ask every frame with the same point.
    bool FocusOn(const Math::Vector2D& point);

    bool IsPanning() const { return panning; }
    int32_t GetMinX() const { return minX; }
    int32_t GetMinY() const { return minY; }
    int32_t GetMaxX() const { return maxX; }
    int32_t GetMaxY() const { return maxY; }

private:
    void FindBounds();
    // Keeps the view inside the bounds; moves the pan's target 10 pixels inside a bound it
    // lies beyond, so a pan there ends instead of pushing against it.
    void Clamp(int32_t halfWidth, int32_t halfHeight);
    bool StepPan();
    void EdgeScroll(const Math::Vector2D& pointer, int32_t halfWidth, int32_t halfHeight);

    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
    // A level without a "map" gives no bounds: the view is not clamped.
    bool bounded = false;
    GameLevel* level = nullptr;
    Math::Vector2D focusRequest {0.0f, 0.0f};
    bool panning = false;
    Math::Vector2D panTarget {0.0f, 0.0f};
};
