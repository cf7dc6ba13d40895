#pragma once
// RuledLevel: a playable level whose rules come from one row of the level table: how many bees
// the swarm starts with and where, whether a queen is spawned, what bees, hives and the queen
// watch for, the mission text, when the level is won or lost and which level follows a win.
// The ten concrete level classes (Velmora_Levels.h) are this class with their own row.
//
// Two kinds of rule, told to the player by the mission text:
//   "Find the destination point": the swarm must reach "targetDestination"; lost when the
//     swarm (or, in the tutorials, the level) has no bee left;
//   "Protect the Queen": the queen founds a hive on every "spawn" site; won when no site is
//     left (Level06 also when no guard and no standing turret is left), lost when the queen
//     is gone or the swarm is empty.
// The checks run every frame, also after a result (Level07 keeps bringing guards back, the
// music keeps playing), but the first result stands: once won a level keeps winning, once
// lost it keeps losing. A win asks for the next level once, after the level-clear banner has
// shown for kWinHold seconds.
#include <cstdint>

#include "game/Velmora_GameLevel.h"

class RuledLevel : public GameLevel {
    CORE_OBJECT_CLASS(RuledLevel, "RuledLevel")
public:
    // Name lists a bee or the queen is given, in order (the bees' sets A to E, the queen's P and Q).
    enum class Watch : uint8_t { kAvoid, kEnemy, kPower, kProjectile };
    struct WatchStep {
        Watch kind;
        const char* name;
        float radius;
    };
    struct WatchSet {
        const WatchStep* steps;
        int32_t count;
    };
    enum class Check : uint8_t { kNone, kDestination, kDestinationBeeObjects, kQueen, kTemplate };

    // A level's row. Rows are written as a chain of named setters from the defaults (a level
    // without a queen, markers shown, nothing extra), so each row says only what sets it apart:
    //   Rules().Mission(kFind).Bees(Set(kBeesA), 33).WinCheck(Check::kDestination).Next("Level02")
    struct Rules {
        const char* missionText = "";
        WatchSet beeSet {nullptr, 0};
        int32_t startBees = 0; // 0: the swarm is not filled
        bool hideBeeMarker = false;
        bool spawnsQueen = false;
        bool hideQueenMarker = false;
        int32_t hiveCapacity = 0; // 0: hives keep their defaults (no breeding)
        WatchSet queenSet {nullptr, 0};
        Check check = Check::kNone;
        bool wonWithoutOpposition = false; // no "enemy" and no standing "turret" wins
        bool respawnsGuards = false;
        bool sensesQueenAndHive = false; // destroyables set up by the level watch the queen and hives
        bool pauseStopsMusic = false;
        const char* nextLevel = nullptr; // null: the game stays in the level after a win

        constexpr Rules Mission(const char* text) const { return With(&Rules::missionText, text); }
        constexpr Rules Bees(WatchSet set, int32_t start) const
        {
            return With(&Rules::beeSet, set).With(&Rules::startBees, start);
        }
        constexpr Rules HideBeeMarker() const { return With(&Rules::hideBeeMarker, true); }
        // The level spawns a queen, who watches for `set`.
        constexpr Rules Queen(WatchSet set) const
        {
            return With(&Rules::spawnsQueen, true).With(&Rules::queenSet, set);
        }
        constexpr Rules HideQueenMarker() const { return With(&Rules::hideQueenMarker, true); }
        constexpr Rules HiveCapacity(int32_t capacity) const { return With(&Rules::hiveCapacity, capacity); }
        constexpr Rules WinCheck(Check how) const { return With(&Rules::check, how); }
        constexpr Rules WonWithoutOpposition() const { return With(&Rules::wonWithoutOpposition, true); }
        constexpr Rules RespawnsGuards() const { return With(&Rules::respawnsGuards, true); }
        constexpr Rules SensesQueenAndHive() const { return With(&Rules::sensesQueenAndHive, true); }
        constexpr Rules PauseStopsMusic() const { return With(&Rules::pauseStopsMusic, true); }
        constexpr Rules Next(const char* level) const { return With(&Rules::nextLevel, level); }

    private:
        template <class T> constexpr Rules With(T Rules::*field, T value) const
        {
            Rules copy = *this;
            copy.*field = value;
            return copy;
        }
    };

    static constexpr float kWinHold = 2.0f;
    static constexpr float kDestinationReach = 89.6f;
    static constexpr int32_t kGuardsWanted = 15;
    static constexpr float kRespawnInterval = 5.0f;

    const Rules& GetRules() const { return rules; }
    bool IsGoalReached() const { return goalReached; }
    bool IsNextLevelRequested() const { return nextLevelRequested; }

    void OnStart() override;
    // After the game level's record: where the rules' checks stand (the win's hold, the
    // outcome, the next level asked for).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void SetUpBee(BoidBee* bee) override;
    void PopulateLevel() override;
    void SetUpHive(HiveBlock* hive) override;
    void SetUpQueen(QueenBoid* queen) override;
    void SetUpDestroyable(Destroyable* destroyable) override;
    void CheckObjectives(float dt) override;
    void UpdatePaused(float dt) override;
    void WinLevel() override;
    void LoseLevel() override;
    Core::String GetMissionText() override;

protected:
    explicit RuledLevel(const Rules& levelRules) : rules(levelRules) { }

    bool goalReached = false;

private:
    enum class Outcome : uint8_t { kOpen, kWon, kLost };

    void CheckDestination(bool countBeeObjects);
    void CheckQueen(float dt);
    void CheckTemplate();
    // Whether one of the level's "bee" objects lies within reach of "targetDestination".
    bool BeeReachedDestination(bool hideTarget);

    const Rules& rules;
    Outcome outcome = Outcome::kOpen;
    float frameTime = 0.0f;
    float winHoldTimer = 0.0f;
    bool nextLevelRequested = false;
    bool resultGiven = false; // this frame's check has won or lost
};
