// The guard's two machines, each a table of states (in index order) with their callbacks and
// their transitions in priority order.
#include <vector>

#include "game/Internal_GuardParts.h"
#include "game/Velmora_DestroyableGuard.h"

namespace {
// The state numbers are the machine's own: a guard and an enemy number them differently.
namespace GuardRows {

using Guard = DestroyableGuard;
using StateRow = GuardParts::StateRow<Guard>;

// humanSM: 0 Command (never entered), 1 Alert, 2 Suspicious, 3 Calm, 4 Tramatize.
enum HumanState : int32_t { kCommand = 0, kAlert = 1, kSuspicious = 2, kCalm = 3, kTramatize = 4 };
// stateSM: 0 UndeadAI (never entered), 1 HumanAI, 2 Dead.
enum LifeState : int32_t { kUndeadAI = 0, kHumanAI = 1, kDead = 2 };

} // namespace GuardRows
} // namespace

Core::RefPtr<Orvane::StateMachine<DestroyableGuard>> BuildGuardHumanSM(DestroyableGuard* owner)
{
    using namespace GuardRows;
    const std::vector<StateRow> rows = {
        {"Command", nullptr, nullptr, nullptr, {}},
        {"Alert",
         &Guard::OnAlertEnter,
         &Guard::OnAlertUpdate,
         &Guard::OnMoodExit,
         {{kSuspicious, &Guard::IsSuspicious}, {kTramatize, &Guard::IsHurt}}},
        {"Suspicious",
         &Guard::OnSuspiciousEnter,
         &Guard::OnSuspiciousUpdate,
         &Guard::OnSuspiciousExit,
         {{kTramatize, &Guard::IsHurt}, {kCalm, &Guard::IsCalm}, {kAlert, &Guard::IsAlert}}},
        {"Calm",
         &Guard::OnCalmEnter,
         &Guard::OnCalmUpdate,
         &Guard::OnCalmExit,
         {{kTramatize, &Guard::IsHurt}, {kSuspicious, &Guard::IsSuspicious}}},
        {"Tramatize",
         &Guard::OnTramatizeEnter,
         &Guard::OnTramatizeUpdate,
         &Guard::OnMoodExit,
         {{kAlert, &Guard::IsAlert}}},
    };
    return GuardParts::BuildMachine("Velmora_DestroyableGuard_humanSM_StateMachine", "humanSM", rows, kCalm, owner);
}

Core::RefPtr<Orvane::StateMachine<DestroyableGuard>> BuildGuardStateSM(DestroyableGuard* owner)
{
    using namespace GuardRows;
    const std::vector<StateRow> rows = {
        {"UndeadAI", nullptr, nullptr, nullptr, {{kDead, &Guard::IsDead}}},
        {"HumanAI", nullptr, &Guard::OnHumanAIUpdate, nullptr, {{kDead, &Guard::IsDead}}},
        {"Dead", &Guard::OnDeadEnter, &Guard::OnDeadUpdate, nullptr, {}},
    };
    return GuardParts::BuildMachine("Velmora_DestroyableGuard_stateSM_StateMachine", "stateSM", rows, kHumanAI, owner);
}
