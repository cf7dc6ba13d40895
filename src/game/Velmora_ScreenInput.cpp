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
    if (p.x == last.x && p.y == last.y)
        return;
    const Math::Vector2D movement(p.x - last.x, p.y - last.y);
    if (Orvane::Sprite* bee = FindObjectByName<Orvane::Sprite>(Core::String("beecursor"))) {
        if (makeVisible)
            bee->SetVisible(true);
        bee->SetPosition(p);
        bee->SetDirection(movement);
    }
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
    return keyboard && keyboard->IsTriggered(code);
}
