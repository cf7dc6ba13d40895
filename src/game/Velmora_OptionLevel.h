#pragma once
// OptionLevel: the options screen. A main page with four entries ("sound", "control",
// "screenresolution", "return1") and a controls page ("controlscreen" with its own back
// button "return2"). "screenresolution" switches full screen and window and shows the
// mode it would switch to; "sound" is highlighted like the others but does nothing.
#include <cstdint>

#include "framework/Orvane_Level.h"
#include "game/Velmora_LevelRelink.h"

namespace Orvane {
class Sprite;
}

class OptionLevel : public Orvane::Level, public ScreenReadBack {
    CORE_OBJECT_CLASS(OptionLevel, "OptionLevel")
public:
    void OnStart() override;
    // After the level's record: the selection and mode (the buttons are found by name again).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void RelinkAfterLoad() override;
    void OnEnd() override { }
    void Update(float dt) override;

    void UpdateOptionEntries();
    void UpdateControlsScreen();
    void HideOptionEntries();

    bool IsShowingControls() const { return showControls; }
    int32_t GetSelection() const { return selection; }

private:
    Orvane::Sprite* returnButton = nullptr;
    Orvane::Sprite* controlsReturnButton = nullptr;
    Orvane::Sprite* soundButton = nullptr;
    Orvane::Sprite* controlButton = nullptr;
    Orvane::Sprite* windowModeButton = nullptr;
    Orvane::Sprite* logo = nullptr;
    Orvane::Sprite* controlScreen = nullptr;
    int32_t mode = 0; // 0 the mouse is in charge, 1 the keyboard
    bool showControls = false;
    int32_t selection = 0; // 0 sound, 1 control, 2 screenresolution, 3 return1
};
