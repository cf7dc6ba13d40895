#pragma once
// Orvane::Sprite: the animated game object. Its drawable is a scene sprite made from a list
// of sprite animations; it forwards the animation controls to it, hands it the object's
// colour and opacity every frame, keeps the collision proxy on the collision frame of the
// shown animation frame, and can show its collision shapes and bounding rectangle with
// line and circle objects in its layer.
//
// Saved form: the game object's record, then: animation count (uint32) and the scene
// animations (object references); flip horizontal, flip vertical, loop (bytes); speed
// (float); paused, playing (bytes); animation index, frame index (int32); HUD flag (byte);
// collision actor index (int32); collision-data and bounding-rectangle display flags
// (bytes); segment and circle display counts (int32); collision-data colour (four
// floats); circle display objects and segment display objects (uint32 count, references).
// Sheet names in the animations are relative to Resources/Animations.
#include <cstdint>
#include <vector>

#include "core/Core_RefPtr.h"
#include "engine/scene/Engine_Sprite.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "renderer/Renderer_Color.h"

namespace Orvane {

class Circle;
class Line;
class Viewport;

class Sprite : public GameObject {
    CORE_OBJECT_CLASS(Sprite, "Orvane::Sprite")
public:
    static constexpr uint32_t kMaxAnimations = 4096;
    static constexpr uint32_t kMaxDisplayObjects = 65536;

    // No scene sprite until a saved record is read (the factory's object).
    Sprite();
    // A scene sprite of these animations, in order: animation 0, frame 0, looping, stopped.
    explicit Sprite(const std::vector<Core::RefPtr<SpriteAnimation>>& animations);
    // The copy has no display objects of its own.
    Sprite(const Sprite& other);
    ~Sprite() override;

    int PushToScript(lua_State* state) override;
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Sync record: the game object's, then animation name, animation index, frame index
    // (int32), flips and HUD flag (bytes). The receiver stops the animation first.
    void NetworkSyncSend(Core::File& file) override;
    void NetworkSyncReceive(Core::File& file) override;
    // Moves the collision proxy to the collision frame of the shown frame and refreshes the
    // collision display, then the game object's update.
    void Update(float dt) override;
    void SyncRenderState(float dt) override;

    // ---- animation controls (the scene sprite's; nothing without one) ----------------------
    void Play(bool playing = true);
    void Stop() { Play(false); }
    void Pause();
    bool IsPlaying() const;
    bool IsPaused() const;
    bool IsEndOfAnimation() const;
    void SetLoop(bool loop);
    bool GetLoop() const;
    void SetAnimationSpeed(float speed); // a negative speed becomes 0
    float GetAnimationSpeed() const;
    void SetCurrentAnimationIndex(int32_t index, bool force = false);
    int32_t GetCurrentAnimationIndex() const;
    int32_t GetAnimationsCount() const;
    void SetCurrentAnimationName(const Core::String& name, bool force = false);
    Core::String GetCurrentAnimationName() const;
    void SetCurrentFrameIndex(int32_t index, bool force = false);
    int32_t GetCurrentFrameIndex() const;
    void GoToFirstFrame(bool force = false);
    void GoToLastFrame(bool force = false);
    void SetFlipHorizontal(bool on);
    void SetFlipVertical(bool on);
    bool GetFlipHorizontal() const;
    bool GetFlipVertical() const;
    float GetCurrentFrameDelay() const;
    float GetFrameDelay(int32_t animation, int32_t frame) const;
    int32_t GetFramesCount(int32_t animation) const;
    int32_t GetFrameWidth(int32_t animation) const;
    int32_t GetFrameHeight(int32_t animation) const;
    void SetHUDObject(bool on);
    bool IsHUDObject() const;

    // ---- collision display and viewport test ------------------------------------------------
    // The index of the game's collision actor of this sprite; -1 turns the display off.
    void SetCollisionActorIndex(int32_t index) { collisionActorIndex = index; }
    int32_t GetCollisionActorIndex() const { return collisionActorIndex; }
    // Hiding destroys every segment and circle display object.
    void SetVisibleCollisionData(bool on);
    bool GetVisibleCollisionData() const { return collisionDataVisible; }
    void SetCollisionDataColor(const Renderer::Color& c) { collisionDataColour = c; }
    const Renderer::Color& GetCollisionDataColor() const { return collisionDataColour; }
    // Hiding destroys the four edge lines.
    void SetVisibleBoundingRectangle(bool on);
    bool GetVisibleBoundingRectangle() const { return boundingRectangleVisible; }
    void SetBoundingRectangleColor(const Renderer::Color& c) { boundingRectangleColour = c; }
    const Renderer::Color& GetBoundingRectangleColor() const { return boundingRectangleColour; }
    void UpdateCollisionDisplay();
    int32_t GetSegmentDisplayCount() const { return segmentDisplayCount; }
    int32_t GetCircleDisplayCount() const { return circleDisplayCount; }
    size_t GetSegmentDisplayObjectsCount() const { return segmentDisplays.size(); }
    Line* GetSegmentDisplayObject(size_t i) const;
    Line* GetBoundingRectangleEdge(int32_t i) const;

    // False only when the shown frame lies wholly outside the view of the viewport's
    // camera (and for a missing viewport or camera).
    bool IsInViewport(Viewport* viewport) const;
    // The viewport of that index of the current level.
    bool IsInViewport(int32_t viewportIndex) const;

    Engine::Sprite* GetSceneSprite() const { return sceneSprite.Get(); }
    // How far into its frame the animation is and whether a non-looping one has ended; a
    // sprite's saved record keeps only the frame, so a game that must go on exactly where it
    // was saves this beside it. False (nothing read or set) for a sprite without a picture.
    bool GetAnimationClock(float& time, bool& ended) const
    {
        if (!sceneSprite)
            return false;
        time = sceneSprite->GetTimer();
        ended = sceneSprite->IsEndOfAnimation();
        return true;
    }
    bool RestoreAnimationClock(float time, bool ended)
    {
        if (!sceneSprite)
            return false;
        sceneSprite->RestoreClock(time, ended);
        return true;
    }

private:
    void ReplaceSceneSprite(const std::vector<Core::RefPtr<Engine::SpriteAnimation>>& animations);
    void DestroyCollisionDisplay();
    void DestroyBoundingRectangle();

    Core::RefPtr<Engine::Sprite> sceneSprite;
    int32_t collisionActorIndex = -1;
    // The display objects live in the layer like any object; the sprite keeps a counted
    // hold on them so that its pointers never outlive them.
    std::vector<Core::RefPtr<Line>> segmentDisplays;
    std::vector<Core::RefPtr<Circle>> circleDisplays;
    int32_t segmentDisplayCount = 0;
    int32_t circleDisplayCount = 0;
    bool collisionDataVisible = false;
    Core::RefPtr<Line> edges[4];
    bool boundingRectangleVisible = false;
    Renderer::Color collisionDataColour {0, 0, 0, 1};
    Renderer::Color boundingRectangleColour {0, 0, 0, 1};
};

} // namespace Orvane
