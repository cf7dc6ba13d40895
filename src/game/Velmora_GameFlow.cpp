// The game-flow machine: six states, each with its callbacks and its transitions in
// priority order. Every minimum time is 0 and so is every delay but one (a lost level's), so a
// transition fires in the first step in which its condition holds after the entering step.
#include <vector>

#include "game/Velmora_MyGame.h"

namespace {

using FlowCallback = Orvane::StateBase<MyGame>::Callback;
using FlowCondition = Orvane::StateBase<MyGame>::Condition;

struct FlowTransitionRow {
    int32_t target;
    FlowCondition condition;
    float delay = 0.0f; // seconds the condition must hold
};

struct FlowStateRow {
    const char* name;
    FlowCallback onEnter;
    FlowCallback onExit;
    FlowCallback onUpdate;
    std::vector<FlowTransitionRow> transitions;
};

const char* const kGameFlowSource = "Velmora_MyGame_gameSM_StateMachine";

std::vector<FlowStateRow> FlowTable()
{
    return {
        {"CREDIT", &MyGame::OnEnterCredit, nullptr, nullptr, {{MyGame::kMenu, &MyGame::IsGoBack}}},
        {"OPTION", &MyGame::OnEnterOption, nullptr, nullptr, {{MyGame::kMenu, &MyGame::IsGoBack}}},
        {"MENU",
         &MyGame::OnEnterMenu,
         nullptr,
         nullptr,
         {{MyGame::kOption, &MyGame::IsGoToOptions},
          {MyGame::kCredit, &MyGame::IsGoToCredits},
          {MyGame::kLevelSelect, &MyGame::IsGoToLevelSelect}}},
        {"LEVEL",
         &MyGame::OnEnterLevel,
         nullptr,
         nullptr,
         {{MyGame::kMenu, &MyGame::IsGoBack}, {MyGame::kInGame, &MyGame::IsInGame}}},
        // A lost level leaves only after its game-over banner has been up for a while.
        {"GAME",
         &MyGame::OnEnterGame,
         &MyGame::OnExitGame,
         nullptr,
         {{MyGame::kLevelSelect, &MyGame::IsExitChosen},
          {MyGame::kLevelSelect, &MyGame::IsGameLost, MyGame::kGameOverHold}}},
        {"SPLASH", nullptr, nullptr, &MyGame::UpdateSplash, {{MyGame::kMenu, &MyGame::IsSplashDone}}},
    };
}

} // namespace

Core::RefPtr<Orvane::StateMachine<MyGame>> BuildGameSM(MyGame* owner, int32_t initialState)
{
    std::vector<Core::RefPtr<Orvane::StateBase<MyGame>>> states;
    for (const FlowStateRow& row : FlowTable()) {
        Core::RefPtr<Orvane::State<MyGame>> state(new (kGameFlowSource, __LINE__) Orvane::State<MyGame>(0.0f));
        state->SetName(Core::String(row.name));
        state->SetOnEnter(row.onEnter);
        state->SetOnExit(row.onExit);
        state->SetOnUpdate(row.onUpdate);
        for (const FlowTransitionRow& t : row.transitions)
            state->AddTransition(t.target, t.condition, t.delay);
        states.push_back(state);
    }
    if (!Orvane::IsValidStateIndex(initialState, states.size()))
        initialState = MyGame::kSplash;
    return Core::RefPtr<Orvane::StateMachine<MyGame>>(
        new (kGameFlowSource, __LINE__) Orvane::StateMachine<MyGame>(states, initialState, 0.0f, owner));
}
