#pragma once
// The pieces a guard and an enemy build themselves from in the same way: their machines from a
// table of states, copies of their level's masters as attachments, and their machines
// duplicated for a copy of the character. Templates on the character's class, so each keeps
// its own machine type and its own tables.
#include <vector>

#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_StateMachine.h"
#include "game/Velmora_ObjectLookup.h"

namespace GuardParts {

template <class Owner> struct TransitionRow {
    int32_t target;
    typename Orvane::StateBase<Owner>::Condition condition;
};

template <class Owner> struct StateRow {
    const char* name;
    typename Orvane::StateBase<Owner>::Callback onEnter;
    typename Orvane::StateBase<Owner>::Callback onUpdate;
    typename Orvane::StateBase<Owner>::Callback onExit;
    std::vector<TransitionRow<Owner>> transitions;
};

// A machine of the rows' states (in index order), their transitions in priority order.
// Every minimum time and delay is 0: a transition fires in the first step in which its
// condition holds after the entering step.
template <class Owner>
Core::RefPtr<Orvane::StateMachine<Owner>> BuildMachine(const char* sourceName, const char* machineName,
                                                       const std::vector<StateRow<Owner>>& rows, int32_t initial,
                                                       Owner* owner)
{
    std::vector<Core::RefPtr<Orvane::StateBase<Owner>>> states;
    for (const StateRow<Owner>& row : rows) {
        Core::RefPtr<Orvane::State<Owner>> state(new (sourceName, __LINE__) Orvane::State<Owner>(0.0f));
        state->SetName(Core::String(row.name));
        state->SetOnEnter(row.onEnter);
        state->SetOnUpdate(row.onUpdate);
        state->SetOnExit(row.onExit);
        for (const TransitionRow<Owner>& t : row.transitions)
            state->AddTransition(t.target, t.condition, 0.0f);
        states.push_back(state);
    }
    Core::RefPtr<Orvane::StateMachine<Owner>> machine(
        new (sourceName, __LINE__) Orvane::StateMachine<Owner>(states, initial, 0.0f, owner));
    machine->SetName(Core::String(machineName));
    return machine;
}

// The source's machine duplicated and bound to the copy; null for a null source.
template <class Owner>
Core::RefPtr<Orvane::StateMachine<Owner>> DuplicateMachine(const Core::RefPtr<Orvane::StateMachine<Owner>>& source,
                                                           Owner* owner)
{
    if (!source)
        return Core::RefPtr<Orvane::StateMachine<Owner>>();
    Core::RefPtr<Orvane::StateMachine<Owner>> copy(static_cast<Orvane::StateMachine<Owner>*>(source->Duplicate()));
    copy->SetOwner(owner);
    return copy;
}

// A copy of the master of that name and class, renamed; null when the level has no such
// master or it cannot be copied.
template <class T> Core::RefPtr<T> CopyMaster(const char* master, const char* name)
{
    T* found = FindObjectByName<T>(Core::String(master));
    if (found == nullptr)
        return Core::RefPtr<T>();
    Core::RefPtr<T> copy(dynamic_cast<T*>(found->Clone()));
    if (copy)
        copy->SetName(Core::String(name));
    return copy;
}

// Adds the attachment to the layer; an attachment the layer refuses is dropped.
template <class T> void Attach(Core::RefPtr<T>& attachment, Orvane::Layer* layer)
{
    if (!attachment)
        return;
    if (layer == nullptr || !layer->AddGameObject(attachment.Get(), false, nullptr))
        attachment = Core::RefPtr<T>();
}

} // namespace GuardParts
