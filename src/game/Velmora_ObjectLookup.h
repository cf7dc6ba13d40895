#pragma once
// The game's name lookups: objects find one another by name every frame, and the names are
// the contract between the level content and the game classes.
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

// The first object of that name whose class is T or derives from T; null when there is no
// current level or no such object.
template <class T> T* FindObjectByName(const Core::String& name)
{
    T* first = nullptr;
    VisitObjectsByName(name, [&first](Orvane::GameObject* object) {
        first = dynamic_cast<T*>(object);
        return first == nullptr;
    });
    return first;
}

// Every such object, in the same order; the list is emptied first.
template <class T> void CollectObjectsByName(const Core::String& name, std::vector<T*>& objects)
{
    objects.clear();
    VisitObjectsByName(name, [&objects](Orvane::GameObject* object) {
        if (T* typed = dynamic_cast<T*>(object))
            objects.push_back(typed);
        return true;
    });
}
