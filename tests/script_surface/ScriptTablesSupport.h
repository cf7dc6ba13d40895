#pragma once
// What the binding-table tests share: a sandboxed state with the value constructors a game's
// scripts define and every framework table registered, a way to run a chunk and read its
// results, and the splitting of a written-out name list.
#include "framework/Orvane_ScriptTables.h"
#include "script/Lua_ScriptEngine.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace ScriptTablesTest {

inline std::vector<std::string> Names(const char* list)
{
    std::vector<std::string> names;
    std::istringstream in(list);
    for (std::string n; in >> n;)
        names.push_back(n);
    return names;
}

// The constructors the engine calls to build points, vectors and colours.
const char* const kConstructors = R"(
function CreatePoint() return { className = "Point2D", X = 0, Y = 0 } end
function CreateVector() return { className = "Vector2D", X = 0, Y = 0 } end
function CreateColor() return { className = "Color", R = 0, G = 0, B = 0, A = 1 } end
)";

class State {
public:
    State() : m_state(ScriptEngine::CreateMainState())
    {
        if (m_state != nullptr)
            luaL_dostring(m_state, kConstructors);
    }
    ~State()
    {
        if (m_state != nullptr)
            lua_close(m_state);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    lua_State* get() const { return m_state; }

    // Runs the chunk; its results are left as a string "a,b,c" (tostring of each), or
    // "error: ..." when it raised one.
    std::string Run(const std::string& code)
    {
        const int top = lua_gettop(m_state);
        if (luaL_loadstring(m_state, code.c_str()) != 0 || lua_pcall(m_state, 0, LUA_MULTRET, 0) != 0) {
            std::string message = std::string("error: ") + (lua_tostring(m_state, -1) ? lua_tostring(m_state, -1) : "?");
            lua_settop(m_state, top);
            return message;
        }
        std::string out;
        lua_getglobal(m_state, "tostring");
        const int tostring = lua_gettop(m_state);
        for (int i = top + 1; i < tostring; ++i) {
            lua_pushvalue(m_state, tostring);
            lua_pushvalue(m_state, i);
            lua_call(m_state, 1, 1);
            if (!out.empty())
                out += ",";
            out += lua_tostring(m_state, -1);
            lua_pop(m_state, 1);
        }
        lua_settop(m_state, top);
        return out;
    }

    // Sets a global to the object (its own PushToScript).
    void Set(const char* name, Core::Base* object)
    {
        object->PushToScript(m_state);
        lua_setglobal(m_state, name);
    }

    void Collect() { lua_gc(m_state, LUA_GCCOLLECT, 0); }

private:
    lua_State* m_state;
};

} // namespace ScriptTablesTest
