/*
 * Lays out and drives the on-screen corner: at start it finds the wings, the two labels, the debug
 * text and the overlay by name, places them with fixed positions and draw orders, and remembers
 * the current level. Each update while the game runs checks the wing buttons, pausing on a
 * right-wing click, and shows the sound label only while the pointer is over the left wing and the
 * pause label only over the right wing. After a load RelinkAfterLoad finds the four sprites again
 * and takes the loaded level.
 */
#include "game/Velmora_GUIClass.h"
#include "game/Velmora_GameLevel.h"

#include "framework/Orvane_Text.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"

Core::Object* GUIClass::Clone()
{
    return new ("Velmora_GUIClass", __LINE__) GUIClass(*this);
}

void GUIClass::OnStart()
{
    leftWing = FindObjectByName<Orvane::Sprite>(Core::String("leftwing"));
    rightWing = FindObjectByName<Orvane::Sprite>(Core::String("rightwing"));
    soundLabel = FindObjectByName<Orvane::Sprite>(Core::String("sound"));
    pauseLabel = FindObjectByName<Orvane::Sprite>(Core::String("pause"));
    Orvane::Text* debug = FindObjectByName<Orvane::Text>(Core::String("debug"));
    Orvane::Sprite* overlay = FindObjectByName<Orvane::Sprite>(Core::String("overlay"));
    MyGame* game = MyGame::GetInstance();
    level = game != nullptr ? game->GetCurrentLevel() : nullptr;
    // The layout runs only when all six objects exist; otherwise only the GUI object itself is
    // placed.
    if (leftWing && rightWing && soundLabel && pauseLabel && debug && overlay) {
        for (Orvane::Sprite* wing : {leftWing, rightWing}) {
            wing->Stop();
            wing->SetCurrentFrameIndex(0);
            wing->SetZOrder(0.2f);
        }
        leftWing->SetPosition(-490.0f, -230.0f);
        rightWing->SetPosition(-355.0f, -360.0f);
        for (Orvane::Sprite* label : {soundLabel, pauseLabel}) {
            label->Stop();
            label->SetCurrentFrameIndex(0);
        }
        debug->SetZOrder(0.3f);
        debug->SetPosition(-440.0f, -315.0f);
        overlay->SetPosition(0.0f, 0.0f);
        overlay->SetZOrder(0.0f);
    }
    SetPosition(-450.0f, -320.0f);
    SetZOrder(0.1f);
}

void GUIClass::UpdateScript(float)
{
    MyGame* game = MyGame::GetInstance();
    // A null level keeps the update idle until RelinkAfterLoad sets one; once paused it also
    // stops, so nothing here unpauses.
    if (level == nullptr || game == nullptr || !game->IsNotPaused())
        return;
    game->IsButtonClicked(Core::String("leftwing")); // lights up only
    if (game->IsButtonClicked(Core::String("rightwing")))
        game->paused = true;
    if (leftWing && rightWing && soundLabel && pauseLabel) {
        soundLabel->SetVisible(false);
        pauseLabel->SetVisible(false);
        const Math::Vector2D pointer = game->GetPointerScreenPosition();
        if (MyGame::IsPointInSprite(leftWing, pointer))
            soundLabel->SetVisible(true);
        if (MyGame::IsPointInSprite(rightWing, pointer)) {
            pauseLabel->SetVisible(true);
            // Right after a right-wing click this same update has set paused, so the label shows
            // frame 1.
            pauseLabel->SetCurrentFrameIndex(game->paused ? 1 : 0);
        }
    }
}

// Debug text and overlay are not found again: only OnStart uses them.
void GUIClass::RelinkAfterLoad(GameLevel& owner)
{
    leftWing = FindObjectByName<Orvane::Sprite>(Core::String("leftwing"));
    rightWing = FindObjectByName<Orvane::Sprite>(Core::String("rightwing"));
    soundLabel = FindObjectByName<Orvane::Sprite>(Core::String("sound"));
    pauseLabel = FindObjectByName<Orvane::Sprite>(Core::String("pause"));
    level = &owner;
}
