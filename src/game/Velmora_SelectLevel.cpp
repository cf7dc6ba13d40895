/*
 * The level-select screen lays its "select" entries out as a horizontal strip. In mode 0 the
 * pointer is in charge, and a spring-damper velocity driven by the pointer's position scrolls the
 * strip. The arrow keys hand control to the keyboard: mode 1 picks an entry, mode 2 the back
 * button. In those modes the strip is laid out again around the selected entry each frame. A
 * button click, or Enter on the selection, goes to the level with the same index in kLevelNames.
 */
#include "game/Velmora_SelectLevel.h"

#include <cmath>

#include "framework/Orvane_Sprite.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_ScreenInput.h"
#include "gui/GUI_HUD.h"

// kButtonNames and kLevelNames pair by index: the button at index i leads to the level at index i.
const char* const SelectLevel::kButtonNames[kLevelCount] = {"tutorial01", "tutorial02", "level01", "level02", "level03",
                                                            "level04",    "level05",    "level06", "level07"};
const char* const SelectLevel::kLevelNames[kLevelCount] = {"Tutorial01", "Tutorial02", "Level01", "Level02", "Level03",
                                                           "Level04",    "Level05",    "Level06", "Level07"};

namespace {
Orvane::Sprite* AsSprite(Orvane::GameObject* object)
{
    return dynamic_cast<Orvane::Sprite*>(object);
}
} // namespace

void SelectLevel::Entries(std::vector<Orvane::GameObject*>& entries) const
{
    entries.clear();
    GetGameObjectsByName(Core::String("select"), entries);
}

float SelectLevel::EntryWidth(Orvane::GameObject* entry)
{
    // The scale is taken whole: the strip's spacing counts whole frames.
    const float scale = std::trunc(entry->GetScaleX());
    const Orvane::Sprite* sprite = AsSprite(entry);
    return scale * static_cast<float>(sprite != nullptr ? sprite->GetFrameWidth(0) : 0);
}

void SelectLevel::OnStart()
{
    scrollMass = 50.0f;
    scrollDamping = 500.0f;
    scrollStiffness = 250.0f;
    scrollVelocity = Math::Vector2D(0.0f, 0.0f);
    mode = 0;
    entryCount = 0;
    selection = 0;
    LayOutEntries(16);
    if (GUI::HUD* hud = GUI::HUD::GetInstance())
        hud->ShowCursor(true);
    backButton = FindObjectByName<Orvane::Sprite>(Core::String("goback"));
    if (backButton != nullptr) {
        backButton->Stop();
        backButton->SetCurrentFrameIndex(0);
    }
}

int32_t SelectLevel::GetFocus() const
{
    // In mode 0 the focus is the entry nearest the pointer's x, and a tie keeps the lower index.
    // Without a game or entries, the stored selection is returned.
    if (mode != 0)
        return selection;
    const MyGame* game = MyGame::GetInstance();
    std::vector<Orvane::GameObject*> entries;
    Entries(entries);
    if (game == nullptr || entries.empty())
        return selection;
    const float x = game->GetPointerScreenPosition().x;
    int32_t nearest = 0;
    for (size_t i = 1; i < entries.size(); ++i)
        if (std::fabs(entries[i]->GetPositionX() - x) < std::fabs(entries[size_t(nearest)]->GetPositionX() - x))
            nearest = static_cast<int32_t>(i);
    return nearest;
}

void SelectLevel::LayOutEntries(int32_t gap)
{
    std::vector<Orvane::GameObject*> entries;
    Entries(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        Orvane::GameObject* entry = entries[i];
        const float w = EntryWidth(entry);
        entry->SetOpacity(0.75f);
        // Entry i goes to x = i × (w + gap), at y = -100; with w 64 and gap 16 that is 0, 80, 160
        // and so on.
        entry->SetPosition((w + static_cast<float>(gap)) * static_cast<float>(i), -100.0f);
        // Only an entry with exactly one mount treats it as its button; the button is moved onto
        // the entry and stopped.
        if (entry->GetMountsCount() == 1) {
            Orvane::GameObject* button = entry->GetMount(0);
            button->SetPosition(entry->GetPosition());
            if (Orvane::Sprite* sprite = AsSprite(button))
                sprite->Stop();
        }
        // Counts up from the value OnStart resets, so entryCount matches the entries laid out.
        ++entryCount;
    }
}

void SelectLevel::UpdateScrollVelocity(float dt, const Math::Vector2D& pointer)
{
    // Spring-damper: a = -(k·p + c·v) / m. With k 250, c 500, m 50, a pointer at x 100 and
    // velocity 0 gives ax = -500, so a 0.016 s frame adds -8 to the velocity, moving the strip
    // away from the pointer's side.
    const float ax = -(scrollStiffness * pointer.x + scrollDamping * scrollVelocity.x) / scrollMass;
    const float ay = -(scrollStiffness * pointer.y + scrollDamping * scrollVelocity.y) / scrollMass;
    scrollVelocity.x += dt * ax;
    scrollVelocity.y += dt * ay;
}

void SelectLevel::ScrollEntries(float factor)
{
    std::vector<Orvane::GameObject*> entries;
    Entries(entries);
    if (entries.empty())
        return;
    float dx = factor * scrollVelocity.x;
    // The first entry goes no further right once it is right of the centre, the last no
    // further left once it is left of it.
    if (entries.front()->GetPositionX() > 0.0f && scrollVelocity.x > 0.0f)
        dx = 0.0f;
    if (entries.back()->GetPositionX() < 0.0f && scrollVelocity.x < 0.0f)
        dx = 0.0f;
    for (Orvane::GameObject* entry : entries) {
        entry->SetPositionX(entry->GetPositionX() + dx);
        // The single mount follows its entry, so buttons stay on their entries while scrolling.
        if (entry->GetMountsCount() == 1)
            entry->GetMount(0)->SetPosition(entry->GetPosition());
    }
}

void SelectLevel::LayOutAroundSelection(int32_t gap, int32_t index)
{
    std::vector<Orvane::GameObject*> entries;
    Entries(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        Orvane::GameObject* entry = entries[i];
        const float w = EntryWidth(entry);
        entry->SetOpacity(0.75f);
        // The selected entry goes to x 0, and the others sit at whole steps of (w + gap) from it,
        // e.g. -80 and 80 beside it.
        entry->SetPosition((w + static_cast<float>(gap)) * static_cast<float>(static_cast<int32_t>(i) - index),
                           -100.0f);
        if (entry->GetMountsCount() == 1) {
            Orvane::GameObject* button = entry->GetMount(0);
            button->SetPosition(entry->GetPosition());
            // Lights the selected entry's button with frame 1; nothing here sets the other buttons
            // back.
            if (static_cast<int32_t>(i) == index)
                if (Orvane::Sprite* sprite = AsSprite(button))
                    sprite->SetCurrentFrameIndex(1);
        }
    }
}

void SelectLevel::Update(float dt)
{
    MyGame* game = MyGame::GetInstance();
    if (game == nullptr)
        return;
    for (int i = 0; i < kLevelCount; ++i) {
        if (game->IsButtonClicked(Core::String(kButtonNames[i]))) {
            game->GoToLevel(Core::String(kLevelNames[i]));
            game->inGame = true;
        }
    }
    if (game->IsButtonClicked(Core::String("goback")))
        game->goBack = true;
    // Moving the pointer hands control back to it.
    if (game->pointerMoved)
        mode = 0;
    // Up and Down cycle between modes 1 and 2. For example, Up from 0 or 1 gives 2, Down from 0
    // gives 1, and Down from 2 wraps to 1.
    if (IsKeyTriggered(GameKeys::kUp) && --mode < 1)
        mode = 2;
    if (IsKeyTriggered(GameKeys::kDown) && ++mode > 2)
        mode = 1;
    if (IsKeyTriggered(GameKeys::kLeft)) {
        // Left and Right wrap over entryCount; Left at 0 goes to the last entry.
        if (--selection < 0)
            selection = entryCount - 1;
        mode = 1;
    }
    if (IsKeyTriggered(GameKeys::kRight)) {
        if (++selection >= entryCount)
            selection = 0;
        mode = 1;
    }
    if (backButton != nullptr && mode == 2)
        backButton->SetCurrentFrameIndex(1);
    if (IsKeyTriggered(GameKeys::kEnter)) {
        if (mode == 2) {
            game->goBack = true;
        } else if (mode == 1) {
            game->inGame = true;
            // Bounded by kLevelCount, since entryCount comes from the level's entries and can
            // differ from the table.
            if (selection >= 0 && selection < kLevelCount)
                game->GoToLevel(Core::String(kLevelNames[selection]));
        }
    }
    if (mode == 0) {
        UpdateScrollVelocity(dt, game->GetPointerScreenPosition());
        // Scrolls by 0.105 times the velocity each frame, with no time step in the factor.
        ScrollEntries(0.105f);
    } else {
        LayOutAroundSelection(16, selection);
    }
    game->UpdateLastPointerPosition();
}

void SelectLevel::SaveToFile(Core::File& file)
{
    Orvane::Level::SaveToFile(file);
    file.WriteFloat(scrollMass);
    file.WriteFloat(scrollDamping);
    file.WriteFloat(scrollStiffness);
    file.WriteFloat(scrollVelocity.x);
    file.WriteFloat(scrollVelocity.y);
    file.WriteInt32(mode);
    file.WriteInt32(entryCount);
    file.WriteInt32(selection);
}

void SelectLevel::LoadFromFile(Core::File& file)
{
    // A failed base record leaves the screen's fields as they were.
    Orvane::Level::LoadFromFile(file);
    if (file.Failed())
        return;
    scrollMass = file.ReadFloat();
    scrollDamping = file.ReadFloat();
    scrollStiffness = file.ReadFloat();
    scrollVelocity.x = file.ReadFloat();
    scrollVelocity.y = file.ReadFloat();
    mode = file.ReadInt32();
    entryCount = file.ReadInt32();
    selection = file.ReadInt32();
}

void SelectLevel::RelinkAfterLoad()
{
    // The back button is not in the record, so it is looked up by name again.
    backButton = FindObjectByName<Orvane::Sprite>(Core::String("goback"));
}
