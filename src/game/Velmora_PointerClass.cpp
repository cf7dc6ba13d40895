/*
 * Moves a particle effect to the mouse pointer's world position on each unpaused update while
 * either button is down. The right button also switches it to red colours; otherwise pale colours
 * are set every update. The level it belongs to is taken from the game at start and set again
 * after a load. Without a level, or while the level's camera pans, nothing changes.
 */
#include "game/Velmora_PointerClass.h"

#include "framework/Orvane_Camera.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "input/Input_Mouse.h"

Core::Object* PointerClass::Clone()
{
    return new ("Velmora_PointerClass", __LINE__) PointerClass(*this);
}

void PointerClass::OnStart()
{
    MyGame* game = MyGame::GetInstance();
    // Kept as the base level type. UpdateScript casts it to GameLevel only to read the pan flag,
    // so any other level type skips that check.
    level = game != nullptr ? game->GetCurrentLevel() : nullptr;
}

void PointerClass::UpdateScript(float)
{
    // The camera is looked up by name on every update and handed to the pointer conversion as
    // found.
    Orvane::Camera* camera = FindObjectByName<Orvane::Camera>(Core::String("camera01"));
    MyGame* game = MyGame::GetInstance();
    if (level == nullptr || game == nullptr || !game->IsNotPaused())
        return;
    // The pointer holds still while the camera travels to a focus point.
    if (const GameLevel* playing = dynamic_cast<const GameLevel*>(level); playing != nullptr && playing->cameraPanning)
        return;
    const Core::RefPtr<Input::Mouse>& mouse = game->GetMouse();
    if (!mouse)
        return;
    const Math::Vector2D p = game->GetPointerWorldPosition(camera);
    if (mouse->IsPressed(Input::Mouse::kLeft))
        SetPosition(p);
    if (mouse->IsPressed(Input::Mouse::kRight)) {
        SetPosition(p);
        // Red while the swarm is sent to attack.
        SetParticleStartingColor(Renderer::Color(1, 0, 0, 1), Renderer::Color(1, 0, 0, 1));
        SetParticleEndingColor(Renderer::Color(1, 0, 0, 0), Renderer::Color(1, 0, 0, 0));
    } else {
        SetParticleStartingColor(Renderer::Color(1, 1, 0.8f, 1), Renderer::Color(1, 1, 1, 1));
        SetParticleEndingColor(Renderer::Color(0.8f, 1, 0.8f, 0), Renderer::Color(0.8f, 1, 1, 0));
    }
}

void PointerClass::RelinkAfterLoad(GameLevel& owner)
{
    level = &owner;
}
