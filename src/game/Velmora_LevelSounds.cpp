// GameLevel's table of named sounds: the swarm's hum, stings, the guards' cries, doors,
// generators, turrets and the two background tunes. Each is a sound object of layer 1 (the
// layer owns it); the table holds plain pointers by name.
#include "game/Velmora_GameLevel.h"

#include <vector>

#include "framework/Orvane_Game.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Sound.h"

namespace {

struct SoundRow {
    const char* name;
    const char* file; // under Resources\Sounds
    bool loop;
    float volume;
};

const SoundRow kSoundTable[] = {
    {"BeeSwarmMass", "\\Bee\\NormalMode\\Swarm(Mass).ogg", true, 0.2f},
    {"BeeSwarmMid", "\\Bee\\NormalMode\\Swarm(mid).ogg", true, 0.2f},
    {"BeeSwarmLess", "\\Bee\\NormalMode\\Swarm(less).ogg", true, 0.2f},
    {"BeeSting", "\\Bee\\HitOnTarget\\BeeSting.ogg", false, 0.8f},
    {"BeeDeath", "\\Bee\\GetHitByTarget(OnHold)\\BeeGetHit.ogg", false, 1.0f},
    {"BeeAttackingLess", "\\Bee\\AttackMode\\BeeAttacking(Less).ogg", true, 1.0f},
    {"BeeAttackingMass", "\\Bee\\AttackMode\\BeeAttacking(mass).ogg", true, 1.0f},
    {"GuardSurprise", "\\Guards\\Alert\\Surprise.ogg", false, 1.0f},
    {"GuardFlameOn", "\\Guards\\Attack\\FlameOn.ogg", false, 1.0f},
    {"GuardDeath", "\\Guards\\Death\\GuardDeath.ogg", false, 1.0f},
    {"GuardScream", "\\Guards\\RunningAway\\GuardScream.ogg", true, 1.0f},
    {"GuardSuspect", "\\Guards\\Suspect\\GuardSuspect.ogg", false, 1.0f},
    {"Door", "\\PowerDoor\\Door\\Door.ogg", false, 1.0f},
    {"PowerBlown", "\\PowerDoor\\PowerDown\\PowerSpoil.ogg", false, 1.0f},
    {"TurretAttack", "\\Turret\\Attacking\\TurretAttacking.ogg", false, 1.0f},
    {"TurretSpoil", "\\Turret\\Break\\TurretSpoil.ogg", false, 1.0f},
    {"BGBeforeQueen", "\\Music\\Background_BeforeQueen.ogg", true, 0.3f},
    {"BGAfterQueen", "\\Music\\Background_AfterQueen.ogg", true, 0.3f},
};

} // namespace

void GameLevel::LoadSounds()
{
    for (const SoundRow& row : kSoundTable) {
        Orvane::Sound* sound = LoadSound(Core::String(row.name), Core::String(row.file), row.loop);
        if (sound != nullptr && row.volume != 1.0f)
            sound->SetVolume(row.volume);
    }
}

Orvane::Sound* GameLevel::LoadSound(const Core::String& name, const Core::String& file, bool loop)
{
    // The table's names begin with a separator, so the path holds two in a row; the file
    // system reads them as one.
    // Layer 1 owns the sound; a level without one keeps no sound (nothing would free it).
    Orvane::Layer* layer = GetLayer(1);
    if (layer == nullptr)
        return nullptr;
    const Core::String path = Orvane::GetDirectory() + "\\Resources\\Sounds\\" + file;
    // Listener-relative, reference distance 10, no intro part, loaded or streamed as the
    // sound engine decides from the file's size.
    Orvane::Sound* sound = new ("Velmora_GameLevel", __LINE__) Orvane::Sound(path, 0, 10.0f, loop, 0.0f, false);
    sounds[name] = sound;
    sound->SetPosition(0.0f, 0.0f);
    sound->SetName(name);
    sound->SetVolume(1.0f);
    sound->SetPitch(1.0f);
    sound->SetLifeTime(0.0f);
    layer->AddGameObject(sound, false, nullptr);
    return sound;
}

Orvane::Sound* GameLevel::GetSound(const Core::String& name) const
{
    const auto found = sounds.find(name);
    return found != sounds.end() ? found->second : nullptr;
}

void GameLevel::PlaySound(const Core::String& name, bool restart)
{
    if (Orvane::Sound* sound = GetSound(name))
        sound->Play(restart);
}

void GameLevel::StopSound(const Core::String& name)
{
    if (Orvane::Sound* sound = GetSound(name))
        sound->Pause();
}

// The sound objects of layer 1 that bear the table's names, first of each name.
void GameLevel::RelinkSounds()
{
    sounds.clear();
    Orvane::Layer* layer = GetLayer(1);
    if (layer == nullptr)
        return;
    std::vector<Orvane::GameObject*> objects;
    layer->GetGameObjects(objects);
    for (const SoundRow& row : kSoundTable) {
        const Core::String name(row.name);
        for (Orvane::GameObject* object : objects) {
            Orvane::Sound* sound = dynamic_cast<Orvane::Sound*>(object);
            if (sound != nullptr && object->GetName() == name) {
                sounds[name] = sound;
                break;
            }
        }
    }
}
