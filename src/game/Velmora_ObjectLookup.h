#pragma once
// The game's name lookups: objects find one another by name every frame, and the names are
// the contract between the level content and the game classes.
//
// Hundreds of bees each look up their flock mates, avoid lists, targets and projectiles every
// frame, and the answer rarely changes between two look-ups. So each (class, name) answer is
// kept, with the level, its layer count and the layers' name-index generation it was gathered
// at, and gathered again only when one of those moved on; between changes a look-up costs a
// hash of the name, and no new list and no checked cast per object.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Core_String.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"

// Calls visit(object) for the objects of that exact name in each layer of the current level,
// in layer order and within a layer in the layer's name order, until visit answers false.
template <class Visit> void VisitObjectsByName(const Core::String& name, Visit visit)
{
    Orvane::Game* game = Orvane::GetGame();
    Orvane::Level* level = game != nullptr ? game->GetCurrentLevel() : nullptr;
    if (level == nullptr)
        return;
    std::vector<Orvane::GameObject*> found;
    for (uint32_t i = 0; i < level->GetLayersCount(); ++i) {
        Orvane::Layer* layer = level->GetLayer(i);
        if (layer == nullptr)
            continue;
        found.clear();
        layer->GetGameObjectsByName(name, found);
        for (Orvane::GameObject* object : found)
            if (!visit(object))
                return;
    }
}

namespace ObjectLookupCache {

// What a kept answer was gathered from.
struct Stamp {
    const Orvane::Level* level = nullptr;
    uint32_t layers = 0;
    uint64_t generation = 0;
    bool operator==(const Stamp& other) const
    {
        return level == other.level && layers == other.layers && generation == other.generation;
    }
};

inline Stamp CurrentStamp()
{
    Orvane::Game* game = Orvane::GetGame();
    const Orvane::Level* level = game != nullptr ? game->GetCurrentLevel() : nullptr;
    return Stamp {level, level != nullptr ? level->GetLayersCount() : 0u, Orvane::Layer::GetNameIndexGeneration()};
}

// Whether a kept name is `name`. Names are a few letters, asked for several times per bee per
// frame: they are compared byte by byte in place, without a call into the library.
inline bool IsKeptName(const std::string& kept, const Core::String& name)
{
    const size_t n = name.size();
    if (kept.size() != n)
        return false;
    const char* a = kept.data();
    const char* b = name.data();
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Keys are plain strings: the kept answers outlive the engine's pooled allocator at exit.
template <class T> struct Answers {
    struct Entry {
        bool gathered = false;
        Stamp stamp;
        std::vector<T*> objects;
    };
    std::unordered_map<std::string, Entry> byName;
    // The last name asked for: a bee asks for the same few names over and over.
    std::string lastName;
    Entry* last = nullptr;
};

template <class T> Answers<T>& AnswersFor()
{
    static Answers<T> answers;
    return answers;
}

} // namespace ObjectLookupCache

// The objects of that name whose class is T or derives from T, in layer order and within a
// layer in the layer's name order. The list stays true until any object is queued, removed or
// renamed: a caller whose visits may do that walks a copy (CollectObjectsByName).
template <class T> const std::vector<T*>& ObjectsByName(const Core::String& name)
{
    using namespace ObjectLookupCache;
    Answers<T>& answers = AnswersFor<T>();
    if (answers.last == nullptr || !IsKeptName(answers.lastName, name)) {
        answers.lastName.assign(name.data(), name.size());
        answers.last = &answers.byName[answers.lastName];
    }
    typename Answers<T>::Entry& entry = *answers.last;
    const Stamp stamp = CurrentStamp();
    if (entry.gathered && entry.stamp == stamp)
        return entry.objects;
    entry.objects.clear();
    VisitObjectsByName(name, [&entry](Orvane::GameObject* object) {
        if (T* typed = dynamic_cast<T*>(object))
            entry.objects.push_back(typed);
        return true;
    });
    entry.gathered = true;
    entry.stamp = stamp;
    return entry.objects;
}

// The first object of that name whose class is T or derives from T; null when there is no
// current level or no such object.
template <class T> T* FindObjectByName(const Core::String& name)
{
    const std::vector<T*>& objects = ObjectsByName<T>(name);
    return objects.empty() ? nullptr : objects.front();
}

// Every such object, in the same order; the list is emptied first.
template <class T> void CollectObjectsByName(const Core::String& name, std::vector<T*>& objects)
{
    const std::vector<T*>& found = ObjectsByName<T>(name);
    objects.assign(found.begin(), found.end());
}
