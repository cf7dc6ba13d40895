// The shared script state: none without scripts (and no call into the script layer), the
// sandbox a script sees once one exists, and ObjectFunction between two scripts.
#include "ScriptStateSupport.h"

#include "framework/Orvane_GameObject.h"
#include "script/Lua_Script.h"
#include "script/Lua_Values.h"
#include "script/Lua_ScriptEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ScriptStateTest;

TEST(ScriptState, ALevelWithoutScriptsNeverCallsIntoTheScriptLayer)
{
    const long before = ScriptEngine::GetGlueCalls();
    {
        World world({});
        world.Frames(300);
        ASSERT_NE(nullptr, world.Named("walker"));
        EXPECT_GT(world.Named("walker")->GetPositionX() + 1.0f, 0.0f);
        EXPECT_EQ(nullptr, ScriptEngine::GetMainState());
    }
    EXPECT_EQ(before, ScriptEngine::GetGlueCalls());
    EXPECT_EQ(nullptr, ScriptEngine::GetMainState());
}

TEST(ScriptState, TheFirstScriptMakesTheStateAndTheGameClosesIt)
{
    WriteScript("test_empty.lua", "x = 1\n");
    // The walker's script also holds a copy of the walker that only the script keeps.
    for (const char* script : {"test_empty.lua", "test_walker.lua"}) {
        SCOPED_TRACE(script);
        {
            World world({"", script});
            EXPECT_EQ(nullptr, ScriptEngine::GetMainState()); // the level is built at the first frame
            world.Frames(1);
            EXPECT_NE(nullptr, ScriptEngine::GetMainState());
            EXPECT_FALSE(world.Named("walker")->GetScriptEngine()->IsNotLoaded());
            world.Frames(5);
        }
        EXPECT_EQ(nullptr, ScriptEngine::GetMainState());
        EXPECT_TRUE(ScriptEngine::GetScripts().empty());
    }
}

TEST(ScriptState, AScriptNameIsAPlainFileNameUnderResourcesScripts)
{
    WriteScript("test_named.lua", "loaded = 1\n");
    WriteScript("../test_named.lua", "loaded = 2\n"); // one folder up: Resources itself
    World world({"", ""});
    world.Frames(1);
    const std::string outside = std::string(Orvane::GetDirectory().c_str()) + "/Resources/test_named.lua";
    for (const std::string& name : {std::string("../test_named.lua"), outside, std::string("sub/test_named.lua"),
                                    std::string("..\\test_named.lua"), std::string(".."), std::string("")}) {
        SCOPED_TRACE(name);
        Core::RefPtr<Orvane::GameObject> object(new Orvane::GameObject());
        object->SetScript(name.c_str());
        testing::internal::CaptureStderr();
        object->RunScript();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(nullptr, object->GetScriptEngine());
        EXPECT_FALSE(object->IsScriptLoaded());
        EXPECT_NE(std::string::npos, errors.find("Script name refused")) << errors;
    }
    Core::RefPtr<Orvane::GameObject> object(new Orvane::GameObject());
    object->SetScript("test_named.lua");
    object->RunScript();
    EXPECT_EQ(1.0, Global(object->GetScriptEngine(), "loaded"));
}

// What a script may reach: each expression is evaluated by a script and must be nil.
TEST(ScriptState, AScriptReachesOnlyTheSandboxedLibraries)
{
    const char* const unreachable[] = {
        "io", "os", "package", "debug", "require", "module", "dofile", "loadfile", "getfenv", "setfenv",
        "newproxy", "collectgarbage", "getmetatable", "string.dump", "(\"\").dump",
    };
    std::string script = "missing = 0\nreachable = ''\n";
    for (const char* name : unreachable)
        script += std::string("if ") + name + " ~= nil then reachable = reachable .. ' " + name + "' else missing = missing + 1 end\n";
    script += "mathOk = (math.floor(2.5) == 2 and string.rep('a', 3) == 'aaa' and table.concat({1, 2}, ',') == '1,2') and 1 or 0\n";
    script += "bytecode = (loadstring(string.char(27) .. 'Lua') == nil) and 1 or 0\n";
    WriteScript("test_sandbox.lua", script);
    World world({"", "test_sandbox.lua"});
    world.Frames(1);
    LuaScript* walker = world.Named("walker")->GetScriptEngine();
    ASSERT_NE(nullptr, walker);
    lua_getglobal(walker->GetThread(), "reachable");
    EXPECT_STREQ("", lua_tostring(walker->GetThread(), -1));
    lua_pop(walker->GetThread(), 1);
    EXPECT_EQ(static_cast<double>(sizeof unreachable / sizeof unreachable[0]), Global(walker, "missing"));
    EXPECT_EQ(1.0, Global(walker, "mathOk"));
    EXPECT_EQ(1.0, Global(walker, "bytecode"));
}

// Values passed from one script to another through ObjectFunction, and the results back.
TEST(ScriptState, ObjectFunctionCopiesValuesBetweenScripts)
{
    WriteScript("test_callee.lua", R"(
function Echo(...) return ... end
function Kinds(...)
  local t = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    t[#t + 1] = type(v) == 'table' and (v.className or 'table') or type(v)
  end
  return table.concat(t, ',')
end
)");
    World world({"", "test_callee.lua"});
    world.Frames(1);
    LuaScript* callee = world.Named("walker")->GetScriptEngine();
    ASSERT_NE(nullptr, callee);
    LuaScript* caller = ScriptEngine::CreateScript();
    lua_State* s = caller->GetThread();
    // The caller's stack as a bound method sees it: name, result count, arguments.
    struct Case {
        const char* arguments; // a chunk returning the arguments
        const char* kinds;     // what the callee sees
    } cases[] = {
        {"return nil, true, 4.5, 'text'", "nil,boolean,number,string"},
        {"return CreatePoint(), CreateVector(), CreateColor()", "Point2D,Vector2D,Color"},
        {"return {1, 2}, function() end, 7", "nil,number"},
    };
    for (const Case& c : cases) {
        lua_settop(s, 0);
        lua_pushstring(s, "Kinds");
        lua_pushnumber(s, 1);
        ASSERT_EQ(0, luaL_loadstring(s, c.arguments));
        ASSERT_EQ(0, lua_pcall(s, 0, LUA_MULTRET, 0));
        ASSERT_EQ(1, LuaObjectFunction(callee, s)) << c.arguments;
        EXPECT_STREQ(c.kinds, lua_tostring(s, -1)) << c.arguments;
    }
    // A point comes back rebuilt in the caller's state with its fields.
    lua_settop(s, 0);
    lua_pushstring(s, "Echo");
    lua_pushnumber(s, 2);
    ASSERT_EQ(0, luaL_loadstring(s, "local p = CreatePoint() p.X = 3 p.Y = -4 return p, 'x'"));
    ASSERT_EQ(0, lua_pcall(s, 0, LUA_MULTRET, 0));
    ASSERT_EQ(2, LuaObjectFunction(callee, s));
    const Math::Vector2D p = LuaGetPoint2D(s, -2);
    EXPECT_EQ(3.0f, p.x);
    EXPECT_EQ(-4.0f, p.y);
    EXPECT_STREQ("x", lua_tostring(s, -1));
    // A missing function, a missing name and a hostile result count answer nothing.
    for (const char* chunk : {"return 'NoSuchFunction', 1", "return 5", "return 'Echo', -3, 1", "return 'Echo', 1e9"}) {
        lua_settop(s, 0);
        ASSERT_EQ(0, luaL_loadstring(s, chunk));
        ASSERT_EQ(0, lua_pcall(s, 0, LUA_MULTRET, 0));
        const int got = LuaObjectFunction(callee, s);
        EXPECT_LE(got, 64) << chunk;
        EXPECT_EQ(std::string(chunk) == "return 'Echo', 1e9" ? 64 : 0, got) << chunk;
    }
    ScriptEngine::DestroyScript(caller);
}

} // namespace
