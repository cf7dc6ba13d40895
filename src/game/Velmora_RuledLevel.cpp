/*
 * Applies one Rules row on top of GameLevel. Each setup hook calls the base first and then adds
 * what the row asks for: watch lists, spawns at marker sprites, hive breeding or sense entries.
 * Every frame CheckObjectives runs the row's check, and the check reports through WinLevel or
 * LoseLevel. Those two keep the first result in `outcome` and turn any later contrary result back
 * into it. `resultGiven` tells CheckObjectives whether this frame has already reported. A win adds
 * each frame's time to `winHoldTimer` and asks MyGame for the next level once the hold has passed.
 */
#include "game/Velmora_RuledLevel.h"

#include <vector>

#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_HiveBlock.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_QueenBoid.h"

namespace {
const Core::String kBee("bee");
const Core::String kSpawn("spawn");
const Core::String kQueen("queen");
const Core::String kEnemy("enemy");
const Core::String kTurret("turret");
const Core::String kTarget("targetDestination");

// Clears the list first, so it holds only what the level's lookup returns for this name.
void ListObjects(const GameLevel& level, const Core::String& name, std::vector<Orvane::GameObject*>& objects)
{
    objects.clear();
    level.GetGameObjectsByName(name, objects);
}

// Turrets keep their name once destroyed: only those still standing count.
bool AnyStandingTurret(const GameLevel& level)
{
    std::vector<Orvane::GameObject*> turrets;
    ListObjects(level, kTurret, turrets);
    for (Orvane::GameObject* turret : turrets) {
        // An object named "turret" that is not a Destroyable counts as standing; a Destroyable
        // counts only while it is targetable.
        const Destroyable* destroyable = dynamic_cast<const Destroyable*>(turret);
        if (destroyable == nullptr || destroyable->IsTargetable())
            return true;
    }
    return false;
}
} // namespace

void RuledLevel::OnStart()
{
    GameLevel::OnStart();
    // Resets every check field, so a restarted level begins undecided with no hold time and no
    // next level asked for.
    goalReached = false;
    outcome = Outcome::kOpen;
    frameTime = 0.0f;
    winHoldTimer = 0.0f;
    nextLevelRequested = false;
    resultGiven = false;
}

void RuledLevel::SaveToFile(Core::File& file)
{
    GameLevel::SaveToFile(file);
    file.WriteBool(goalReached);
    // The outcome is one byte; LoadFromFile rejects any byte above kLost.
    file.WriteByte(static_cast<uint8_t>(outcome));
    file.WriteFloat(frameTime);
    file.WriteFloat(winHoldTimer);
    file.WriteBool(nextLevelRequested);
    file.WriteBool(resultGiven);
}

void RuledLevel::LoadFromFile(Core::File& file)
{
    GameLevel::LoadFromFile(file);
    // A failed base record leaves this level's fields as they were.
    if (file.Failed())
        return;
    // All six values are read into locals and assigned only when the whole record was read and the
    // outcome byte is 0 to 2, so a damaged record changes nothing.
    const bool reached = file.ReadBool();
    const uint8_t result = file.ReadByte();
    const float time = file.ReadFloat();
    const float hold = file.ReadFloat();
    const bool requested = file.ReadBool();
    const bool given = file.ReadBool();
    if (file.Failed() || result > static_cast<uint8_t>(Outcome::kLost)) {
        file.MarkFailed();
        return;
    }
    goalReached = reached;
    outcome = static_cast<Outcome>(result);
    frameTime = time;
    winHoldTimer = hold;
    nextLevelRequested = requested;
    resultGiven = given;
}

void RuledLevel::SetUpBee(BoidBee* bee)
{
    GameLevel::SetUpBee(bee);
    if (bee == nullptr)
        return;
    // The bee set's steps are applied in row order, and the step's kind picks which of the bee's
    // lists gets the name.
    for (int32_t i = 0; i < rules.beeSet.count; ++i) {
        const WatchStep& step = rules.beeSet.steps[i];
        const Core::String name(step.name);
        switch (step.kind) {
        case Watch::kAvoid:
            bee->AddAvoidEntry(name, step.radius);
            break;
        case Watch::kEnemy:
            bee->AddEnemyName(name);
            break;
        case Watch::kPower:
            bee->AddPowerName(name);
            break;
        case Watch::kProjectile:
            bee->AddProjectileName(name);
            break;
        }
    }
}

void RuledLevel::PopulateLevel()
{
    GameLevel::PopulateLevel();
    // Each spawn needs its marker sprite; when the marker is missing, that spawn is skipped
    // without notice.
    if (rules.spawnsQueen) {
        if (Orvane::Sprite* marker = FindObjectByName<Orvane::Sprite>(Core::String("queenSpawn"))) {
            if (rules.hideQueenMarker)
                marker->SetVisible(false);
            SpawnQueen(marker->GetPositionX(), marker->GetPositionY(), kQueen, Core::String("MasterQueen"));
        }
    }
    // With startBees at 0 the member swarm is not filled; otherwise the bees are spawned into it
    // at the marker's position.
    if (rules.startBees > 0) {
        if (Orvane::Sprite* marker = FindObjectByName<Orvane::Sprite>(Core::String("beestartingpoint"))) {
            if (rules.hideBeeMarker)
                marker->SetVisible(false);
            SpawnBees(&swarm, rules.startBees, Core::String("MasterBee"), marker->GetPositionX(),
                      marker->GetPositionY());
        }
    }
}

void RuledLevel::SetUpHive(HiveBlock* hive)
{
    GameLevel::SetUpHive(hive);
    // A capacity of 0 or less leaves the hive exactly as the base set it up.
    if (hive == nullptr || rules.hiveCapacity <= 0)
        return;
    hive->SetSpawnCounts(1, rules.hiveCapacity);
    hive->SetSpawnInterval(1.0f);
    hive->SetSpawnFlag(true);
    hive->SetMasterName(Core::String("MasterBee"));
}

void RuledLevel::SetUpQueen(QueenBoid* queen)
{
    GameLevel::SetUpQueen(queen);
    if (queen == nullptr)
        return;
    // The queen only takes avoid and projectile steps; enemy and power steps in her set are
    // skipped.
    for (int32_t i = 0; i < rules.queenSet.count; ++i) {
        const WatchStep& step = rules.queenSet.steps[i];
        if (step.kind == Watch::kAvoid)
            queen->AddAvoidEntry(Core::String(step.name), step.radius);
        else if (step.kind == Watch::kProjectile)
            queen->AddProjectileName(Core::String(step.name));
    }
}

void RuledLevel::SetUpDestroyable(Destroyable* destroyable)
{
    GameLevel::SetUpDestroyable(destroyable);
    if (destroyable == nullptr || !rules.sensesQueenAndHive)
        return;
    // Sense radius 16 for the queen and 32 for hives.
    destroyable->AddSenseEntry(kQueen, 16.0f);
    destroyable->AddSenseEntry(Core::String("hive"), 32.0f);
}

void RuledLevel::UpdatePaused(float dt)
{
    GameLevel::UpdatePaused(dt);
    // Stops the music on every paused frame; CheckDestination asks for it again on each frame once
    // play resumes.
    if (rules.pauseStopsMusic)
        StopSound(Core::String("BGBeforeQueen"));
}

void RuledLevel::CheckObjectives(float dt)
{
    GameLevel::CheckObjectives(dt);
    // Kept for WinLevel, which takes no time step but advances the banner hold with this frame's
    // time.
    frameTime = dt;
    // Cleared so this frame's check can report afresh, and the fallback below can tell whether it
    // did.
    resultGiven = false;
    // The checks run on after a result: Level07 keeps bringing guards back, the music comes
    // back after a pause, and a level staying current after its win keeps winning. What they
    // decide from then on goes through WinLevel and LoseLevel, which keep the first result.
    switch (rules.check) {
    case Check::kNone:
        break;
    case Check::kDestination:
        CheckDestination(false);
        break;
    case Check::kDestinationBeeObjects:
        CheckDestination(true);
        break;
    case Check::kQueen:
        CheckQueen(dt);
        break;
    case Check::kTemplate:
        CheckTemplate();
        break;
    }
    // A check that decides nothing this frame still leaves the first result standing (and
    // the banner's hold before the next level running).
    if (!resultGiven && outcome == Outcome::kWon)
        WinLevel();
    else if (!resultGiven && outcome == Outcome::kLost)
        LoseLevel();
}

void RuledLevel::CheckDestination(bool countBeeObjects)
{
    // Asked for every frame, which is how the music returns after UpdatePaused stopped it.
    PlaySound(Core::String("BGBeforeQueen"), false);
    // Reaching the destination is noted on one frame and reported as a win from the next. The win
    // is then reported on every frame after that, so the banner hold keeps advancing.
    if (goalReached) {
        WinLevel();
        return;
    }
    // kDestination judges emptiness by the swarm's count; kDestinationBeeObjects counts the
    // level's "bee" objects instead.
    bool empty = swarm.count <= 0;
    if (countBeeObjects) {
        std::vector<Orvane::GameObject*> bees;
        ListObjects(*this, kBee, bees);
        empty = bees.empty();
    }
    if (empty) {
        LoseLevel();
        return;
    }
    if (BeeReachedDestination(true))
        goalReached = true;
}

void RuledLevel::CheckQueen(float dt)
{
    // While fewer than kGuardsWanted (15) enemies remain, a guard is brought back, with
    // kRespawnInterval (5) passed as the interval.
    if (rules.respawnsGuards && enemyCount < kGuardsWanted)
        RespawnGuard(dt, kRespawnInterval);
    PlaySound(Core::String("BGAfterQueen"), false);
    std::vector<Orvane::GameObject*> sites;
    std::vector<Orvane::GameObject*> queens;
    ListObjects(*this, kSpawn, sites);
    ListObjects(*this, kQueen, queens);
    // With no "spawn" site left, every site has been founded.
    if (sites.empty())
        goalReached = true;
    if (rules.wonWithoutOpposition) {
        std::vector<Orvane::GameObject*> enemies;
        ListObjects(*this, kEnemy, enemies);
        if (enemies.empty() && !AnyStandingTurret(*this))
            goalReached = true;
    }
    // A missing queen is checked before the goal. LoseLevel on a level already won still comes out
    // as a win, through the redirect in LoseLevel.
    if (queens.empty())
        LoseLevel();
    else if (goalReached)
        WinLevel();
    else if (swarm.count <= 0)
        LoseLevel();
}

void RuledLevel::CheckTemplate()
{
    std::vector<Orvane::GameObject*> bees;
    std::vector<Orvane::GameObject*> sites;
    std::vector<Orvane::GameObject*> queens;
    ListObjects(*this, kBee, bees);
    ListObjects(*this, kSpawn, sites);
    ListObjects(*this, kQueen, queens);
    // The order matters. No site left wins at once, then a missing queen loses, then an earlier
    // goal wins, then an empty level loses. Reaching the destination only sets the goal for the
    // next frame, and here the target stays visible.
    if (sites.empty()) {
        WinLevel();
        return;
    }
    if (queens.empty()) {
        LoseLevel();
        return;
    }
    if (goalReached) {
        WinLevel();
        return;
    }
    if (bees.empty()) {
        LoseLevel();
        return;
    }
    if (BeeReachedDestination(false))
        goalReached = true;
}

bool RuledLevel::BeeReachedDestination(bool hideTarget)
{
    // Without a "targetDestination" sprite the destination is never reached.
    Orvane::Sprite* target = FindObjectByName<Orvane::Sprite>(kTarget);
    if (target == nullptr)
        return false;
    if (hideTarget)
        target->SetVisible(false);
    std::vector<Orvane::GameObject*> bees;
    ListObjects(*this, kBee, bees);
    for (Orvane::GameObject* object : bees) {
        const BoidBee* bee = dynamic_cast<const BoidBee*>(object);
        // Objects named "bee" that are not BoidBee are skipped; a bee counts within
        // kDestinationReach (89.6) of the target's position.
        if (bee != nullptr &&
            bee->steering.IsWithinDistance(target->GetPositionX(), target->GetPositionY(), kDestinationReach))
            return true;
    }
    return false;
}

void RuledLevel::WinLevel()
{
    // Marked first, so CheckObjectives does not report a second time this frame.
    resultGiven = true;
    // The first result stands: the banner shows it, and a lost level is not won after it.
    if (outcome == Outcome::kLost) {
        // A standing loss is reported again through the base, and the outcome stays kLost.
        GameLevel::LoseLevel();
        return;
    }
    outcome = Outcome::kWon;
    GameLevel::WinLevel();
    // With no next level, or one already asked for, the win is only reported.
    if (rules.nextLevel == nullptr || nextLevelRequested)
        return;
    // The level-clear banner shows for a while before the next level is built.
    winHoldTimer += frameTime;
    if (winHoldTimer < kWinHold)
        return;
    // Without a game instance the request waits, and is tried again on the next winning frame.
    // nextLevelRequested is set only after the call, so the level is asked for once.
    if (MyGame* game = MyGame::GetInstance()) {
        game->GoToLevel(Core::String(rules.nextLevel));
        nextLevelRequested = true;
    }
}

void RuledLevel::LoseLevel()
{
    // A won level is not lost after it (the queen falling after the last site was founded):
    // it keeps winning, and its next level still comes after the banner.
    if (outcome == Outcome::kWon) {
        WinLevel();
        return;
    }
    resultGiven = true;
    outcome = Outcome::kLost;
    GameLevel::LoseLevel();
}

Core::String RuledLevel::GetMissionText()
{
    // The row's mission text, as a new string.
    return Core::String(rules.missionText);
}
