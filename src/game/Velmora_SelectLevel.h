#pragma once
// SelectLevel: the level-select screen. Nine frames named "select" form a horizontal strip,
// each carrying its level button mounted on it. With the mouse the strip slides on a damped
// spring driven by the pointer's horizontal offset; with the arrow keys it snaps so that
// the selected entry sits in the middle. A click on a button, or Enter on the selected
// entry, starts that level; "goback" returns to the main menu.
#include <cstdint>
#include <vector>

#include "framework/Orvane_Level.h"
#include "game/Velmora_LevelRelink.h"
#include "math/Math_Vector2D.h"

namespace Orvane {
class GameObject;
class Sprite;
} // namespace Orvane

class SelectLevel : public Orvane::Level, public ScreenReadBack {
    CORE_OBJECT_CLASS(SelectLevel, "SelectLevel")
public:
    // The level buttons and the levels they start, in strip order.
    static constexpr int kLevelCount = 9;
    static const char* const kButtonNames[kLevelCount];
    static const char* const kLevelNames[kLevelCount];

    void OnStart() override;
    // After the level's record: the strip's scroll, mode and selection (the back button is
    // found by name again).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void RelinkAfterLoad() override;
    void OnEnd() override { }
    void Update(float dt) override;

    void LayOutEntries(int32_t gap);
    void UpdateScrollVelocity(float dt, const Math::Vector2D& pointer);
    void ScrollEntries(float factor);
    void LayOutAroundSelection(int32_t gap, int32_t index);

    int32_t GetMode() const { return mode; }
    int32_t GetSelection() const { return selection; }
    // The entry the player is looking at: the selection when the keyboard moves it, else the
    // entry nearest the pointer across the strip (the one under it once the strip rests).
    int32_t GetFocus() const;
    int32_t GetEntryCount() const { return entryCount; }
    const Math::Vector2D& GetScrollVelocity() const { return scrollVelocity; }

private:
    void Entries(std::vector<Orvane::GameObject*>& entries) const;
    static float EntryWidth(Orvane::GameObject* entry);

    float scrollMass = 50.0f;
    float scrollDamping = 500.0f;
    float scrollStiffness = 250.0f;
    Math::Vector2D scrollVelocity {0.0f, 0.0f};
    int32_t mode = 0; // 0 mouse, 1 keyboard in the strip, 2 keyboard on "goback"
    int32_t entryCount = 0;
    int32_t selection = 0;
    Orvane::Sprite* backButton = nullptr;
};
