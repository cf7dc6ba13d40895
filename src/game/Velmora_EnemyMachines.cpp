// The enemy's two machines: the guard's states and transitions in another list order, each
// a table of states (in index order) with their callbacks and transitions in priority order.
#include <vector>

#include "game/Internal_GuardParts.h"
#include "game/Velmora_EnemyClass.h"

namespace {
// The state numbers are the machine's own: a guard and an enemy number them differently.
namespace EnemyRows {

using Enemy = EnemyClass;
using StateRow = GuardParts::StateRow<Enemy>;

// humanSM: 0 Command (never entered), 1 Suspicious, 2 Tramatize, 3 Alert, 4 Calm.
enum HumanState : int32_t { kCommand = 0, kSuspicious = 1, kTramatize = 2, kAlert = 3, kCalm = 4 };
// stateSM: 0 UndeadAI (never entered), 1 Dead, 2 HumanAI.
enum LifeState : int32_t { kUndeadAI = 0, kDead = 1, kHumanAI = 2 };

} // namespace EnemyRows
} // namespace

Core::RefPtr<Orvane::StateMachine<EnemyClass>> BuildEnemyHumanSM(EnemyClass* owner)
{
    using namespace EnemyRows;
    const std::vector<StateRow> rows = {
        {"Command", nullptr, nullptr, nullptr, {}},
        {"Suspicious",
         &Enemy::OnSuspiciousEnter,
         &Enemy::OnSuspiciousUpdate,
         &Enemy::OnSuspiciousExit,
         {{kAlert, &Enemy::IsAlert}, {kCalm, &Enemy::IsCalm}, {kTramatize, &Enemy::IsHurt}}},
        {"Tramatize",
         &Enemy::OnTramatizeEnter,
         &Enemy::OnTramatizeUpdate,
         &Enemy::OnMoodExit,
         {{kAlert, &Enemy::IsAlert}}},
        {"Alert",
         &Enemy::OnAlertEnter,
         &Enemy::OnAlertUpdate,
         &Enemy::OnMoodExit,
         {{kSuspicious, &Enemy::IsSuspicious}, {kTramatize, &Enemy::IsHurt}}},
        {"Calm",
         &Enemy::OnCalmEnterExit,
         &Enemy::OnCalmUpdate,
         &Enemy::OnCalmEnterExit,
         {{kSuspicious, &Enemy::IsSuspicious}, {kTramatize, &Enemy::IsHurt}}},
    };
    return GuardParts::BuildMachine("Velmora_EnemyClass_humanSM_StateMachine", "humanSM", rows, kCalm, owner);
}

Core::RefPtr<Orvane::StateMachine<EnemyClass>> BuildEnemyStateSM(EnemyClass* owner)
{
    using namespace EnemyRows;
    const std::vector<StateRow> rows = {
        {"UndeadAI", nullptr, nullptr, nullptr, {{kDead, &Enemy::IsDead}}},
        {"Dead", &Enemy::OnDeadEnter, &Enemy::OnDeadUpdate, nullptr, {}},
        {"HumanAI", nullptr, &Enemy::OnHumanAIUpdate, nullptr, {{kDead, &Enemy::IsDead}}},
    };
    return GuardParts::BuildMachine("Velmora_EnemyClass_stateSM_StateMachine", "stateSM", rows, kHumanAI, owner);
}
