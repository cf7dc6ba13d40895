#pragma once
// The master objects of a play layer: the templates the game copies whenever it makes a
// guard, bee, hive, queen, projectile or hit effect, and the parts every guard carries. A
// kind is built alike in every level; a level gives its place and, where its kind differs
// there, the difference on the row (for instance MasterRow("MasterHit", x, y).Visible(false)).
#include "game/levels/Velmora_LevelContent.h"

// The row of master `name` ("masterFire", "MasterSpawn", "MasterBullet", "MasterHive",
// "MasterHit", "MasterEnemy", "MasterBee", "MasterSign", "MasterSpark", "MasterFov",
// "MasterQueen", "MasterBar", "MasterLife") at (x, y). "MasterBee" is the playing levels'
// bee, with its dying animation; TemplateBeeRow is the template level's older one.
ObjectRow MasterRow(const char* name, float x, float y);
ObjectRow TemplateBeeRow(float x, float y);
// A placed guard "enemy" at (x, y) turned by `rotation` degrees: the master guard's kind.
ObjectRow GuardRow(float x, float y, float rotation);
// True for the thirteen names above.
bool IsMasterName(const char* name);
