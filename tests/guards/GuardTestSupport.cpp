/*
 * Builds the objects that guard and turret test levels are made of. Animations turns sheet
 * descriptions into sprite animations loaded from the game's Resources\Animations folder. The Make
 * functions wrap these into named, placed and rotated characters, and Master registers hidden
 * templates into a PlayLevelBuild. Every allocation goes through the tagged new with this file's
 * source name and the current line.
 */
#include "GuardTestSupport.h"

#include "framework/Orvane_Game.h"
#include "framework/Orvane_Sound.h"
#include "game/Velmora_DestroyableGuard.h"
#include "game/Velmora_Destroyable_Turret.h"
#include "game/Velmora_EnemyClass.h"
#include "game/Velmora_HudEffects.h"
#include "game/Velmora_Projectile_Bullet.h"
#include "game/Velmora_Projectile_FireBall.h"

namespace {
// Tag passed with __LINE__ to each allocation in this file.
const char* const kSourceName = "GuardTestSupport";
}

std::vector<Core::RefPtr<Orvane::SpriteAnimation>> Animations(std::initializer_list<Sheet> sheets)
{
    std::vector<Core::RefPtr<Orvane::SpriteAnimation>> animations;
    for (const Sheet& sheet : sheets) {
        // For example, the sheet "SIGN" resolves to <game
        // directory>\Resources\Animations\SIGN.png.
        const Core::String path =
            Orvane::GetDirectory() + "\\Resources\\Animations\\" + Core::String(sheet.name) + ".png";
        // Every frame gets the same duration of 0.1, so a sheet with 6 frames yields a vector of
        // six 0.1 entries.
        Core::RefPtr<Orvane::SpriteAnimation> animation(new (kSourceName, __LINE__) Orvane::SpriteAnimation(
            path, sheet.columns, sheet.rows, std::vector<float>(static_cast<size_t>(sheet.frames), 0.1f)));
        animation->SetName(Core::String(sheet.name));
        animations.push_back(animation);
    }
    return animations;
}

DestroyableGuard* MakeGuard(float x, float y, float degrees, const char* name)
{
    // Frames may number fewer than columns times rows: GUARD_DEAD uses 5 cells of a 3×2 grid.
    DestroyableGuard* guard = new (kSourceName, __LINE__) DestroyableGuard(Animations({
        {"GUARD_IDLE", 3, 2, 6},
        {"GUARD_WALK", 3, 3, 8},
        {"GUARD_ALERT", 3, 2, 6},
        {"GUARD_SHOCK", 3, 3, 8},
        {"GUARD_DEAD", 3, 2, 5},
    }));
    guard->SetName(Core::String(name));
    guard->SetPosition(x, y);
    guard->SetRotationAngle(degrees);
    return guard;
}

EnemyClass* MakeEnemy(float x, float y, float degrees, const char* name)
{
    EnemyClass* enemy = new (kSourceName, __LINE__) EnemyClass();
    enemy->SetName(Core::String(name));
    enemy->SetPosition(x, y);
    enemy->SetRotationAngle(degrees);
    return enemy;
}

Destroyable_Turret* MakeTurret(float x, float y, float degrees)
{
    Destroyable_Turret* turret = new (kSourceName, __LINE__) Destroyable_Turret(Animations({
        {"TURRENT_DEFAULT", 1, 1, 1},
        {"TURRENT_DETECTED", 1, 1, 1},
        {"TURRET_DESTROYED", 3, 2, 6},
    }));
    turret->SetName(Core::String("turret"));
    turret->SetPosition(x, y);
    turret->SetRotationAngle(degrees);
    return turret;
}

namespace {

// Hides the template and parks it at (-1000, -1000), far outside the test maps. It returns
// whatever build.Add returns for it.
template <class T> T* Master(PlayLevelBuild& build, T* master, const char* name)
{
    master->SetName(Core::String(name));
    master->SetVisible(false);
    master->SetPosition(-1000.0f, -1000.0f);
    return build.Add(master);
}

} // namespace

void AddGuardMasters(PlayLevelBuild& build)
{
    Master(build, new (kSourceName, __LINE__) Orvane::Sprite(Animations({{"FOV", 1, 1, 1}})), "MasterFov");
    Master(build, new (kSourceName, __LINE__) Orvane::Sprite(Animations({{"SIGN", 2, 2, 3}})), "MasterSign");
    Master(build, new (kSourceName, __LINE__) LifeBarClass(Animations({{"GUARD_BAR", 1, 1, 1}})), "MasterBar");
    Master(build, new (kSourceName, __LINE__) Orvane::Sprite(Animations({{"GUARD_LIFE", 1, 1, 1}})), "MasterLife");
    Master(build, new (kSourceName, __LINE__) Orvane::Sprite(Animations({{"SPARK", 1, 1, 1}})), "MasterSpark");
    Master(build, new (kSourceName, __LINE__) Projectile_FireBall(Animations({{"FIREBALL", 1, 1, 1}})), "masterFire");
}

void AddTurretMasters(PlayLevelBuild& build)
{
    Master(build, new (kSourceName, __LINE__) Orvane::Sprite(Animations({{"LINE", 1, 1, 1}})), "TestLine");
    Master(build, new (kSourceName, __LINE__) Projectile_Bullet(Animations({{"Bullet", 1, 1, 1}})), "MasterBullet");
}

Orvane::Sprite* MakeStill(const char* name, float x, float y)
{
    // Default-constructed, so it carries no animations.
    Orvane::Sprite* still = new (kSourceName, __LINE__) Orvane::Sprite();
    still->SetName(Core::String(name));
    still->SetPosition(x, y);
    return still;
}

void LoopSounds(GameLevel& level)
{
    // Null entries are skipped. Only sounds present in the table at call time are changed, so
    // sounds added later keep their own looping setting.
    for (const auto& entry : level.sounds)
        if (entry.second != nullptr)
            entry.second->SetLooping(true);
}
