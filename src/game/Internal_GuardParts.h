#pragma once
// The pieces a guard and an enemy build themselves from in the same way: their machines from a
// table of states, copies of their level's masters as attachments, and their machines
// duplicated for a copy of the character. Templates on the character's class, so each keeps
// its own machine type and its own tables.
#include <vector>

#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_StateMachine.h"
#include "game/Velmora_ObjectLookup.h"
#include "math/Math_Vector2D.h"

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
    Core::RefPtr<Orvane::StateMachine<Owner>> machine(new (sourceName, __LINE__)
                                                          Orvane::StateMachine<Owner>(states, initial, 0.0f, owner));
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

// The field of view ("MasterFov" as "objectFov", on the character, turned its way) and the
// sign ("MasterSign" as "_Sign", hidden, stopped at its first frame) a character copies at
// its start; either may be missing.
inline void StartSightMarks(Core::RefPtr<Orvane::Sprite>& fieldOfView, Core::RefPtr<Orvane::Sprite>& sign,
                            Orvane::Layer* layer, const Math::Vector2D& position, const Math::Vector2D& direction)
{
    fieldOfView = CopyMaster<Orvane::Sprite>("MasterFov", "objectFov");
    if (fieldOfView) {
        fieldOfView->SetPosition(position);
        fieldOfView->SetDirection(direction);
    }
    Attach(fieldOfView, layer);

    sign = CopyMaster<Orvane::Sprite>("MasterSign", "_Sign");
    if (sign) {
        sign->SetVisible(false);
        sign->SetPosition(position);
        sign->Stop();
        sign->SetCurrentFrameIndex(0, false);
    }
    Attach(sign, layer);
}

// The spark ("MasterSpark" as "_Spark"), hidden at the unturned muzzle offset; may be missing.
inline void StartSpark(Core::RefPtr<Orvane::Sprite>& spark, const Math::Vector2D& offset, Orvane::Layer* layer,
                       const Math::Vector2D& position)
{
    spark = CopyMaster<Orvane::Sprite>("MasterSpark", "_Spark");
    if (spark) {
        spark->SetVisible(false);
        spark->SetPosition(position.x + offset.x, position.y + offset.y);
    }
    Attach(spark, layer);
}

// After each update: the field of view follows the character and its facing, the sign shows
// while it is alive and not calm, and the spark goes out unless it is alert.
inline void FollowMarks(Orvane::Sprite* fieldOfView, Orvane::Sprite* sign, Orvane::Sprite* spark,
                        const Math::Vector2D& position, const Math::Vector2D& facing, bool signShown, bool alert)
{
    if (fieldOfView != nullptr) {
        fieldOfView->SetPosition(position);
        fieldOfView->SetDirection(facing);
    }
    if (sign != nullptr)
        sign->SetVisible(signShown);
    if (!alert && spark != nullptr)
        spark->SetVisible(false);
}

} // namespace GuardParts
