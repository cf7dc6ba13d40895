/*
 * Runs the main menu. OnStart finds the four buttons, stops them on their plain frame, derives the
 * pupil's scales from the window size and hides the HUD cursor. Each frame, Update moves the pupil
 * and the bee cursor, acts on clicks, then applies keyboard selection and Enter. A saved game
 * stores the scales and the selection after the level's record, and RelinkAfterLoad finds the
 * buttons again by name.
 */
#include "game/Velmora_MenuLevel.h"

#include "engine/app/Engine_Application.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Sprite.h"
#include "game/Internal_ScreenSprites.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_ScreenInput.h"
#include "gui/GUI_HUD.h"

namespace {
using ScreenSprites::FindSprite;
} // namespace

void MenuLevel::OnStart()
{
    startButton = FindSprite("startbtn");
    optionButton = FindSprite("optionbtn");
    creditButton = FindSprite("creditbtn");
    exitButton = FindSprite("exitbtn");
    // Frames are reset only when all four buttons are found; if any is missing, none is stopped.
    if (startButton && optionButton && creditButton && exitButton) {
        // The frames change only when the menu highlights a button.
        for (Orvane::Sprite* button : {startButton, optionButton, creditButton, exitButton}) {
            button->Stop();
            button->SetCurrentFrameIndex(0);
        }
    }
    MyGame* game = MyGame::GetInstance();
    // Without a game, 512 and 384 stand for half of a 1024 x 768 window.
    const int32_t halfWidth = game ? game->GetResolutionWidth() / 2 : 512;
    const int32_t halfHeight = game ? game->GetResolutionHeight() / 2 : 384;
    // With halfWidth 512, right gives 512 / 150 ≈ 3.41, so a pointer at the right edge (dx 512)
    // moves the pupil 150 pixels; left gives ≈ 6.83, up 3.072 and down 5.12.
    eyeScaleRight = static_cast<float>(halfWidth) / 150.0f;
    eyeScaleLeft = static_cast<float>(halfWidth) / 75.0f;
    eyeScaleUp = static_cast<float>(halfHeight) / 125.0f;
    eyeScaleDown = static_cast<float>(halfHeight) / 75.0f;
    if (GUI::HUD* hud = GUI::HUD::GetInstance())
        hud->ShowCursor(false);
    selection = 0;
}

void MenuLevel::UpdateEye()
{
    MyGame* game = MyGame::GetInstance();
    Orvane::Sprite* pupil = FindSprite("eyeBG");
    Orvane::Camera* camera = FindObjectByName<Orvane::Camera>(Core::String("camera01"));
    if (game == nullptr || camera == nullptr)
        return;
    const Math::Vector2D pointer = game->GetPointerWorldPosition(camera);
    const float dx = pointer.x - camera->GetPositionX();
    const float dy = pointer.y - camera->GetPositionY();
    float ex = dx;
    // An offset within 0.1 of the centre is used unscaled, so the pupil then sits at most 0.1 from
    // the centre.
    if (dx > 0.1f)
        ex = dx / eyeScaleRight;
    else if (dx < -0.1f)
        ex = dx / eyeScaleLeft;
    float ey = dy;
    if (dy > 0.1f)
        ey = dy / eyeScaleUp;
    else if (dy < -0.1f)
        ey = dy / eyeScaleDown;
    if (pupil != nullptr)
        pupil->SetPosition(camera->GetPositionX() + ex, camera->GetPositionY() + ey);
}

void MenuLevel::Update(float)
{
    MyGame* game = MyGame::GetInstance();
    if (game == nullptr)
        return;
    UpdateEye();
    MoveBeeCursor(false);

    // Each IsButtonClicked call puts its button back on frame 0, or on frame 1 under the pointer,
    // so the keyboard highlight below must be applied again every frame after these calls.
    if (game->IsButtonClicked(Core::String("exitbtn")))
        Engine::Application::Quit();
    if (game->IsButtonClicked(Core::String("startbtn")))
        game->goToLevelSelect = true;
    if (game->IsButtonClicked(Core::String("optionbtn")))
        game->goToOptions = true;
    if (game->IsButtonClicked(Core::String("creditbtn")))
        game->goToCredits = true;

    // Up from 0 or 1 wraps to 4 (exit), and down from 0 gives 1 or from 4 wraps to 1. Any pointer
    // movement in the same frame puts the mouse back in charge.
    if (IsKeyTriggered(GameKeys::kUp) && --selection < 1)
        selection = 4;
    if (IsKeyTriggered(GameKeys::kDown) && ++selection > 4)
        selection = 1;
    if (game->pointerMoved)
        selection = 0;

    // Slot 0 is empty so the selection indexes the array directly.
    Orvane::Sprite* const highlighted[] = {nullptr, startButton, optionButton, creditButton, exitButton};
    if (selection >= 1 && selection <= 4 && highlighted[selection] != nullptr)
        highlighted[selection]->SetCurrentFrameIndex(1);

    if (IsKeyTriggered(GameKeys::kEnter)) {
        switch (selection) {
        case 1:
            game->goToLevelSelect = true;
            break;
        case 2:
            game->goToOptions = true;
            break;
        case 3:
            game->goToCredits = true;
            break;
        case 4:
            Engine::Application::Quit();
            break;
        default:
            break;
        }
    }
}

void MenuLevel::SaveToFile(Core::File& file)
{
    Orvane::Level::SaveToFile(file);
    // The order must match LoadFromFile.
    file.WriteFloat(eyeScaleRight);
    file.WriteFloat(eyeScaleLeft);
    file.WriteFloat(eyeScaleUp);
    file.WriteFloat(eyeScaleDown);
    file.WriteInt32(selection);
}

void MenuLevel::LoadFromFile(Core::File& file)
{
    Orvane::Level::LoadFromFile(file);
    // When the level's record fails, the menu keeps its current scales and selection.
    if (file.Failed())
        return;
    eyeScaleRight = file.ReadFloat();
    eyeScaleLeft = file.ReadFloat();
    eyeScaleUp = file.ReadFloat();
    eyeScaleDown = file.ReadFloat();
    selection = file.ReadInt32();
}

void MenuLevel::RelinkAfterLoad()
{
    // Buttons not found become null, and their frames are left as they were read.
    startButton = FindObjectByName<Orvane::Sprite>(Core::String("startbtn"));
    optionButton = FindObjectByName<Orvane::Sprite>(Core::String("optionbtn"));
    creditButton = FindObjectByName<Orvane::Sprite>(Core::String("creditbtn"));
    exitButton = FindObjectByName<Orvane::Sprite>(Core::String("exitbtn"));
}
