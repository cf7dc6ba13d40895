#pragma once
// What the guard, enemy and turret tests build their small levels from: the characters
// with their animations, and the masters they copy (sign, spark, field of view, life bar,
// fireball, bullet, edge line), made here from the game's own animation sheets.
#include <initializer_list>
#include <string>
#include <vector>

#include "PlayLevelFixture.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_SpriteAnimation.h"

class DestroyableGuard;
class Destroyable_Turret;
class EnemyClass;

struct Sheet {
    const char* name; // the animation's name; the sheet is <name>.png
    int32_t columns;
    int32_t rows;
    int32_t frames;
};

std::vector<Core::RefPtr<Orvane::SpriteAnimation>> Animations(std::initializer_list<Sheet> sheets);

// A guard named "enemy" at (x, y) facing the angle (degrees).
DestroyableGuard* MakeGuard(float x, float y, float degrees, const char* name = "enemy");
// An enemy (the registry's kind: no animations) at (x, y) facing the angle.
EnemyClass* MakeEnemy(float x, float y, float degrees, const char* name = "enemy");
Destroyable_Turret* MakeTurret(float x, float y, float degrees);

// What a level with guards provides: "MasterFov", "MasterSign", "MasterBar" (with
// "MasterLife"), "MasterSpark" and "masterFire", hidden, in layer 1.
void AddGuardMasters(PlayLevelBuild& build);
// "TestLine" and "MasterBullet".
void AddTurretMasters(PlayLevelBuild& build);

// Every sound of the level's table set looping, so that a test can see afterwards that a
// short sound was started however long the frames took on a busy machine.
void LoopSounds(GameLevel& level);

// A plain sprite standing still, as a watched object ("bee", "queen", "hive").
Orvane::Sprite* MakeStill(const char* name, float x, float y);
