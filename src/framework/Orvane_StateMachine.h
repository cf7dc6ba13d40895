// Orvane::StateBase, Orvane::State and Orvane::StateMachine: the state-machine template
// over an owner class T. A state calls member functions of its owner (enter, update,
// exit, and one condition per transition); a machine is itself a state, so it can sit in
// another machine's list.
//
//   Core::RefPtr<Orvane::State<Guard>> patrol(new ("Game_Guard", __LINE__) Orvane::State<Guard>(0.0f));
//   patrol->SetOnUpdate(&Guard::Patrol);
//   patrol->AddTransition(1, &Guard::SeesSwarm, 0.0f);
//   ...
//   std::vector<Core::RefPtr<Orvane::StateBase<Guard>>> states = {patrol, chase};
//   Core::RefPtr<Orvane::StateMachine<Guard>> sm(new (...) Orvane::StateMachine<Guard>(states, 0, 0.0f, guard));
//   sm->Run(dt);   // once per frame
//
// Saved form (raw little-endian through Core::File): a state writes, per transition in
// list order, target (int32), delay and timer (float); then its name (string form) and
// its minimum time (float). A machine writes each of its states, then time in state
// (float), current, requested and initial index (int32) and the entering flag (1 byte).
// Loading reads into a machine made by the same builder. A saved game is outside input:
// a load whose indices or targets do not fit the machine fails the stream
// (Core::File::Failed) and leaves the machine as it was.
#ifndef VELMORA_ORVANE_STATEMACHINE_H
#define VELMORA_ORVANE_STATEMACHINE_H

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Orvane {

// Where the template allocates its copies (bookkeeping for the tracked allocator).
extern const char* const kStateMachineSourceName;

// True when index names one of count states.
bool IsValidStateIndex(std::int32_t index, std::size_t count);

template <class T> class StateBase : public Core::Object {
public:
    using Callback = void (T::*)(float);
    using Condition = bool (T::*)(float);

    struct Transition {
        std::int32_t target;
        Condition condition;
        float delay; // seconds the condition must hold without a break
        float timer; // seconds it has held so far
    };

    explicit StateBase(float minimumTime) : m_onEnter(nullptr), m_onExit(nullptr), m_minimumTime(minimumTime) { }
    StateBase(const StateBase&) = default;
    StateBase& operator=(const StateBase&) = delete;
    ~StateBase() override = default;

    void SaveToFile(Core::File& file) override
    {
        for (const Transition& t : m_transitions) {
            file.WriteInt32(t.target);
            file.WriteFloat(t.delay);
            file.WriteFloat(t.timer);
        }
        Core::WriteString(file, m_name);
        file.WriteFloat(m_minimumTime);
    }

    // Reads into the transitions the builder made (their count is not stored).
    void LoadFromFile(Core::File& file) override
    {
        for (Transition& t : m_transitions) {
            t.target = file.ReadInt32();
            t.delay = file.ReadFloat();
            t.timer = file.ReadFloat();
        }
        Core::ReadString(file, m_name);
        m_minimumTime = file.ReadFloat();
    }

    virtual void SetOnEnter(Callback callback) { m_onEnter = callback; }
    virtual void SetOnExit(Callback callback) { m_onExit = callback; }
    // A new copy; the caller takes its first reference.
    virtual StateBase* Duplicate() const = 0;
    virtual void ResetTransitionTimers(T* owner, float dt)
    {
        for (Transition& t : m_transitions)
            t.timer = 0.0f;
    }
    virtual void Update(T* owner, float dt) = 0;
    virtual void Enter(T* owner, float dt)
    {
        if (m_onEnter)
            (owner->*m_onEnter)(dt);
    }
    virtual void Exit(T* owner, float dt)
    {
        if (m_onExit)
            (owner->*m_onExit)(dt);
    }
    // The target of the first due transition in list order, or -1. A firing transition
    // resets every timer of this state (a nested machine restarts).
    virtual std::int32_t CheckTransitions(T* owner, float dt)
    {
        for (std::size_t i = 0; i < m_transitions.size(); ++i) {
            Transition& t = m_transitions[i];
            if (!(owner->*t.condition)(dt)) {
                t.timer = 0.0f;
                continue;
            }
            t.timer += dt;
            if (t.delay <= t.timer) {
                const std::int32_t target = t.target;
                t.timer = 0.0f;
                ResetTransitionTimers(owner, dt);
                return target;
            }
        }
        return -1;
    }

    // Appended in priority order, timer 0.
    void AddTransition(std::int32_t target, Condition condition, float delay)
    {
        m_transitions.push_back(Transition {target, condition, delay, 0.0f});
    }

    const Core::String& GetName() const { return m_name; }
    void SetName(const Core::String& name) { m_name = name; }
    float GetMinimumTime() const { return m_minimumTime; }
    const std::vector<Transition>& GetTransitions() const { return m_transitions; }

protected:
    std::vector<Transition> m_transitions;
    Core::String m_name;
    Callback m_onEnter;
    Callback m_onExit;
    float m_minimumTime;
};

template <class T> class State : public StateBase<T> {
public:
    using typename StateBase<T>::Callback;

    explicit State(float minimumTime) : StateBase<T>(minimumTime), m_onUpdate(nullptr) { }
    State(const State&) = default;

    StateBase<T>* Duplicate() const override { return new (kStateMachineSourceName, __LINE__) State(*this); }
    void Update(T* owner, float dt) override
    {
        if (m_onUpdate)
            (owner->*m_onUpdate)(dt);
    }
    virtual void SetOnUpdate(Callback callback) { m_onUpdate = callback; }

private:
    Callback m_onUpdate;
};

template <class T> class StateMachine : public StateBase<T> {
public:
    using StateRef = Core::RefPtr<StateBase<T>>;

    // Takes a reference to every state of the list.
    StateMachine(const std::vector<StateRef>& states, std::int32_t initialIndex, float minimumTime, T* owner)
        : StateBase<T>(minimumTime), m_states(states), m_owner(owner), m_timeInState(0.0f),
          m_currentIndex(initialIndex), m_requestedIndex(-1), m_initialIndex(initialIndex), m_entering(true)
    {
    }

    void SaveToFile(Core::File& file) override
    {
        for (const StateRef& state : m_states)
            state->SaveToFile(file);
        file.WriteFloat(m_timeInState);
        file.WriteInt32(m_currentIndex);
        file.WriteInt32(m_requestedIndex);
        file.WriteInt32(m_initialIndex);
        file.WriteBool(m_entering);
    }

    // Loads into a copy and keeps it only when the stream held a whole, consistent
    // machine; otherwise the stream is marked failed and this machine is unchanged.
    void LoadFromFile(Core::File& file) override
    {
        if (file.Failed())
            return;
        Core::RefPtr<StateMachine> scratch(new (kStateMachineSourceName, __LINE__) StateMachine(*this, DeepCopy {}));
        for (const StateRef& state : scratch->m_states)
            state->LoadFromFile(file);
        scratch->m_timeInState = file.ReadFloat();
        scratch->m_currentIndex = file.ReadInt32();
        scratch->m_requestedIndex = file.ReadInt32();
        scratch->m_initialIndex = file.ReadInt32();
        scratch->m_entering = file.ReadBool();
        if (file.Failed() || !scratch->FitsItsStates()) {
            file.MarkFailed();
            return;
        }
        m_states.swap(scratch->m_states);
        m_timeInState = scratch->m_timeInState;
        m_currentIndex = scratch->m_currentIndex;
        m_requestedIndex = scratch->m_requestedIndex;
        m_initialIndex = scratch->m_initialIndex;
        m_entering = scratch->m_entering;
    }

    // Own state part, a Duplicate of every state, and the same indices, flag and owner.
    StateBase<T>* Duplicate() const override
    {
        return new (kStateMachineSourceName, __LINE__) StateMachine(*this, DeepCopy {});
    }

    // A restart: back to the initial state, to be entered on the next step. The machine's
    // own transition timers are left alone.
    void ResetTransitionTimers(T* owner, float dt) override
    {
        m_timeInState = 0.0f;
        m_currentIndex = m_initialIndex;
        m_entering = true;
        m_requestedIndex = -1;
        for (const StateRef& state : m_states)
            state->ResetTransitionTimers(owner, dt);
    }

    // One step. The transition test comes before the update of the same step, so a flag
    // an update callback sets is acted on in the next step.
    void Update(T* owner, float dt) override
    {
        if (m_entering) {
            m_timeInState = 0.0f;
            m_entering = false;
            Current()->Enter(owner, dt);
            Current()->Update(owner, dt);
            return;
        }
        if (m_requestedIndex != -1) {
            m_timeInState = 0.0f;
            Current()->Exit(owner, dt);
            m_currentIndex = m_requestedIndex;
            Current()->Enter(owner, dt);
            Current()->Update(owner, dt);
            m_requestedIndex = -1;
            return;
        }
        m_timeInState += dt;
        if (Current()->GetMinimumTime() <= m_timeInState) {
            const std::int32_t next = Current()->CheckTransitions(owner, dt);
            if (next != -1) {
                m_timeInState = 0.0f;
                Current()->Exit(owner, dt);
                m_currentIndex = next;
                Current()->Enter(owner, dt);
            }
        }
        Current()->Update(owner, dt);
    }

    // Leaving a nested machine restarts it; its exit callback does not run.
    void Exit(T* owner, float dt) override { ResetTransitionTimers(owner, dt); }

    void Run(float dt)
    {
        if (m_owner)
            Update(m_owner, dt);
    }
    void Restart(float dt)
    {
        if (m_owner)
            ResetTransitionTimers(m_owner, dt);
    }

    // Sets the owner here and in every nested machine of the list (a duplicated machine
    // still points at the old owner).
    void SetOwner(T* owner)
    {
        m_owner = owner;
        for (const StateRef& state : m_states)
            if (StateMachine* nested = dynamic_cast<StateMachine*>(state.Get()))
                nested->SetOwner(owner);
    }

    T* GetOwner() const { return m_owner; }
    float GetTimeInState() const { return m_timeInState; }
    std::int32_t GetCurrentIndex() const { return m_currentIndex; }
    std::int32_t GetRequestedIndex() const { return m_requestedIndex; }
    std::int32_t GetInitialIndex() const { return m_initialIndex; }
    bool IsEntering() const { return m_entering; }
    const std::vector<StateRef>& GetStates() const { return m_states; }
    StateBase<T>* GetCurrentState() const { return Current(); }

private:
    struct DeepCopy { };

    StateMachine(const StateMachine& other, DeepCopy)
        : StateBase<T>(other), m_owner(other.m_owner), m_timeInState(other.m_timeInState),
          m_currentIndex(other.m_currentIndex), m_requestedIndex(other.m_requestedIndex),
          m_initialIndex(other.m_initialIndex), m_entering(other.m_entering)
    {
        m_states.reserve(other.m_states.size());
        for (const StateRef& state : other.m_states)
            m_states.push_back(StateRef(state->Duplicate()));
    }

    StateBase<T>* Current() const { return m_states[static_cast<std::size_t>(m_currentIndex)].Get(); }

    // Every index this machine will follow names one of its states.
    bool FitsItsStates() const
    {
        const std::size_t count = m_states.size();
        if (!IsValidStateIndex(m_currentIndex, count) || !IsValidStateIndex(m_initialIndex, count))
            return false;
        if (m_requestedIndex != -1 && !IsValidStateIndex(m_requestedIndex, count))
            return false;
        for (const StateRef& state : m_states)
            for (const typename StateBase<T>::Transition& t : state->GetTransitions())
                if (!IsValidStateIndex(t.target, count))
                    return false;
        return true;
    }

    std::vector<StateRef> m_states;
    T* m_owner;
    float m_timeInState;
    std::int32_t m_currentIndex;
    std::int32_t m_requestedIndex;
    std::int32_t m_initialIndex;
    bool m_entering;
};

} // namespace Orvane

#endif
