/*
 * Builds the level table and hands each level class its row. Ordered watch lists for bees and the
 * queen are wrapped as counted sets. They are chained onto two base rows, one to find a
 * destination and one to protect the queen, adding bees, queen, hive capacity, markers, win check
 * and next level. Each constructor passes its finished row to RuledLevel, which keeps it for the
 * level's life.
 */
#include "game/Velmora_Levels.h"

namespace {
using Watch = RuledLevel::Watch;
using Step = RuledLevel::WatchStep;
using Check = RuledLevel::Check;

// N is deduced from the array reference, so the count always matches the array's length and adding
// a step needs no other edit; Set(kBeesE), for example, gives {kBeesE, 2}.
template <size_t N> constexpr RuledLevel::WatchSet Set(const Step (&steps)[N])
{
    return {steps, static_cast<int32_t>(N)};
}

// What bees watch for: avoid = dodge as a circle of that radius, enemy = attack in reach,
// power = attack while the pointer lies on it, projectile = hurts and is dodged.
constexpr Step kBeesA[] = {
    {Watch::kAvoid, "enemy", 52}, {Watch::kEnemy, "enemy", 0}, {Watch::kProjectile, "fireball", 0},
    {Watch::kAvoid, "power", 36}, {Watch::kPower, "power", 0},
};
// kBeesA's steps plus static enemies, turrets and their bullets.
constexpr Step kBeesB[] = {
    {Watch::kAvoid, "enemy", 52},       {Watch::kEnemy, "enemy", 0},       {Watch::kProjectile, "fireball", 0},
    {Watch::kAvoid, "enemyStatic", 52}, {Watch::kEnemy, "enemyStatic", 0}, {Watch::kAvoid, "power", 36},
    {Watch::kPower, "power", 0},        {Watch::kAvoid, "turret", 36},     {Watch::kEnemy, "turret", 0},
    {Watch::kProjectile, "bullet", 0},
};
// kBeesA's steps behind avoid circles for the hive (radius 52) and the queen (radius 16).
constexpr Step kBeesC[] = {
    {Watch::kAvoid, "hive", 52}, {Watch::kAvoid, "queen", 16},        {Watch::kAvoid, "enemy", 52},
    {Watch::kEnemy, "enemy", 0}, {Watch::kProjectile, "fireball", 0}, {Watch::kAvoid, "power", 36},
    {Watch::kPower, "power", 0},
};
// kBeesC's steps plus the turret and bullet steps of kBeesB.
constexpr Step kBeesD[] = {
    {Watch::kAvoid, "hive", 52},       {Watch::kAvoid, "queen", 16},        {Watch::kAvoid, "enemy", 52},
    {Watch::kEnemy, "enemy", 0},       {Watch::kProjectile, "fireball", 0}, {Watch::kAvoid, "power", 36},
    {Watch::kPower, "power", 0},       {Watch::kAvoid, "turret", 36},       {Watch::kEnemy, "turret", 0},
    {Watch::kProjectile, "bullet", 0},
};
// Only the power pair, the smallest set, used by the first tutorial.
constexpr Step kBeesE[] = {
    {Watch::kAvoid, "power", 36},
    {Watch::kPower, "power", 0},
};
// What the queen watches for.
constexpr Step kQueenP[] = {
    {Watch::kAvoid, "bee", 8},     {Watch::kAvoid, "enemy", 75},      {Watch::kProjectile, "fireball", 0},
    {Watch::kAvoid, "turret", 75}, {Watch::kProjectile, "bullet", 0}, {Watch::kAvoid, "power", 36},
};
// kQueenP without its avoid circle around power.
constexpr Step kQueenQ[] = {
    {Watch::kAvoid, "bee", 8},     {Watch::kAvoid, "enemy", 75},      {Watch::kProjectile, "fireball", 0},
    {Watch::kAvoid, "turret", 75}, {Watch::kProjectile, "bullet", 0},
};

// The two mission texts; every row built from kFindRules or kProtectRules carries one of them.
constexpr const char* kFind = "Find the destination point";
constexpr const char* kProtect = "Protect the Queen";

using Rules = RuledLevel::Rules;
// Each chained call on these constexpr rows yields a new row, so the base rows stay unchanged
// however many levels build on them.
constexpr Rules kFindRules = Rules().Mission(kFind);
// Protect rows win through the queen check, and levels 05 to 07 never set another.
constexpr Rules kProtectRules = Rules().Mission(kProtect).WinCheck(Check::kQueen);

// Level01 and Level03 differ only in the level named as next.
constexpr Rules kLevel01 = kFindRules.Bees(Set(kBeesA), 33).WinCheck(Check::kDestination).Next("Level02");
constexpr Rules kLevel02 =
    kFindRules.Bees(Set(kBeesB), 20).HideBeeMarker().WinCheck(Check::kDestination).PauseStopsMusic().Next("Level03");
// Same row as Level01 but leading on to Level04.
constexpr Rules kLevel03 = kFindRules.Bees(Set(kBeesA), 33).WinCheck(Check::kDestination).Next("Level04");
// Level04 has no queen, so no hive is ever founded there and its hive capacity never applies.
constexpr Rules kLevel04 =
    kFindRules.Bees(Set(kBeesC), 45).HideBeeMarker().HiveCapacity(3).WinCheck(Check::kDestination).Next("Level05");
constexpr Rules kLevel05 = kProtectRules.Bees(Set(kBeesC), 30).Queen(Set(kQueenP)).HiveCapacity(5).Next("Level06");
// The last two levels have no next level: the game stays in them after a win.
constexpr Rules kLevel06 =
    kProtectRules.Bees(Set(kBeesD), 45).Queen(Set(kQueenQ)).HiveCapacity(5).WonWithoutOpposition().SensesQueenAndHive();
constexpr Rules kLevel07 = kProtectRules.Bees(Set(kBeesD), 45)
                               .HideBeeMarker()
                               .Queen(Set(kQueenQ))
                               .HideQueenMarker()
                               .HiveCapacity(6)
                               .RespawnsGuards()
                               .SensesQueenAndHive();
// The tutorials win through their own destination check rather than the plain one the find levels
// use.
constexpr Rules kTutorial01 =
    kFindRules.Bees(Set(kBeesE), 33).WinCheck(Check::kDestinationBeeObjects).Next("Tutorial02");
constexpr Rules kTutorial02 = kFindRules.Bees(Set(kBeesA), 33).WinCheck(Check::kDestinationBeeObjects).Next("Level01");
// No mission, bees or queen: only the template's win check is set.
constexpr Rules kTemplate = Rules().WinCheck(Check::kTemplate);
} // namespace

// The rows are namespace-scope constants, so the row each level receives outlives the level.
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
