/*
 * Runs the credits screen each frame. The bee cursor moves, and MyGame's goBack is set either by
 * clicking "return" or by pressing Enter after an up or down key has selected that button. Only
 * the mode is saved; the button is looked up by name again after a load.
 */
#include "game/Velmora_CreditLevel.h"

#include "framework/Orvane_Sprite.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_ScreenInput.h"
#include "gui/GUI_HUD.h"

void CreditLevel::OnStart()
{
    returnButton = FindObjectByName<Orvane::Sprite>(Core::String("return"));
    if (returnButton != nullptr) {
        // Frame 0 is the button's unselected look, and frame 1 marks a keyboard selection.
        returnButton->Stop();
        returnButton->SetCurrentFrameIndex(0);
    }
    if (GUI::HUD* hud = GUI::HUD::GetInstance())
        hud->ShowCursor(false);
    mode = 0;
}

void CreditLevel::Update(float)
{
    MyGame* game = MyGame::GetInstance();
    if (game == nullptr)
        return;
    MoveBeeCursor(false);
    if (game->IsButtonClicked(Core::String("return")))
        game->goBack = true;
    if (IsKeyTriggered(GameKeys::kUp) || IsKeyTriggered(GameKeys::kDown))
        mode = 1;
    // Pointer movement is tested after the keys, so within one frame it wins and hands control
    // back to the mouse.
    if (game->pointerMoved)
        mode = 0;
    if (mode == 1 && returnButton != nullptr)
        returnButton->SetCurrentFrameIndex(1);
    if (IsKeyTriggered(GameKeys::kEnter) && mode == 1)
        game->goBack = true;
}

void CreditLevel::SaveToFile(Core::File& file)
{
    Orvane::Level::SaveToFile(file);
    file.WriteInt32(mode);
}

void CreditLevel::LoadFromFile(Core::File& file)
{
    Orvane::Level::LoadFromFile(file);
    // If the level record failed to load, the mode keeps its current value.
    if (file.Failed())
        return;
    mode = file.ReadInt32();
}

void CreditLevel::RelinkAfterLoad()
{
    returnButton = FindObjectByName<Orvane::Sprite>(Core::String("return"));
}
