// The enemy's two machines: the guard's states and transitions in another list order, each
// a table of states (in index order) with their callbacks and transitions in priority order.
#include <vector>

#include "game/Velmora_EnemyClass.h"

namespace {

using Enemy = EnemyClass;
using Callback = Orvane::StateBase<Enemy>::Callback;
using Condition = Orvane::StateBase<Enemy>::Condition;

struct TransitionRow {
    int32_t target;
    Condition condition;
};

struct StateRow {
    const char* name;
    Callback onEnter;
    Callback onUpdate;
    Callback onExit;
    std::vector<TransitionRow> transitions;
};

Core::RefPtr<Orvane::StateMachine<Enemy>> Build(const char* sourceName, const char* machineName,
                                                const std::vector<StateRow>& rows, int32_t initial, Enemy* owner)
{
    std::vector<Core::RefPtr<Orvane::StateBase<Enemy>>> states;
    for (const StateRow& row : rows) {
        Core::RefPtr<Orvane::State<Enemy>> state(new (sourceName, __LINE__) Orvane::State<Enemy>(0.0f));
        state->SetName(Core::String(row.name));
        state->SetOnEnter(row.onEnter);
        state->SetOnUpdate(row.onUpdate);
        state->SetOnExit(row.onExit);
        for (const TransitionRow& t : row.transitions)
            state->AddTransition(t.target, t.condition, 0.0f);
        states.push_back(state);
    }
    Core::RefPtr<Orvane::StateMachine<Enemy>> machine(new (sourceName, __LINE__)
                                                          Orvane::StateMachine<Enemy>(states, initial, 0.0f, owner));
    machine->SetName(Core::String(machineName));
    return machine;
}

// humanSM: 0 Command (never entered), 1 Suspicious, 2 Tramatize, 3 Alert, 4 Calm.
enum HumanState : int32_t { kCommand = 0, kSuspicious = 1, kTramatize = 2, kAlert = 3, kCalm = 4 };
// stateSM: 0 UndeadAI (never entered), 1 Dead, 2 HumanAI.
enum LifeState : int32_t { kUndeadAI = 0, kDead = 1, kHumanAI = 2 };

} // namespace

Core::RefPtr<Orvane::StateMachine<EnemyClass>> BuildEnemyHumanSM(EnemyClass* owner)
{
    const std::vector<StateRow> rows = {
        {"Command", nullptr, nullptr, nullptr, {}},
        {"Suspicious", &Enemy::OnSuspiciousEnter, &Enemy::OnSuspiciousUpdate, &Enemy::OnSuspiciousExit,
         {{kAlert, &Enemy::IsAlert}, {kCalm, &Enemy::IsCalm}, {kTramatize, &Enemy::IsHurt}}},
        {"Tramatize", &Enemy::OnTramatizeEnter, &Enemy::OnTramatizeUpdate, &Enemy::OnMoodExit,
         {{kAlert, &Enemy::IsAlert}}},
        {"Alert", &Enemy::OnAlertEnter, &Enemy::OnAlertUpdate, &Enemy::OnMoodExit,
         {{kSuspicious, &Enemy::IsSuspicious}, {kTramatize, &Enemy::IsHurt}}},
        {"Calm", &Enemy::OnCalmEnterExit, &Enemy::OnCalmUpdate, &Enemy::OnCalmEnterExit,
         {{kSuspicious, &Enemy::IsSuspicious}, {kTramatize, &Enemy::IsHurt}}},
    };
    return Build("Velmora_EnemyClass_humanSM_StateMachine", "humanSM", rows, kCalm, owner);
}

Core::RefPtr<Orvane::StateMachine<EnemyClass>> BuildEnemyStateSM(EnemyClass* owner)
{
    const std::vector<StateRow> rows = {
        {"UndeadAI", nullptr, nullptr, nullptr, {{kDead, &Enemy::IsDead}}},
        {"Dead", &Enemy::OnDeadEnter, &Enemy::OnDeadUpdate, nullptr, {}},
        {"HumanAI", nullptr, &Enemy::OnHumanAIUpdate, nullptr, {{kDead, &Enemy::IsDead}}},
    };
    return Build("Velmora_EnemyClass_stateSM_StateMachine", "stateSM", rows, kHumanAI, owner);
}
