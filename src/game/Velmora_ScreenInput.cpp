/*
 * Small helpers the screens share. They reach the game only through MyGame::GetInstance(), and do
 * nothing, or return false, when there is no instance.
 */
#include "game/Velmora_ScreenInput.h"

#include "framework/Orvane_Sprite.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "input/Input_Keyboard.h"

void MoveBeeCursor(bool makeVisible)
{
    MyGame* game = MyGame::GetInstance();
    if (game == nullptr)
        return;
    const Math::Vector2D p = game->GetPointerScreenPosition();
    const Math::Vector2D& last = game->lastPointerPosition;
    // Exact comparison: an unmoved pointer leaves both the cursor sprite and the recorded position
    // as they are.
    if (p.x == last.x && p.y == last.y)
        return;
    // Example: the pointer going from (100, 50) to (103, 46) gives a direction of (3, -4).
    const Math::Vector2D movement(p.x - last.x, p.y - last.y);
    if (Orvane::Sprite* bee = FindObjectByName<Orvane::Sprite>(Core::String("beecursor"))) {
        if (makeVisible)
            bee->SetVisible(true);
        bee->SetPosition(p);
        bee->SetDirection(movement);
    }
    // Recorded even when there is no "beecursor" sprite.
    game->lastPointerPosition = p;
}

void ToggleWindowMode()
{
    if (MyGame* game = MyGame::GetInstance())
        game->ToggleFullScreen(!game->IsFullScreen());
}

bool IsKeyTriggered(int code)
{
    MyGame* game = MyGame::GetInstance();
    if (game == nullptr)
        return false;
    const Core::RefPtr<Input::Keyboard>& keyboard = game->GetKeyboard();
    // A missing keyboard reads as not triggered.
    return keyboard && keyboard->IsTriggered(code);
}

void UpdateWindowModeEntry(Orvane::Sprite* entry, const char* name)
{
    MyGame* game = MyGame::GetInstance();
    if (entry == nullptr || game == nullptr)
        return;
    // The label names the other mode: "WINDOW" while full screen, "FULLSCREEN" otherwise.
    entry->SetCurrentAnimationName(Core::String(game->IsFullScreen() ? "WINDOW" : "FULLSCREEN"));
    entry->SetVisible(true);
    if (game->IsButtonClicked(Core::String(name)))
        ToggleWindowMode();
}

bool UpdateControlsPage(Orvane::Sprite* page, Orvane::Sprite* back, const char* backName, int32_t& mode)
{
    MyGame* game = MyGame::GetInstance();
    // Stays open unless closed below; with the page or back button missing, only the keyboard path
    // can close it.
    bool open = true;
    if (page != nullptr && back != nullptr) {
        ShowSprites({page, back}, true);
        if (game != nullptr && game->IsButtonClicked(Core::String(backName)))
            open = false;
    }
    // Mode 1 means the keyboard is in charge. Nothing here sets it back to another value; the
    // caller owns `mode`.
    if (IsKeyTriggered(GameKeys::kUp) || IsKeyTriggered(GameKeys::kDown))
        mode = 1;
    if (mode == 1 && back != nullptr)
        back->SetCurrentFrameIndex(1);
    // Enter closes the page only once the keyboard is in charge.
    if (IsKeyTriggered(GameKeys::kEnter) && mode == 1)
        open = false;
    return open;
}

void ShowSprites(std::initializer_list<Orvane::Sprite*> sprites, bool visible)
{
    for (Orvane::Sprite* sprite : sprites)
        if (sprite != nullptr)
            sprite->SetVisible(visible);
}

bool AllFound(std::initializer_list<const Orvane::Sprite*> sprites)
{
    for (const Orvane::Sprite* sprite : sprites)
        if (sprite == nullptr)
            return false;
    return true;
}
