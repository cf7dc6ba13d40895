#pragma once
// The GameObject script table and the one list of its entries that every object kind with a
// table of its own repeats (a Sprite answers GetPosition through the same function as a
// GameObject). A kind's table is the shared list less the entries the kind leaves out,
// followed by its own entries and the closing null entry, built once at start-up.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "script/Lua_Binding.h"

struct lua_State;

namespace Orvane {

class GameObject;

// The GameObject entries for receivers of class T (GameObject or one of its kinds: Sprite,
// Camera, TileMap, Sound, Text, ParticleSystem), ended by the null entry.
template <class T> const ScriptFunction<T>* GameObjectScriptEntries();

// The shared list without the entries named in leftOut, then own (null-ended), then the
// null entry.
template <class T>
std::vector<ScriptFunction<T>> ComposeKindScriptTable(std::initializer_list<const char*> leftOut,
                                                      const ScriptFunction<T>* own)
{
    std::vector<ScriptFunction<T>> table;
    for (const ScriptFunction<T>* e = GameObjectScriptEntries<T>(); e->name != nullptr; ++e) {
        bool kept = true;
        for (const char* name : leftOut)
            kept = kept && std::strcmp(name, e->name) != 0;
        if (kept)
            table.push_back(*e);
    }
    for (const ScriptFunction<T>* e = own; e != nullptr && e->name != nullptr; ++e)
        table.push_back(*e);
    table.push_back(ScriptFunction<T> {nullptr, nullptr});
    return table;
}

// The entries the kinds other than Sprite leave out.
#define ORVANE_KIND_LEFT_OUT                                                                                           \
    {                                                                                                                  \
        "ChangeNetworkOwner", "GetCollidedCircleData", "GetCollidedLineSegmentData", "GetCollidedTileMapData",         \
            "GetCollidedSpriteData"                                                                                    \
    }

// Runs an entry written for GameObject on a receiver of kind T.
template <class T, int (*F)(GameObject&, lua_State*)> int OnKind(T& object, lua_State* state)
{
    return F(object, state);
}

// Entries every kind adds to the shared list. Clone: a copy of the object by its own Clone,
// held by the userdata until something else (a layer) holds it too.
int ScriptClone(GameObject& object, lua_State* state);
// SaveNetworkData (values...): while a network operation runs on the object, writes the
// values to its record stream; LoadNetworkData reads them back as its results.
int ScriptSaveNetworkData(GameObject& object, lua_State* state);
int ScriptLoadNetworkData(GameObject& object, lua_State* state);

} // namespace Orvane
