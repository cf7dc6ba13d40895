#pragma once
// PauseMenuClass: the in-game pause menu ("pausemenu", the panel). Hidden while the game
// runs; while it is paused it shows five entries (resume, restart, control, screen mode,
// exit) under a logo, and "control" opens a page of the game's controls with its own
// "return". The entries answer to the mouse and the keyboard; the pointer is the bee.
#include <cstdint>
#include <vector>

#include "framework/Orvane_Sprite.h"
#include "game/Velmora_LevelRelink.h"

namespace Orvane {
class Level;
}

class PauseMenuClass : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(PauseMenuClass, "PauseMenuClass")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    PauseMenuClass() = default;
    explicit PauseMenuClass(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    PauseMenuClass(const PauseMenuClass& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

    void UpdateEntries();
    void UpdateControlsScreen();
    void HideEntries();
    void HideBeeCursor();

    bool IsShowingControls() const { return showControls; }
    int32_t GetSelection() const { return selection; }

private:
    // The menu's buttons, logo and controls screen, found by name in the level.
    void FindParts();
    Orvane::Sprite* resumeButton = nullptr;
    Orvane::Sprite* controlButton = nullptr;
    Orvane::Sprite* exitButton = nullptr;
    Orvane::Sprite* logo = nullptr;
    Orvane::Sprite* windowModeButton = nullptr;
    bool showControls = false;
    Orvane::Sprite* controlScreen = nullptr;
    Orvane::Sprite* controlsReturnButton = nullptr;
    Orvane::Level* level = nullptr;
    Orvane::Sprite* restartButton = nullptr;
    int32_t mode = 0;      // 0 the mouse is in charge, 1 the keyboard
    int32_t selection = 0; // 0 resume, 1 restart, 2 control, 3 screen mode, 4 exit
};
