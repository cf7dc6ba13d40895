#include "framework/Orvane_ManagedObjects.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_ParticleEmitter.h"
#include "framework/Orvane_ParticleSystem.h"
#include "script/Lua_Budget.h"
#include "script/Lua_Script.h"

namespace Orvane {

namespace {

// Most copies one Clone makes of managed objects, through every level: a tree of managed
// links is at most what a script built, but particle systems may share an emitter, and a
// copy copies the shared one for each of them.
constexpr uint32_t kMaxManagedCopies = 1u << 16;

// How deep the managed records being written or read nest on this thread, and the copies
// the Clone running on it is making (the copying stack and what it left out).
thread_local uint32_t t_managedRecordDepth = 0;
struct ManagedCopyRun {
    uint32_t depth = 0;
    uint32_t made = 0;
    uint32_t leftOut = 0;
};
thread_local ManagedCopyRun t_managedCopies;

// What a walk of the links answers once it is beyond the limit.
constexpr uint32_t kBeyondDepth = ManagedObjects::kMaxDepth + 1;

// What an add costs the script call that asks for it, beyond the call of the method (the
// walks over mounted objects are charged so too, Orvane_GameObject.cpp), in instructions:
// each walk over the managed links (its set or map made), each step of a walk (an object
// Holds meets, a list Depth or Height meets: its kind looked up, its set or map asked), and a
// refused add (its line made, or counted once the call has written its few). A walk is
// charged as it ends, for the steps it took: the budget spent, the script stops at its next
// instruction, after the one add it was in. LuaChargeWork charges nothing outside a script
// call, so the walks of an add made from the engine's own code cost what they did (a save, a
// load and a copy make none). Set from their times against plain instructions, so that a
// loop of adds refused after walks over thousands of objects or lists is stopped within
// about the time of the same loop refused at once, and that one within the time of other
// loops of engine calls; while a script that builds deep links in one call (hundreds of
// particle systems sharing emitters, each add walking all below it) stays within its budget
// (the costliest in the tests, 400 systems stacked 200 deep, spends about half of it).
constexpr long kWalkCost = 32;
constexpr long kWalkStepCost = 12;
constexpr long kRefusedCost = 32;

void ChargeWalk(std::size_t steps)
{
    LuaChargeWork(kWalkCost + static_cast<long>(steps) * kWalkStepCost);
}

// Where a walk keeps the lists or objects it met: a buffer of its own first, then the heap,
// all let go of at once when the walk ends. A block of the heap for each one met, taken and
// given back under the memory lock, was about half the time of a step.
class WalkMemory {
public:
    WalkMemory() : m_arena(m_buffer.data(), m_buffer.size()) { }
    WalkMemory(const WalkMemory&) = delete;
    WalkMemory& operator=(const WalkMemory&) = delete;
    std::pmr::memory_resource* Get() { return &m_arena; }

private:
    std::array<std::byte, 4096> m_buffer;
    std::pmr::monotonic_buffer_resource m_arena;
};

// The most links a walk from the list takes one way, each list's links given by
// links(list, step) calling step(next list, 1 for a managed link, 0 for a particle system's
// link to its emitter), at most kBeyondDepth. Systems may share an emitter, so each list is
// walked once however many ways lead to it; and an emitter given to a system later may
// close a loop, so a walk that comes back to a list it is still on answers kBeyondDepth.
// Without recursion: a script builds the chains.
template <class Links> uint32_t LongestWalk(const ManagedObjects& from, const Links& links)
{
    // While a list is on the walk it stands here as kOnWalk; once left, with its answer.
    constexpr uint32_t kOnWalk = UINT32_MAX;
    WalkMemory memory;
    std::pmr::unordered_map<const ManagedObjects*, uint32_t> longest(memory.Get());
    // Each list is met (false), then its links are walked, then it is left (true).
    std::pmr::vector<std::pair<const ManagedObjects*, bool>> open({{&from, false}}, memory.Get());
    std::size_t steps = 0;
    const auto answer = [&](uint32_t most) {
        ChargeWalk(steps);
        return most;
    };
    while (!open.empty()) {
        const auto [list, leaving] = open.back();
        open.pop_back();
        if (leaving) {
            uint32_t most = 0;
            links(*list, [&](const ManagedObjects* next, uint32_t count) {
                most = std::max(most, std::min(kBeyondDepth, count + longest[next]));
            });
            // Beyond here is beyond from where the walk started.
            if (most >= kBeyondDepth)
                return answer(kBeyondDepth);
            longest[list] = most;
            continue;
        }
        ++steps;
        const auto [at, first] = longest.emplace(list, kOnWalk);
        if (!first) {
            // The lists still on the walk are the way that led here: met again while on it,
            // the way came round.
            if (at->second == kOnWalk)
                return answer(kBeyondDepth);
            continue;
        }
        open.emplace_back(list, true);
        links(*list, [&](const ManagedObjects* next, uint32_t) { open.emplace_back(next, false); });
    }
    return answer(longest[&from]);
}

std::string DescribeForManaging(const Core::Object& object)
{
    if (const auto* gameObject = dynamic_cast<const GameObject*>(&object))
        return "\"" + std::string(gameObject->GetName().c_str()) + "\"";
    if (const auto* level = dynamic_cast<const Level*>(&object))
        return "the level \"" + std::string(level->GetName().c_str()) + "\"";
    if (dynamic_cast<const Game*>(&object) != nullptr)
        return "the game";
    if (dynamic_cast<const ParticleEmitter*>(&object) != nullptr)
        return "a particle emitter";
    if (const auto* layer = dynamic_cast<const Layer*>(&object))
        return "the layer \"" + std::string(layer->GetName().c_str()) + "\"";
    return std::string("an object of class ") + object.GetClassName();
}

// Why the object's record may not stand inside its owner's (empty when it may): a reader
// must make the object again from its class name and read it on its own, apart from the
// game's structure (not a layer, a level or the game), and no other record may name it (a
// mount does, and the reader would make the object twice). Worded for the one who wrote
// the script that made the link.
std::string InlineRefusal(Core::Object& object)
{
    if (dynamic_cast<Layer*>(&object) != nullptr)
        return "its level saves itself";
    if (dynamic_cast<Level*>(&object) != nullptr || dynamic_cast<Game*>(&object) != nullptr)
        return "is part of the game's own structure";
    if (!Core::ClassRegistry::GetInstance().IsRegistered(object.GetClassName()))
        return "is of a class a saved game cannot make again";
    const auto* gameObject = dynamic_cast<const GameObject*>(&object);
    if (gameObject == nullptr)
        return std::string();
    if (gameObject->IsMounted())
        return "is mounted on " + DescribeForManaging(*gameObject->GetMountSupport()) +
            " (a managed object is saved only unmounted)";
    if (gameObject->GetMountsCount() != 0)
        return "carries mounted objects (a managed object is saved only unmounted)";
    return std::string();
}

bool StandsInline(Core::Object& object)
{
    return InlineRefusal(object).empty();
}

// An object the Constructor made again while its owner is read is live: it copied a collision
// proxy and a rigid body, which its record is about to name anew.
void LetGoOfEngineParts(Core::Object& object)
{
    if (auto* gameObject = dynamic_cast<GameObject*>(&object))
        gameObject->LetGoOfEnginePartsForRecord();
}

// The reason the save that is being written was refused, for its one line.
thread_local std::string t_saveRefusal;

} // namespace

void RefuseSave(Core::File& file, const std::string& reason)
{
    if (!file.Failed() && t_saveRefusal.empty())
        t_saveRefusal = reason;
    file.MarkFailed();
}

std::string TakeSaveRefusal()
{
    std::string reason;
    reason.swap(t_saveRefusal);
    return reason;
}

ManagedObjects* ManagedObjectsOf(Core::Object* object)
{
    if (auto* gameObject = dynamic_cast<GameObject*>(object))
        return &gameObject->GetManagedObjects();
    if (auto* emitter = dynamic_cast<ParticleEmitter*>(object))
        return &emitter->GetManagedObjects();
    if (auto* level = dynamic_cast<Level*>(object))
        return &level->GetManagedObjects();
    return nullptr;
}

bool ManagedObjects::Add(Core::Object* object, const Core::String& name)
{
    if (object == nullptr || object == &m_owner)
        return false;
    std::string refusal;
    if (dynamic_cast<Level*>(object) != nullptr || dynamic_cast<Game*>(object) != nullptr) {
        refusal = "the game and its levels are nobody's to manage";
    } else if (ManagedObjects* list = ManagedObjectsOf(object)) {
        if (Holds(object, &m_owner))
            refusal = "it holds that object already";
        else if (list->m_managedBy != nullptr)
            refusal = "another object manages it already";
        else if (Depth() + 1 + list->Height() > kMaxDepth)
            refusal = "managed objects nest at most " + std::to_string(kMaxDepth) + " deep";
    }
    if (!refusal.empty()) {
        LuaChargeWork(kRefusedCost);
        // A script that repeats a refused link in a loop is told only a few times.
        LuaNotice("Velmora: %s was not handed to %s: %s", DescribeForManaging(*object).c_str(),
                  DescribeForManaging(m_owner).c_str(), refusal.c_str());
        return false;
    }
    Place(m_objects.size(), object, name);
    return true;
}

void ManagedObjects::Clear()
{
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        Unlink(i);
    // Let go of only once the lists are empty: an object freed here frees its own.
    std::vector<Core::RefPtr<Core::Object>> objects;
    objects.swap(m_objects);
    m_names.clear();
}

void ManagedObjects::Place(std::size_t index, Core::Object* object, const Core::String& name)
{
    Core::RefPtr<Core::Object> held(object);
    if (ManagedObjects* list = ManagedObjectsOf(object))
        list->m_managedBy = this;
    if (index >= m_objects.size()) {
        m_objects.push_back(held);
        m_names.push_back(name);
        return;
    }
    Unlink(index);
    std::swap(m_objects[index], held);
    m_names[index] = name;
}

void ManagedObjects::Unlink(std::size_t index)
{
    if (ManagedObjects* list = ManagedObjectsOf(m_objects[index].Get()))
        if (list->m_managedBy == this)
            list->m_managedBy = nullptr;
}

bool ManagedObjects::Holds(Core::Object* holder, const Core::Object* target)
{
    WalkMemory memory;
    std::pmr::unordered_set<const Core::Object*> seen(memory.Get());
    std::pmr::vector<Core::Object*> open({holder}, memory.Get());
    std::size_t steps = 0;
    while (!open.empty()) {
        Core::Object* at = open.back();
        open.pop_back();
        ++steps;
        if (at == target) {
            ChargeWalk(steps);
            return true;
        }
        if (at == nullptr || !seen.insert(at).second)
            continue;
        if (const ManagedObjects* list = ManagedObjectsOf(at))
            for (const Core::RefPtr<Core::Object>& object : list->m_objects)
                open.push_back(object.Get());
        if (auto* system = dynamic_cast<ParticleSystem*>(at))
            open.push_back(system->GetEmitter());
    }
    ChargeWalk(steps);
    return false;
}

uint32_t ManagedObjects::Depth() const
{
    return LongestWalk(*this, [](const ManagedObjects& list, const auto& step) {
        if (list.m_managedBy != nullptr)
            step(list.m_managedBy, 1);
        for (const ManagedObjects* system : list.m_heldBy)
            step(system, 0);
    });
}

uint32_t ManagedObjects::Height() const
{
    return LongestWalk(*this, [](const ManagedObjects& list, const auto& step) {
        for (const Core::RefPtr<Core::Object>& object : list.m_objects)
            if (const ManagedObjects* below = ManagedObjectsOf(object.Get()))
                step(below, 1);
        if (const auto* system = dynamic_cast<const ParticleSystem*>(&list.m_owner))
            if (ParticleEmitter* emitter = system->GetEmitter())
                step(&emitter->GetManagedObjects(), 0);
    });
}

void ManagedObjects::CopyFrom(const ManagedObjects& source, LuaScript* script)
{
    const bool outermost = t_managedCopies.depth == 0;
    // The source's list as it is now: a copy's hooks may add to it.
    const std::vector<Core::RefPtr<Core::Object>> objects = source.m_objects;
    const std::vector<Core::String> names = source.m_names;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i])
            continue;
        if (t_managedCopies.depth >= kMaxDepth || t_managedCopies.made >= kMaxManagedCopies) {
            ++t_managedCopies.leftOut;
            continue;
        }
        ++t_managedCopies.made;
        Core::Object* copy = nullptr;
        {
            Core::NestingGuard<uint32_t> nesting(t_managedCopies.depth);
            copy = objects[i]->Clone();
        }
        if (copy == nullptr)
            continue;
        Place(m_objects.size(), copy, names[i]);
        if (script != nullptr)
            script->SetGlobalObject(names[i].c_str(), copy);
    }
    if (!outermost)
        return;
    if (t_managedCopies.leftOut > 0)
        LuaNotice("Velmora: a copy of %s was made without %u of the objects managed below it: copies nest at "
                  "most %u deep and make at most %u managed objects",
                  DescribeForManaging(m_owner).c_str(), static_cast<unsigned>(t_managedCopies.leftOut),
                  static_cast<unsigned>(kMaxDepth), static_cast<unsigned>(kMaxManagedCopies));
    t_managedCopies = ManagedCopyRun();
}

void ManagedObjects::Write(Core::File& file) const
{
    // The list as it is now: the objects' "Save" hooks may add to it.
    const std::vector<Core::RefPtr<Core::Object>> objects = m_objects;
    const std::vector<Core::String> names = m_names;
    uint32_t count = 0;
    for (const Core::RefPtr<Core::Object>& object : objects)
        count += object ? 1 : 0;
    file.WriteUInt32(count);
    for (std::size_t i = 0; i < objects.size() && !file.Failed(); ++i) {
        if (!objects[i])
            continue;
        // What a reader could not make again, or nest as deep, is not written at all; nor
        // is an object a layer holds (its layer's record has it already: the reader would
        // make a second one naming the same proxy and body).
        const auto* gameObject = dynamic_cast<const GameObject*>(objects[i].Get());
        std::string refusal = InlineRefusal(*objects[i]);
        if (refusal.empty() && gameObject != nullptr && gameObject->GetLayer() != nullptr)
            refusal = DescribeForManaging(*gameObject->GetLayer()) +
                " holds as well (an object is saved either in a layer or as a managed object)";
        if (!refusal.empty()) {
            RefuseSave(file, DescribeForManaging(m_owner) + " manages " + DescribeForManaging(*objects[i]) +
                           " as \"" + names[i].c_str() + "\", which " + refusal);
            return;
        }
        if (t_managedRecordDepth >= kMaxDepth) {
            RefuseSave(file, "managed objects nest more than " + std::to_string(kMaxDepth) + " deep below " +
                           DescribeForManaging(m_owner));
            return;
        }
        Core::WriteString(file, names[i]);
        Core::WriteString(file, Core::String(objects[i]->GetClassName()));
        Core::NestingGuard<uint32_t> nesting(t_managedRecordDepth);
        objects[i]->SaveToFile(file);
    }
}

void ManagedObjects::Read(Core::File& file, bool counted, LuaScript* runningScript)
{
    if (counted)
        ReadCounted(file, runningScript);
    else if (runningScript != nullptr)
        ReadEarlierForm(file);
    if (runningScript != nullptr)
        runningScript->Call("Load");
}

void ManagedObjects::ReadCounted(Core::File& file, LuaScript* script)
{
    const uint32_t count = file.ReadUInt32();
    // Each entry takes two string lengths at least.
    if (file.Failed() || count > file.GetBytesLeft() / 8 || (count > 0 && t_managedRecordDepth >= kMaxDepth)) {
        file.MarkFailed();
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Core::String name;
        Core::String className;
        Core::ReadString(file, name);
        Core::ReadString(file, className);
        if (file.Failed())
            return;
        Core::RefPtr<Core::Object> target;
        if (i < m_objects.size() && m_objects[i] && className == m_objects[i]->GetClassName()) {
            target = m_objects[i];
            m_names[i] = name;
            LetGoOfEngineParts(*target);
        } else {
            // One the Constructor did not add (or added as another kind) is made here.
            target.Assign(Core::ClassRegistry::GetInstance().CreateObject(className.c_str()));
            if (!target || !StandsInline(*target)) {
                file.MarkFailed();
                return;
            }
            Place(i, target.Get(), name);
            if (script != nullptr)
                script->SetGlobalObject(name.c_str(), target.Get());
        }
        Core::NestingGuard<uint32_t> nesting(t_managedRecordDepth);
        target->LoadFromFile(file);
        if (file.Failed() || !StandsInline(*target)) {
            file.MarkFailed();
            return;
        }
    }
    // Those the Constructor added beyond the saved list go: the list read is the list saved.
    while (m_objects.size() > count) {
        Unlink(m_objects.size() - 1);
        const Core::RefPtr<Core::Object> last = std::move(m_objects.back());
        m_objects.pop_back();
        m_names.pop_back();
    }
}

void ManagedObjects::ReadEarlierForm(Core::File& file)
{
    // As many records as objects held now, the Constructor's; the hooks run while they are
    // read may add more, which have none.
    const std::size_t count = m_objects.size();
    if (count > 0 && t_managedRecordDepth >= kMaxDepth) {
        file.MarkFailed();
        return;
    }
    for (std::size_t i = 0; i < count && i < m_objects.size() && !file.Failed(); ++i) {
        const Core::RefPtr<Core::Object> target = m_objects[i];
        if (!target)
            continue;
        LetGoOfEngineParts(*target);
        Core::NestingGuard<uint32_t> nesting(t_managedRecordDepth);
        target->LoadFromFile(file);
    }
}

} // namespace Orvane
