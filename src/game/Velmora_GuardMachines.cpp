// The guard's two machines, each a table of states (in index order) with their callbacks and
// their transitions in priority order. Every minimum time and delay is 0: a transition fires
// in the first step in which its condition holds after the entering step.
#include <vector>

#include "game/Velmora_DestroyableGuard.h"

namespace {

using Guard = DestroyableGuard;
using Callback = Orvane::StateBase<Guard>::Callback;
using Condition = Orvane::StateBase<Guard>::Condition;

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

Core::RefPtr<Orvane::StateMachine<Guard>> Build(const char* sourceName, const char* machineName,
                                                const std::vector<StateRow>& rows, int32_t initial, Guard* owner)
{
    std::vector<Core::RefPtr<Orvane::StateBase<Guard>>> states;
    for (const StateRow& row : rows) {
        Core::RefPtr<Orvane::State<Guard>> state(new (sourceName, __LINE__) Orvane::State<Guard>(0.0f));
        state->SetName(Core::String(row.name));
        state->SetOnEnter(row.onEnter);
        state->SetOnUpdate(row.onUpdate);
        state->SetOnExit(row.onExit);
        for (const TransitionRow& t : row.transitions)
            state->AddTransition(t.target, t.condition, 0.0f);
        states.push_back(state);
    }
    Core::RefPtr<Orvane::StateMachine<Guard>> machine(new (sourceName, __LINE__)
                                                          Orvane::StateMachine<Guard>(states, initial, 0.0f, owner));
    machine->SetName(Core::String(machineName));
    return machine;
}

// humanSM: 0 Command (never entered), 1 Alert, 2 Suspicious, 3 Calm, 4 Tramatize.
enum HumanState : int32_t { kCommand = 0, kAlert = 1, kSuspicious = 2, kCalm = 3, kTramatize = 4 };
// stateSM: 0 UndeadAI (never entered), 1 HumanAI, 2 Dead.
enum LifeState : int32_t { kUndeadAI = 0, kHumanAI = 1, kDead = 2 };

} // namespace

Core::RefPtr<Orvane::StateMachine<DestroyableGuard>> BuildGuardHumanSM(DestroyableGuard* owner)
{
    const std::vector<StateRow> rows = {
        {"Command", nullptr, nullptr, nullptr, {}},
        {"Alert", &Guard::OnAlertEnter, &Guard::OnAlertUpdate, &Guard::OnMoodExit,
         {{kSuspicious, &Guard::IsSuspicious}, {kTramatize, &Guard::IsHurt}}},
        {"Suspicious", &Guard::OnSuspiciousEnter, &Guard::OnSuspiciousUpdate, &Guard::OnSuspiciousExit,
         {{kTramatize, &Guard::IsHurt}, {kCalm, &Guard::IsCalm}, {kAlert, &Guard::IsAlert}}},
        {"Calm", &Guard::OnCalmEnter, &Guard::OnCalmUpdate, &Guard::OnCalmExit,
         {{kTramatize, &Guard::IsHurt}, {kSuspicious, &Guard::IsSuspicious}}},
        {"Tramatize", &Guard::OnTramatizeEnter, &Guard::OnTramatizeUpdate, &Guard::OnMoodExit,
         {{kAlert, &Guard::IsAlert}}},
    };
    return Build("Velmora_DestroyableGuard_humanSM_StateMachine", "humanSM", rows, kCalm, owner);
}

Core::RefPtr<Orvane::StateMachine<DestroyableGuard>> BuildGuardStateSM(DestroyableGuard* owner)
{
    const std::vector<StateRow> rows = {
        {"UndeadAI", nullptr, nullptr, nullptr, {{kDead, &Guard::IsDead}}},
        {"HumanAI", nullptr, &Guard::OnHumanAIUpdate, nullptr, {{kDead, &Guard::IsDead}}},
        {"Dead", &Guard::OnDeadEnter, &Guard::OnDeadUpdate, nullptr, {}},
    };
    return Build("Velmora_DestroyableGuard_stateSM_StateMachine", "stateSM", rows, kHumanAI, owner);
}
