#pragma once
// The game's name lookups: objects find one another by name every frame, and the names are
// the contract between the level content and the game classes.
#include <vector>

#include "core/Core_String.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"

// For each layer of the current level in layer order, the objects filed under that exact
// name in their order: the first whose class is T or derives from T; null when there is no
// current level or no such object.
template <class T>
T* FindObjectByName(const Core::String& name)
{
    Orvane::Game* game = Orvane::GetGame();
    Orvane::Level* level = game != nullptr ? game->GetCurrentLevel() : nullptr;
    if (level == nullptr)
        return nullptr;
    std::vector<Orvane::GameObject*> found;
    for (uint32_t i = 0; i < level->GetLayersCount(); ++i) {
        Orvane::Layer* layer = level->GetLayer(i);
        if (layer == nullptr)
            continue;
        found.clear();
        layer->GetGameObjectsByName(name, found);
        for (Orvane::GameObject* object : found)
            if (T* typed = dynamic_cast<T*>(object))
                return typed;
    }
    return nullptr;
}

// Every such object, in the same order; the list is emptied first.
template <class T>
void CollectObjectsByName(const Core::String& name, std::vector<T*>& objects)
{
    objects.clear();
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
            if (T* typed = dynamic_cast<T*>(object))
                objects.push_back(typed);
    }
}
