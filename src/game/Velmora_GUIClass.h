#pragma once
// GUIClass: the bee panel in the lower-left corner of a playing level ("beegui"). It lays out
// the HUD's small objects when the level starts and runs the two wings: the right wing
// pauses the game, the left wing only lights up; a label shows while the pointer rests on
// a wing.
#include <vector>

#include "framework/Orvane_Sprite.h"
#include "game/Velmora_LevelRelink.h"

namespace Orvane {
class Level;
}

class GUIClass : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(GUIClass, "GUIClass")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    GUIClass() = default;
    explicit GUIClass(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations) : Orvane::Sprite(animations)
    {
    }
    GUIClass(const GUIClass& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

private:
    Orvane::Sprite* leftWing = nullptr;
    Orvane::Sprite* rightWing = nullptr;
    Orvane::Sprite* soundLabel = nullptr;
    Orvane::Sprite* pauseLabel = nullptr;
    Orvane::Level* level = nullptr;
};
