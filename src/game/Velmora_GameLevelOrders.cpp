// GameLevel's running frame: the player's orders to the swarm, the swarm's hum, the pause,
// and the bees the level spawns and sends on errands.
#include "game/Velmora_GameLevel.h"

#include "framework/Orvane_Camera.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Sound.h"
#include "framework/Orvane_Text.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_ScreenInput.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

namespace {

// The hum and the music the pause silences (a sound the table lacks is skipped).
const char* const kPausedSounds[] = {"BeeSwarmLess", "BeeSwarmMid", "BeeSwarmMass", "BGBeforeQueen", "BGAfterQueen"};

} // namespace

void GameLevel::Update(float dt)
{
    beeNeighbours.Touch();
    MyGame* game = MyGame::GetInstance();
    if (game == nullptr || game->IsNotPaused()) {
        // Without a "pointer" the swarm keeps the target it had.
        if (pointer != nullptr)
            swarm.SetTarget(pointer->GetPositionX(), pointer->GetPositionY());
        swarm.Update(dt);
        GiveSwarmOrders();
        UpdateSwarmHum();
        CheckObjectives(dt);
    } else {
        UpdatePaused(dt);
        for (const char* name : kPausedSounds)
            if (Orvane::Sound* sound = GetSound(Core::String(name)))
                sound->Pause();
    }
    if (Orvane::Text* debug = FindObjectByName<Orvane::Text>(Core::String("debug")))
        debug->SetText(Core::IntToString(swarm.count));
}

void GameLevel::GiveSwarmOrders()
{
    MyGame* game = MyGame::GetInstance();
    const Input::Keyboard* keyboard = game != nullptr ? game->GetKeyboard().Get() : nullptr;
    const Input::Mouse* mouse = game != nullptr ? game->GetMouse().Get() : nullptr;
    auto key = [keyboard](int code) { return keyboard != nullptr && keyboard->IsPressed(code); };
    auto button = [mouse](int which) { return mouse != nullptr && mouse->IsPressed(which); };

    // The errand repeats every frame the key is held.
    if (key(GameKeys::kLeftControl) && swarm.count > 0 && game != nullptr) {
        const Math::Vector2D p =
            game->GetPointerWorldPosition(FindObjectByName<Orvane::Camera>(Core::String("camera01")));
        SendNearestBee(p.x, p.y);
    }
    swarm.recall = key(GameKeys::kSpace);
    // The first held control wins: the left button over Shift over the right button.
    const bool gather = button(Input::Mouse::kLeft);
    const bool scatter = !gather && key(GameKeys::kLeftShift);
    const bool attack = !gather && !scatter && button(Input::Mouse::kRight);
    swarm.gathering = gather;
    swarm.scatter = scatter;
    swarm.attack = attack;
    swarm.follow = !scatter && !attack;
}

void GameLevel::UpdateSwarmHum()
{
    if (swarm.count > kMassSwarm) {
        StopSound(Core::String("BeeSwarmMid"));
        StopSound(Core::String("BeeSwarmLess"));
        PlaySound(Core::String("BeeSwarmMass"), false);
    } else {
        PlaySound(Core::String("BeeSwarmLess"), false);
        StopSound(Core::String("BeeSwarmMid"));
        StopSound(Core::String("BeeSwarmMass"));
    }
}

void GameLevel::SetUpBee(BoidBee* bee)
{
    if (bee != nullptr)
        bee->SetSwarm(&swarm);
}

void GameLevel::SpawnBees(BoidBeeGroup* group, int32_t count, const Core::String& masterName, float x, float y)
{
    if (group == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i) {
        BoidBee* bee = group->SpawnBee(this, masterName, x, y);
        if (bee == nullptr)
            continue;
        bee->SetLevel(this);
        bee->SetSpawnGroup(group);
        bee->SetSwarm(&swarm);
        SetUpBee(bee);
    }
}

void GameLevel::SendNearestBee(float x, float y)
{
    if (BoidBee* bee = swarm.FindNearestBee(22.0f))
        bee->SendHome(x, y);
}
