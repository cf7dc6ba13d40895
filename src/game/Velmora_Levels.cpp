#include "game/Velmora_Levels.h"

namespace {
using Watch = RuledLevel::Watch;
using Step = RuledLevel::WatchStep;
using Check = RuledLevel::Check;

template <size_t N> constexpr RuledLevel::WatchSet Set(const Step (&steps)[N])
{
    return {steps, static_cast<int32_t>(N)};
}
constexpr RuledLevel::WatchSet kNoSet {nullptr, 0};

// What bees watch for: avoid = dodge as a circle of that radius, enemy = attack in reach,
// power = attack while the pointer lies on it, projectile = hurts and is dodged.
const Step kBeesA[] = {
    {Watch::kAvoid, "enemy", 52}, {Watch::kEnemy, "enemy", 0}, {Watch::kProjectile, "fireball", 0},
    {Watch::kAvoid, "power", 36}, {Watch::kPower, "power", 0},
};
const Step kBeesB[] = {
    {Watch::kAvoid, "enemy", 52},       {Watch::kEnemy, "enemy", 0},       {Watch::kProjectile, "fireball", 0},
    {Watch::kAvoid, "enemyStatic", 52}, {Watch::kEnemy, "enemyStatic", 0}, {Watch::kAvoid, "power", 36},
    {Watch::kPower, "power", 0},        {Watch::kAvoid, "turret", 36},     {Watch::kEnemy, "turret", 0},
    {Watch::kProjectile, "bullet", 0},
};
const Step kBeesC[] = {
    {Watch::kAvoid, "hive", 52}, {Watch::kAvoid, "queen", 16},        {Watch::kAvoid, "enemy", 52},
    {Watch::kEnemy, "enemy", 0}, {Watch::kProjectile, "fireball", 0}, {Watch::kAvoid, "power", 36},
    {Watch::kPower, "power", 0},
};
const Step kBeesD[] = {
    {Watch::kAvoid, "hive", 52},       {Watch::kAvoid, "queen", 16},        {Watch::kAvoid, "enemy", 52},
    {Watch::kEnemy, "enemy", 0},       {Watch::kProjectile, "fireball", 0}, {Watch::kAvoid, "power", 36},
    {Watch::kPower, "power", 0},       {Watch::kAvoid, "turret", 36},       {Watch::kEnemy, "turret", 0},
    {Watch::kProjectile, "bullet", 0},
};
const Step kBeesE[] = {
    {Watch::kAvoid, "power", 36},
    {Watch::kPower, "power", 0},
};
// What the queen watches for.
const Step kQueenP[] = {
    {Watch::kAvoid, "bee", 8},     {Watch::kAvoid, "enemy", 75},      {Watch::kProjectile, "fireball", 0},
    {Watch::kAvoid, "turret", 75}, {Watch::kProjectile, "bullet", 0}, {Watch::kAvoid, "power", 36},
};
const Step kQueenQ[] = {
    {Watch::kAvoid, "bee", 8},     {Watch::kAvoid, "enemy", 75},      {Watch::kProjectile, "fireball", 0},
    {Watch::kAvoid, "turret", 75}, {Watch::kProjectile, "bullet", 0},
};

const char* const kFind = "Find the destination point";
const char* const kProtect = "Protect the Queen";

// mission, bees, start count, hide bee marker, queen, hide queen marker, hive capacity, queen set,
// check, won without opposition, respawns guards, senses queen and hive, pause stops music, next
const RuledLevel::Rules kLevel01 {kFind,  Set(kBeesA),         33,    false, false, false, 0,
                                  kNoSet, Check::kDestination, false, false, false, false, "Level02"};
const RuledLevel::Rules kLevel02 {kFind,  Set(kBeesB),         20,    true,  false, false, 0,
                                  kNoSet, Check::kDestination, false, false, false, true,  "Level03"};
const RuledLevel::Rules kLevel03 {kFind,  Set(kBeesA),         33,    false, false, false, 0,
                                  kNoSet, Check::kDestination, false, false, false, false, "Level04"};
// Level04 has no queen, so no hive is ever founded there and its hive capacity never applies.
const RuledLevel::Rules kLevel04 {kFind,  Set(kBeesC),         45,    true,  false, false, 3,
                                  kNoSet, Check::kDestination, false, false, false, false, "Level05"};
const RuledLevel::Rules kLevel05 {kProtect,     Set(kBeesC),   30,    false, true,  false, 5,
                                  Set(kQueenP), Check::kQueen, false, false, false, false, "Level06"};
const RuledLevel::Rules kLevel06 {kProtect,     Set(kBeesD),   45,   false, true, false, 5,
                                  Set(kQueenQ), Check::kQueen, true, false, true, false, nullptr};
const RuledLevel::Rules kLevel07 {kProtect,     Set(kBeesD),   45,    true, true, true,  6,
                                  Set(kQueenQ), Check::kQueen, false, true, true, false, nullptr};
const RuledLevel::Rules kTutorial01 {
    kFind, Set(kBeesE), 33,    false, false,       false, 0, kNoSet, Check::kDestinationBeeObjects,
    false, false,       false, false, "Tutorial02"};
const RuledLevel::Rules kTutorial02 {
    kFind, Set(kBeesA), 33,    false, false,    false, 0, kNoSet, Check::kDestinationBeeObjects,
    false, false,       false, false, "Level01"};
const RuledLevel::Rules kTemplate {"",     kNoSet,           0,     false, false, false, 0,
                                   kNoSet, Check::kTemplate, false, false, false, false, nullptr};
} // namespace

GameLevel_Level01::GameLevel_Level01() : RuledLevel(kLevel01) { }
GameLevel_Level02::GameLevel_Level02() : RuledLevel(kLevel02) { }
GameLevel_Level03::GameLevel_Level03() : RuledLevel(kLevel03) { }
GameLevel_Level04::GameLevel_Level04() : RuledLevel(kLevel04) { }
GameLevel_Level05::GameLevel_Level05() : RuledLevel(kLevel05) { }
GameLevel_Level06::GameLevel_Level06() : RuledLevel(kLevel06) { }
GameLevel_Level07::GameLevel_Level07() : RuledLevel(kLevel07) { }
GameLevel_Tutorial01::GameLevel_Tutorial01() : RuledLevel(kTutorial01) { }
GameLevel_Tutorial02::GameLevel_Tutorial02() : RuledLevel(kTutorial02) { }
GameLevel_Template::GameLevel_Template() : RuledLevel(kTemplate) { }
