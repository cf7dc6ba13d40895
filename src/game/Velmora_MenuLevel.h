#pragma once
// MenuLevel: the main menu. Four buttons (start, options, credits, exit) answer to the
// mouse and to the arrow keys and Enter; the pointer is drawn as a bee that faces where it
// moves, and the pupil of a large eye follows the pointer within limits.
#include <cstdint>

#include "framework/Orvane_Level.h"
#include "game/Velmora_LevelRelink.h"

namespace Orvane {
class Sprite;
}

class MenuLevel : public Orvane::Level, public ScreenReadBack {
    CORE_OBJECT_CLASS(MenuLevel, "MenuLevel")
public:
    void OnStart() override;
    // After the level's record: the selection and mode (the buttons are found by name again).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void RelinkAfterLoad() override;
    void OnEnd() override { }
    void Update(float dt) override;
    void UpdateEye();

    int32_t GetSelection() const { return selection; }

private:
    // Pointer pixels per pupil pixel on each side of the centre (the pupil moves at most
    // 150 pixels right, 75 left, 125 up and 75 down in the 1024 x 768 window).
    float eyeScaleRight = 1.0f;
    float eyeScaleLeft = 1.0f;
    float eyeScaleUp = 1.0f;
    float eyeScaleDown = 1.0f;
    Orvane::Sprite* startButton = nullptr;
    Orvane::Sprite* optionButton = nullptr;
    Orvane::Sprite* creditButton = nullptr;
    // 0: the mouse is in charge; 1 start, 2 options, 3 credits, 4 exit.
    int32_t selection = 0;
    Orvane::Sprite* exitButton = nullptr;
};
