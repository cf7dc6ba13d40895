#pragma once
// The small on-screen effects of a playing level:
//   TransitionClass  the veil "trans": fades out as the level starts, darkens the screen while
//                    paused, and carries the level-clear or game-over banner at the end;
//   LifeBarClass     a frame with a bar inside that shrinks with the life left;
//   OpaqueReduce     the hit puff: grows, fades and removes itself;
//   ArrowClass       the arrow at the window's edge pointing at the queen while she is out of
//                    view, blinking while she is hurt out of view.
#include <cstdint>
#include <vector>

#include "framework/Orvane_Sprite.h"
#include "game/Velmora_LevelRelink.h"

namespace Orvane {
class Level;
}

// What the arrow needs of the queen: her life. The queen's class implements it.
class LifeHolder {
public:
    virtual ~LifeHolder() = default;
    virtual int32_t GetLife() const = 0;
};

class TransitionClass : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(TransitionClass, "TransitionClass")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    TransitionClass() = default;
    explicit TransitionClass(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    TransitionClass(const TransitionClass& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;
    // After its base's record: the state it keeps of its own (see SaveToFile).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

private:
    bool fadingIn = false;
    Orvane::Sprite* levelClearBanner = nullptr;
    Orvane::Sprite* gameOverBanner = nullptr;
    Orvane::Level* level = nullptr;
};

class LifeBarClass : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(LifeBarClass, "LifeBarClass")
public:
    LifeBarClass() = default;
    explicit LifeBarClass(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    // A copy starts without a bar of its own; its start makes one.
    LifeBarClass(const LifeBarClass& other) : Orvane::Sprite(other), fraction(other.fraction) { }
    Core::Object* Clone() override;
    // After its base's record: the state it keeps of its own (see SaveToFile).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // The bar read from a saved game, found again once the level is read.
    void RelinkAfterLoad(GameLevel& level) override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;
    void SetFraction(float value) { fraction = value; }
    float GetFraction() const { return fraction; }
    Orvane::Sprite* GetBar() const { return bar; }

private:
    // A new bar is full: its owner sets the fraction every frame from then on.
    float fraction = 1.0f;
    uint32_t loadedBar = 0xFFFFFFFFu;
    Orvane::Sprite* bar = nullptr; // the layer holds it
};

class OpaqueReduce : public Orvane::Sprite {
    CORE_OBJECT_CLASS(OpaqueReduce, "OpaqueReduce")
public:
    OpaqueReduce() = default;
    explicit OpaqueReduce(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    OpaqueReduce(const OpaqueReduce& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;
    // After its base's record: the state it keeps of its own (see SaveToFile).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override { }
    void OnEnd() override { }
    void UpdateScript(float dt) override;

private:
    float stepInterval = 0.1f;
    float stepTimer = 0.0f;
    float opacityStep = 0.25f;
};

class ArrowClass : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(ArrowClass, "ArrowClass")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    ArrowClass() = default;
    explicit ArrowClass(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    ArrowClass(const ArrowClass& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;
    // After its base's record: the state it keeps of its own (see SaveToFile).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;
    void TrackQueen(float dt);
    bool IsShown() const { return shown; }
    bool IsBlinking() const { return blinking; }

private:
    bool shown = false;
    Orvane::Level* level = nullptr;
    int32_t lastQueenLife = 1500;
    float blinkTimer = 0.0f;
    bool blinking = false;
};
