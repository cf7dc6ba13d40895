/*
 * Runs the options screen as a level. OnStart finds its buttons by name and lays them out. Each
 * Update shows either the main page or the controls page, driven by hover and clicks or by Up,
 * Down and Enter. `mode` decides whether the mouse or the keyboard owns the highlight. Leaving
 * only sets MyGame's goBack flag, which the flow machine reads on the next frame.
 */
#include "game/Velmora_OptionLevel.h"

#include "framework/Orvane_Sprite.h"
#include "game/Internal_ScreenSprites.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_ScreenInput.h"
#include "gui/GUI_HUD.h"

namespace {
using ScreenSprites::FindSprite;
using ScreenSprites::Place;
} // namespace

void OptionLevel::OnStart()
{
    mode = 0;
    selection = 0;
    soundButton = FindSprite("sound");
    controlButton = FindSprite("control");
    logo = FindSprite("logo");
    windowModeButton = FindSprite("screenresolution");
    returnButton = FindSprite("return1");
    controlsReturnButton = FindSprite("return2");
    controlScreen = FindSprite("controlscreen");
    showControls = false;
    // Nothing is stopped, reset or placed unless all seven sprites were found.
    if (soundButton && controlButton && logo && windowModeButton && returnButton && controlsReturnButton &&
        controlScreen) {
        for (Orvane::Sprite* button :
             {soundButton, controlButton, windowModeButton, returnButton, controlsReturnButton}) {
            button->Stop();
            button->SetCurrentFrameIndex(0);
        }
        Place(logo, -252, 26, 1.5f);
        Place(soundButton, 228, 266, 1.5f);
        Place(controlButton, 228, 80, 1.5f);
        Place(windowModeButton, 228, -74, 1.5f);
        Place(returnButton, 228, -233, 1.5f);
        Place(controlsReturnButton, 340, -320, 2.5f);
        Place(controlScreen, 0, 0, 2.0f);
    }
}

void OptionLevel::Update(float)
{
    MyGame* game = MyGame::GetInstance();
    if (game == nullptr)
        return;
    UpdateBeeCursor();
    // Moving the pointer ends keyboard mode, so the arrow-key highlight no longer overrides the
    // hover highlight.
    if (game->pointerMoved)
        mode = 0;
    if (showControls) {
        UpdateControlsScreen();
        HideOptionEntries();
    } else {
        UpdateOptionEntries();
        if (AllFound({controlScreen, controlsReturnButton}))
            ShowSprites({controlScreen, controlsReturnButton}, false);
    }
    if (GUI::HUD* hud = GUI::HUD::GetInstance())
        hud->ShowCursor(false);
}

void OptionLevel::UpdateOptionEntries()
{
    // The game is used unchecked here because Update has already returned when there is none.
    MyGame* game = MyGame::GetInstance();
    UpdateWindowModeEntry(windowModeButton, "screenresolution");
    if (game->IsButtonClicked(Core::String("return1")))
        game->goBack = true;
    if (game->IsButtonClicked(Core::String("control")))
        showControls = true;
    // Called only so that "sound" gets the same hover highlight as the other entries; its click
    // result is dropped.
    game->IsButtonClicked(Core::String("sound"));

    if (IsKeyTriggered(GameKeys::kUp)) {
        // Wraps through the four entries: Up from 0 gives -1, which becomes 3 (return1).
        if (--selection < 0)
            selection = 3;
        mode = 1;
    }
    if (IsKeyTriggered(GameKeys::kDown)) {
        if (++selection > 3)
            selection = 0;
        mode = 1;
    }
    Orvane::Sprite* const entries[] = {soundButton, controlButton, windowModeButton, returnButton};
    // Runs after IsButtonClicked has set each button to frame 0 or 1 by hover, so in keyboard mode
    // the selected entry ends up highlighted. The range check also keeps a selection read from a
    // saved file inside the array.
    if (mode == 1 && selection >= 0 && selection <= 3 && entries[selection] != nullptr)
        entries[selection]->SetCurrentFrameIndex(1);
    // Enter acts only in keyboard mode; selection 0 (sound) has no action.
    if (IsKeyTriggered(GameKeys::kEnter) && mode == 1) {
        if (selection == 1)
            showControls = true;
        else if (selection == 2)
            ToggleWindowMode();
        else if (selection == 3)
            game->goBack = true;
    }
    if (AllFound({returnButton, controlButton, windowModeButton, soundButton}))
        ShowSprites({returnButton, controlButton, windowModeButton, soundButton}, true);
    ShowSprites({logo}, true);
}

void OptionLevel::UpdateControlsScreen()
{
    // The controls page stays open for as long as UpdateControlsPage answers true.
    showControls = UpdateControlsPage(controlScreen, controlsReturnButton, "return2", mode);
}

void OptionLevel::HideOptionEntries()
{
    ShowSprites({windowModeButton}, false);
    if (AllFound({soundButton, controlButton, returnButton}))
        ShowSprites({returnButton, soundButton, controlButton}, false);
    ShowSprites({logo}, false);
}

void OptionLevel::SaveToFile(Core::File& file)
{
    Orvane::Level::SaveToFile(file);
    // Written after the level's own record, in the order LoadFromFile reads them back.
    file.WriteInt32(mode);
    file.WriteBool(showControls);
    file.WriteInt32(selection);
}

void OptionLevel::LoadFromFile(Core::File& file)
{
    Orvane::Level::LoadFromFile(file);
    // If the level's record failed to read, the three fields keep their current values.
    if (file.Failed())
        return;
    mode = file.ReadInt32();
    showControls = file.ReadBool();
    selection = file.ReadInt32();
}

void OptionLevel::RelinkAfterLoad()
{
    // Looks up the same names OnStart uses, but does not stop, reset or move the buttons.
    soundButton = FindObjectByName<Orvane::Sprite>(Core::String("sound"));
    controlButton = FindObjectByName<Orvane::Sprite>(Core::String("control"));
    logo = FindObjectByName<Orvane::Sprite>(Core::String("logo"));
    windowModeButton = FindObjectByName<Orvane::Sprite>(Core::String("screenresolution"));
    returnButton = FindObjectByName<Orvane::Sprite>(Core::String("return1"));
    controlsReturnButton = FindObjectByName<Orvane::Sprite>(Core::String("return2"));
    controlScreen = FindObjectByName<Orvane::Sprite>(Core::String("controlscreen"));
}
