#include "core/Core_File.h"
#include "framework/Orvane_StateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An owner whose callbacks write what ran into a log and whose conditions read flags.
class Owner {
public:
    std::vector<std::string> log;
    bool flag[4] = {false, false, false, false};
    int asked[4] = {0, 0, 0, 0};
    float lastDt = -1.0f;

    void EnterA(float dt) { Note("enter A", dt); }
    void UpdateA(float dt) { Note("update A", dt); }
    void ExitA(float dt) { Note("exit A", dt); }
    void EnterB(float dt) { Note("enter B", dt); }
    void UpdateB(float dt) { Note("update B", dt); }
    void ExitB(float dt) { Note("exit B", dt); }
    void EnterC(float dt) { Note("enter C", dt); }
    void UpdateC(float dt) { Note("update C", dt); }

    bool Flag0(float) { ++asked[0]; return flag[0]; }
    bool Flag1(float) { ++asked[1]; return flag[1]; }
    bool Flag2(float) { ++asked[2]; return flag[2]; }

    std::string TakeLog()
    {
        std::string all;
        for (const std::string& entry : log)
            all += (all.empty() ? "" : ", ") + entry;
        log.clear();
        return all;
    }

private:
    void Note(const char* what, float dt)
    {
        log.push_back(what);
        lastDt = dt;
    }
};

using Machine = Orvane::StateMachine<Owner>;
using StateA = Orvane::State<Owner>;
using Ref = Core::RefPtr<Orvane::StateBase<Owner>>;

struct TransitionRow {
    int from;
    int target;
    bool (Owner::*condition)(float);
    float delay;
};

// States A, B, C with all their callbacks (C has no exit), and the transitions given,
// built the way the game's generated builders build machines.
Core::RefPtr<Machine> Build(Owner* owner, const std::vector<TransitionRow>& transitions, float minimumTimeA = 0.0f)
{
    Core::RefPtr<StateA> a(new ("test", __LINE__) StateA(minimumTimeA));
    Core::RefPtr<StateA> b(new ("test", __LINE__) StateA(0.0f));
    Core::RefPtr<StateA> c(new ("test", __LINE__) StateA(0.0f));
    a->SetName("A");
    b->SetName("B");
    c->SetName("C");
    a->SetOnEnter(&Owner::EnterA);
    a->SetOnUpdate(&Owner::UpdateA);
    a->SetOnExit(&Owner::ExitA);
    b->SetOnEnter(&Owner::EnterB);
    b->SetOnUpdate(&Owner::UpdateB);
    b->SetOnExit(&Owner::ExitB);
    c->SetOnEnter(&Owner::EnterC);
    c->SetOnUpdate(&Owner::UpdateC);
    StateA* states[3] = {a.Get(), b.Get(), c.Get()};
    for (const TransitionRow& t : transitions)
        states[t.from]->AddTransition(t.target, t.condition, t.delay);
    std::vector<Ref> list = {Ref(a.Get()), Ref(b.Get()), Ref(c.Get())};
    return Core::RefPtr<Machine>(new ("test", __LINE__) Machine(list, 0, 0.0f, owner));
}

TEST(StateMachine, FirstStepEntersAndUpdatesWithoutTestingTransitions)
{
    Owner owner;
    owner.flag[0] = true;
    Core::RefPtr<Machine> sm = Build(&owner, {{0, 1, &Owner::Flag0, 0.0f}});
    sm->Run(0.016f);
    EXPECT_EQ(owner.TakeLog(), "enter A, update A");
    EXPECT_EQ(owner.asked[0], 0);
    EXPECT_EQ(sm->GetCurrentIndex(), 0);

    // The switch comes on the second step: exit old, enter new, update new, one dt.
    sm->Run(0.02f);
    EXPECT_EQ(owner.TakeLog(), "exit A, enter B, update B");
    EXPECT_EQ(owner.lastDt, 0.02f);
    EXPECT_EQ(sm->GetCurrentIndex(), 1);
    EXPECT_EQ(sm->GetTimeInState(), 0.0f);

    sm->Run(0.02f);
    EXPECT_EQ(owner.TakeLog(), "update B");
    EXPECT_EQ(sm->GetTimeInState(), 0.02f);
}

TEST(StateMachine, EarlierTransitionWinsAndEveryTimerOfTheStateResets)
{
    Owner owner;
    owner.flag[0] = owner.flag[1] = owner.flag[2] = true;
    // From A: to C after 0.5 s, to B at once, to C after 10 s (never reached).
    Core::RefPtr<Machine> sm =
        Build(&owner, {{0, 2, &Owner::Flag0, 0.5f}, {0, 1, &Owner::Flag1, 0.0f}, {0, 2, &Owner::Flag2, 10.0f}});
    owner.flag[1] = false;
    sm->Run(0.25f);  // entering step
    sm->Run(0.25f);  // timers 0.25, 0, 0.25
    const auto& transitions = sm->GetCurrentState()->GetTransitions();
    EXPECT_EQ(transitions[0].timer, 0.25f);
    EXPECT_EQ(transitions[1].timer, 0.0f);
    EXPECT_EQ(transitions[2].timer, 0.25f);

    // Now the second and first are both due: the first in the list fires, the third is
    // not even asked, and every timer of A is cleared.
    owner.flag[1] = true;
    owner.TakeLog();
    const int askedThird = owner.asked[2];
    sm->Run(0.25f);
    EXPECT_EQ(sm->GetCurrentIndex(), 2);
    EXPECT_EQ(owner.asked[2], askedThird);
    const auto& cleared = sm->GetStates()[0]->GetTransitions();
    for (const auto& t : cleared)
        EXPECT_EQ(t.timer, 0.0f);
    EXPECT_EQ(owner.TakeLog(), "exit A, enter C, update C");
}

TEST(StateMachine, ADelayBrokenByOneFalseCheckStartsOver)
{
    Owner owner;
    Core::RefPtr<Machine> sm = Build(&owner, {{0, 1, &Owner::Flag0, 2.0f}});
    sm->Run(0.5f);  // entering
    // One row per step: condition, expected state after the step.
    struct Step { bool condition; int state; } steps[] = {
        {true, 0}, {true, 0}, {true, 0},   // held 1.5 s
        {false, 0},                        // broken: timer back to 0
        {true, 0}, {true, 0}, {true, 0},   // 1.5 s again
        {true, 1},                         // the full 2.0 s
    };
    int row = 0;
    for (const Step& s : steps) {
        owner.flag[0] = s.condition;
        sm->Run(0.5f);
        EXPECT_EQ(sm->GetCurrentIndex(), s.state) << "step " << row;
        ++row;
    }
}

TEST(StateMachine, MinimumTimeHoldsBackTheTransitionTest)
{
    Owner owner;
    owner.flag[0] = true;
    Core::RefPtr<Machine> sm = Build(&owner, {{0, 1, &Owner::Flag0, 0.0f}}, 1.0f);
    sm->Run(0.4f);  // entering: time in state 0
    sm->Run(0.4f);  // 0.4
    sm->Run(0.4f);  // 0.8
    EXPECT_EQ(owner.asked[0], 0);
    EXPECT_EQ(sm->GetCurrentIndex(), 0);
    sm->Run(0.4f);  // 1.2 >= 1.0
    EXPECT_EQ(owner.asked[0], 1);
    EXPECT_EQ(sm->GetCurrentIndex(), 1);
}

TEST(StateMachine, RestartReentersTheInitialStateAndRunNeedsAnOwner)
{
    Owner owner;
    owner.flag[0] = true;
    Core::RefPtr<Machine> sm = Build(&owner, {{0, 1, &Owner::Flag0, 0.0f}, {1, 2, &Owner::Flag1, 3.0f}});
    sm->Run(0.1f);
    sm->Run(0.1f);
    owner.flag[1] = true;
    sm->Run(0.1f);
    EXPECT_EQ(sm->GetCurrentIndex(), 1);
    EXPECT_GT(sm->GetStates()[1]->GetTransitions()[0].timer, 0.0f);
    owner.TakeLog();

    sm->Restart(0.1f);
    EXPECT_EQ(sm->GetCurrentIndex(), 0);
    EXPECT_TRUE(sm->IsEntering());
    EXPECT_EQ(sm->GetStates()[1]->GetTransitions()[0].timer, 0.0f);
    EXPECT_EQ(owner.TakeLog(), "");  // a restart runs no callback itself
    sm->Run(0.1f);
    EXPECT_EQ(owner.TakeLog(), "enter A, update A");

    std::vector<Ref> list(sm->GetStates().begin(), sm->GetStates().end());
    Core::RefPtr<Machine> orphan(new ("test", __LINE__) Machine(list, 0, 0.0f, nullptr));
    orphan->Run(0.1f);
    orphan->Restart(0.1f);
    EXPECT_TRUE(orphan->IsEntering());
    EXPECT_EQ(owner.TakeLog(), "");
}

TEST(StateMachine, NestedMachineRestartsWhenItsParentLeavesIt)
{
    Owner owner;
    owner.flag[0] = true;
    Core::RefPtr<Machine> child = Build(&owner, {{0, 1, &Owner::Flag0, 0.0f}});
    child->SetOnEnter(&Owner::EnterC);
    Core::RefPtr<StateA> other(new ("test", __LINE__) StateA(0.0f));
    other->SetOnUpdate(&Owner::UpdateB);
    child->AddTransition(1, &Owner::Flag1, 0.0f);  // leave the child for `other`
    std::vector<Ref> list = {Ref(child.Get()), Ref(other.Get())};
    Core::RefPtr<Machine> parent(new ("test", __LINE__) Machine(list, 0, 0.0f, &owner));

    parent->Run(0.1f);  // parent enters the child (its enter callback), child's first step
    EXPECT_EQ(owner.TakeLog(), "enter C, enter A, update A");
    parent->Run(0.1f);  // child moves A -> B inside
    EXPECT_EQ(owner.TakeLog(), "exit A, enter B, update B");
    EXPECT_EQ(child->GetCurrentIndex(), 1);
    owner.flag[1] = true;
    parent->Run(0.1f);  // the child's own transition fires in the parent: it restarts
    EXPECT_EQ(parent->GetCurrentIndex(), 1);
    EXPECT_EQ(child->GetCurrentIndex(), 0);
    EXPECT_TRUE(child->IsEntering());
    EXPECT_EQ(owner.TakeLog(), "update B");  // no exit callback of the child, then other's update

    // Duplicates copy everything, the owner included; SetOwner reaches nested machines.
    Owner second;
    Core::RefPtr<Orvane::StateBase<Owner>> copyBase(parent->Duplicate());
    Machine* copy = static_cast<Machine*>(copyBase.Get());
    EXPECT_EQ(copy->GetOwner(), &owner);
    EXPECT_EQ(copy->GetCurrentIndex(), 1);
    copy->SetOwner(&second);
    EXPECT_EQ(static_cast<Machine*>(copy->GetStates()[0].Get())->GetOwner(), &second);
    EXPECT_NE(copy->GetStates()[0].Get(), child.Get());
    EXPECT_EQ(child->GetOwner(), &owner);
}

std::vector<std::uint8_t> Saved(Machine& sm)
{
    Core::MemoryFile out;
    sm.SaveToFile(out);
    return std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

TEST(StateMachine, SaveThenLoadRestoresStateTimeAndTimers)
{
    Owner owner;
    owner.flag[0] = true;
    Core::RefPtr<Machine> sm = Build(&owner, {{0, 1, &Owner::Flag0, 0.0f}, {1, 2, &Owner::Flag1, 5.0f}});
    sm->Run(0.25f);
    sm->Run(0.25f);   // now in B
    owner.flag[1] = true;
    sm->Run(0.5f);    // B's timer 0.5, time in state 0.5
    sm->Run(0.25f);   // 0.75
    const std::vector<std::uint8_t> bytes = Saved(*sm);

    // State A: one transition (12 bytes), name (4 + 1), minimum time (4) = 21;
    // B: 21; C: no transitions, 9; machine tail: 4 + 4 + 4 + 4 + 1.
    EXPECT_EQ(bytes.size(), 21u + 21u + 9u + 17u);

    Owner fresh;
    Core::RefPtr<Machine> loaded = Build(&fresh, {{0, 1, &Owner::Flag0, 0.0f}, {1, 2, &Owner::Flag1, 5.0f}});
    Core::MemoryFile in(bytes.data(), bytes.size());
    loaded->LoadFromFile(in);
    ASSERT_FALSE(in.Failed());
    EXPECT_EQ(loaded->GetCurrentIndex(), 1);
    EXPECT_EQ(loaded->GetTimeInState(), 0.75f);
    EXPECT_FALSE(loaded->IsEntering());
    EXPECT_EQ(loaded->GetStates()[1]->GetTransitions()[0].timer, 0.75f);
    EXPECT_EQ(loaded->GetStates()[1]->GetName(), "B");
    EXPECT_EQ(Saved(*loaded), bytes);

    // The loaded machine goes on where the saved one was: 4.25 s more in B.
    fresh.flag[1] = true;
    for (int i = 0; i < 17; ++i)
        loaded->Run(0.25f);
    EXPECT_EQ(loaded->GetCurrentIndex(), 2);
}

TEST(StateMachine, RequestedIndexFromASavedGameSwitchesOnTheNextStep)
{
    Owner owner;
    Core::RefPtr<Machine> sm = Build(&owner, {});
    sm->Run(0.1f);
    std::vector<std::uint8_t> bytes = Saved(*sm);
    // The machine tail: time (4), current (4), requested (4), initial (4), entering (1).
    const std::size_t requested = bytes.size() - 9;
    bytes[requested] = 2;
    bytes[requested + 1] = bytes[requested + 2] = bytes[requested + 3] = 0;
    Core::MemoryFile in(bytes.data(), bytes.size());
    sm->LoadFromFile(in);
    ASSERT_FALSE(in.Failed());
    EXPECT_EQ(sm->GetRequestedIndex(), 2);
    owner.TakeLog();
    sm->Run(0.1f);
    EXPECT_EQ(owner.TakeLog(), "exit A, enter C, update C");
    EXPECT_EQ(sm->GetRequestedIndex(), -1);
}

void PutInt(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

TEST(StateMachine, HostileLoadsFailCleanlyAndChangeNothing)
{
    Owner owner;
    owner.flag[0] = true;
    Core::RefPtr<Machine> sm = Build(&owner, {{0, 1, &Owner::Flag0, 0.0f}});
    sm->Run(0.25f);
    sm->Run(0.25f);  // in B
    const std::vector<std::uint8_t> good = Saved(*sm);
    const std::size_t tail = good.size() - 17;  // time, current, requested, initial, entering

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    auto with = [&](std::size_t at, std::int32_t value) {
        std::vector<std::uint8_t> b = good;
        PutInt(b, at, value);
        return b;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"truncated in the tail", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"truncated in a state", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
        {"current index past the end", with(tail + 4, 3)},
        {"current index negative", with(tail + 4, -1)},
        {"requested index past the end", with(tail + 8, 7)},
        {"requested index below -1", with(tail + 8, -2)},
        {"initial index past the end", with(tail + 12, 3)},
        {"transition target past the end", with(0, 3)},
        {"transition target negative", with(0, -5)},
        {"name longer than the stream", with(12, 0x7fffffff)},
        {"negative name length", with(12, -4)},
    };
    for (const Case& c : cases) {
        Core::MemoryFile in(c.bytes.data(), c.bytes.size());
        sm->LoadFromFile(in);
        EXPECT_TRUE(in.Failed()) << c.name;
        EXPECT_EQ(Saved(*sm), good) << c.name;
    }
    // Still a working machine.
    owner.TakeLog();
    sm->Run(0.25f);
    EXPECT_EQ(owner.TakeLog(), "update B");
}

} // namespace
