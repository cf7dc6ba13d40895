/*
 * Drives the in-game pause panel. While the game runs it hides the panel, its entries, the
 * controls page and the bee cursor. While paused it shows the five entries or the controls page
 * and takes mouse and keyboard input, with `mode` choosing whether hover or the arrow keys own the
 * highlight. Choices act through MyGame's flags or RestartLevel, so the flow machine makes any
 * screen change.
 */
#include "game/Velmora_PauseMenuClass.h"
#include "game/Velmora_GameLevel.h"

#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_ScreenInput.h"
#include "gui/GUI_HUD.h"

namespace {
Orvane::Sprite* FindSprite(const char* name)
{
    // The first sprite of that exact name in the current level, through the cached name lookup;
    // null when there is none.
    return FindObjectByName<Orvane::Sprite>(Core::String(name));
}

void Place(Orvane::Sprite* sprite, float x, float y, float z)
{
    sprite->SetPosition(x, y);
    sprite->SetZOrder(z);
}

void ShowGuiCursor(bool on)
{
    if (GUI::HUD* hud = GUI::HUD::GetInstance())
        hud->ShowCursor(on);
}
} // namespace

Core::Object* PauseMenuClass::Clone()
{
    // The copy constructor copies only the Sprite part, so the clone's pointers, mode and
    // selection start at their defaults until its OnStart runs.
    return new ("Velmora_PauseMenuClass", __LINE__) PauseMenuClass(*this);
}

void PauseMenuClass::FindParts()
{
    restartButton = FindSprite("restart");
    resumeButton = FindSprite("resume");
    controlButton = FindSprite("control");
    exitButton = FindSprite("exit");
    logo = FindSprite("logo");
    windowModeButton = FindSprite("screenresolution");
    controlsReturnButton = FindSprite("return");
    controlScreen = FindSprite("controlscreen");
}

void PauseMenuClass::OnStart()
{
    SetPosition(0.0f, 0.0f);
    SetZOrder(1.0f);
    mode = 0;
    selection = 0;
    FindParts();
    MyGame* game = MyGame::GetInstance();
    level = game != nullptr ? game->GetCurrentLevel() : nullptr;
    showControls = false;
    // Layout happens only when all eight parts exist. The entries sit 45 units apart, from y -15
    // down to -195, in the order of the keyboard's entries array, so Down moves the highlight one
    // place lower.
    if (restartButton && resumeButton && controlButton && exitButton && logo && windowModeButton &&
        controlsReturnButton && controlScreen) {
        for (Orvane::Sprite* button :
             {restartButton, resumeButton, controlButton, exitButton, windowModeButton, controlsReturnButton}) {
            button->Stop();
            button->SetCurrentFrameIndex(0);
        }
        Place(logo, 0, 120, 1.5f);
        Place(resumeButton, 0, -15, 1.5f);
        Place(restartButton, 0, -60, 1.5f);
        Place(controlButton, 0, -105, 1.5f);
        Place(windowModeButton, 0, -150, 1.5f);
        Place(exitButton, 0, -195, 1.5f);
        Place(controlsReturnButton, 340, -320, 2.5f);
        Place(controlScreen, 0, 0, 2.0f);
    }
}

void PauseMenuClass::UpdateScript(float)
{
    MyGame* game = MyGame::GetInstance();
    if (game == nullptr)
        return;
    if (level != nullptr && game->IsNotPaused()) {
        // Cleared so that the next pause opens on the entries rather than on the controls page.
        showControls = false;
        HideBeeCursor();
        if (AllFound({controlScreen, controlsReturnButton}))
            ShowSprites({controlScreen, controlsReturnButton}, false);
        HideEntries();
        ShowGuiCursor(true);
        return;
    }
    UpdateBeeCursor();
    if (game->pointerMoved)
        mode = 0;
    if (showControls) {
        UpdateControlsScreen();
        HideEntries();
    } else {
        UpdateEntries();
        if (AllFound({controlScreen, controlsReturnButton}))
            ShowSprites({controlScreen, controlsReturnButton}, false);
    }
    ShowGuiCursor(false);
}

void PauseMenuClass::UpdateEntries()
{
    MyGame* game = MyGame::GetInstance();
    UpdateWindowModeEntry(windowModeButton, "screenresolution");
    // Resume only clears the flag; the next frame's UpdateScript sees the game running and hides
    // the menu.
    if (game->IsButtonClicked(Core::String("resume")))
        game->paused = false;
    if (game->IsButtonClicked(Core::String("control")))
        showControls = true;
    if (game->IsButtonClicked(Core::String("restart"))) {
        game->RestartLevel();
        game->paused = false;
    }
    if (game->IsButtonClicked(Core::String("exit")))
        game->goToLevelSelect = true;

    if (IsKeyTriggered(GameKeys::kUp)) {
        // Wraps over five entries: Down from 4 gives 5, which becomes 0 (resume).
        if (--selection < 0)
            selection = 4;
        mode = 1;
    }
    if (IsKeyTriggered(GameKeys::kDown)) {
        if (++selection > 4)
            selection = 0;
        mode = 1;
    }
    Orvane::Sprite* const entries[] = {resumeButton, restartButton, controlButton, windowModeButton, exitButton};
    // Applied after the hover pass of IsButtonClicked, so the keyboard highlight wins; the range
    // check keeps the index valid.
    if (mode == 1 && selection >= 0 && selection <= 4 && entries[selection] != nullptr)
        entries[selection]->SetCurrentFrameIndex(1);
    if (IsKeyTriggered(GameKeys::kEnter) && mode == 1) {
        switch (selection) {
        case 0:
            game->paused = false;
            break;
        case 1:
            game->RestartLevel();
            game->paused = false;
            break;
        case 2:
            showControls = true;
            break;
        case 3:
            ToggleWindowMode();
            break;
        case 4:
            game->goToLevelSelect = true;
            break;
        default:
            break;
        }
    }
    if (AllFound({resumeButton, controlButton, exitButton, restartButton}))
        ShowSprites({resumeButton, controlButton, exitButton, restartButton}, true);
    // The panel itself is shown with the logo, and hidden with it in HideEntries.
    ShowSprites({logo, this}, true);
}

void PauseMenuClass::UpdateControlsScreen()
{
    showControls = UpdateControlsPage(controlScreen, controlsReturnButton, "return", mode);
}

void PauseMenuClass::HideEntries()
{
    ShowSprites({windowModeButton}, false);
    if (AllFound({resumeButton, controlButton, exitButton, restartButton}))
        ShowSprites({resumeButton, controlButton, exitButton, restartButton}, false);
    ShowSprites({logo, this}, false);
}

void PauseMenuClass::HideBeeCursor()
{
    if (Orvane::Sprite* bee = FindSprite("beecursor"))
        bee->SetVisible(false);
}

void PauseMenuClass::RelinkAfterLoad(GameLevel& owner)
{
    FindParts();
    // The owning level comes from the caller here, whereas OnStart takes the game's current level.
    level = &owner;
}
