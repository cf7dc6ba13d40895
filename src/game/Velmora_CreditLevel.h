#pragma once
// CreditLevel: the credits screen. Only the way back is its own: "return" by the mouse, or
// an arrow key and then Enter; the pointer is the bee cursor.
#include <cstdint>

#include "framework/Orvane_Level.h"
#include "game/Velmora_LevelRelink.h"

namespace Orvane {
class Sprite;
}

class CreditLevel : public Orvane::Level, public ScreenReadBack {
    CORE_OBJECT_CLASS(CreditLevel, "CreditLevel")
public:
    void OnStart() override;
    // After the level's record: the selection and mode (the buttons are found by name again).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void RelinkAfterLoad() override;
    void OnEnd() override { }
    void Update(float dt) override;

private:
    Orvane::Sprite* returnButton = nullptr;
    int32_t mode = 0; // 0 the mouse is in charge, 1 the keyboard has selected "return"
};
