/*
 * Tests the script engine with gtest. Each test gets a fresh main Lua state that is also set as
 * the engine's main state, and message boxes are recorded as "caption: text" instead of shown.
 * Teardown destroys every listed script, closes the state, restores the box hook and deletes the
 * script files the test wrote. The tests cover script files running in threads with their own
 * globals, the refusal of precompiled chunks and file access, copying values between states, the
 * point, vector and colour converters, and objects reached through a registered class table,
 * including objects of another class, destroyed objects and userdata lifetimes.
 */
#include "TestSupport_FakeInputHardware.h"

#include "input/Input_KeyboardImp.h"
#include "input/Input_MouseImp.h"
#include "input/Input_Script.h"
#include "pal/PAL_MessageBox.h"
#include "pal/PAL_MessagePump.h"
#include "script/Lua_Binding.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_Values.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using TestSupport::FakeInputHardware;
using TestSupport::FakeWindow;

// The value constructors a game's scripts define.
const char* const kConstructors = R"(
function CreatePoint() return { className = "Point2D", X = 0, Y = 0 } end
function CreateVector() return { className = "Vector2D", X = 0, Y = 0 } end
function CreateColor() return { className = "Color", R = 0, G = 0, B = 0, A = 1 } end
)";

// Fixture state lives in these members: main is the state every test runs in, boxes collects each
// message box in order, files lists what WriteScript wrote so TearDown can delete it, and
// previousHook is the hook in place before SetUp.
class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = ScriptEngine::CreateMainState();
        ASSERT_NE(main, nullptr);
        ScriptEngine::SetMainState(main);
        // Answering Ok at once lets a test that raises a script error go on without a dialog, and
        // lets it check the exact caption and text afterwards.
        previousHook = PAL::SetMessageBoxHook([this](const char* caption, const char* text, int icon, int answers) {
            boxes.push_back(std::string(caption) + ": " + text);
            return PAL::kAnswerOk;
        });
        // PumpMessages returns false once while a quit is pending, as the compile-error test
        // shows, so looping until it returns true clears any quit left by an earlier test.
        while (!PAL::PumpMessages())
        {
        }
    }

    void TearDown() override
    {
        // DestroyScript removes the script from the list, so taking the front each pass ends when
        // the list is empty; this runs while main is still open.
        while (!ScriptEngine::GetScripts().empty())
            ScriptEngine::DestroyScript(ScriptEngine::GetScripts().front());
        // The engine's pointer is cleared before lua_close so the engine never holds the closed
        // state.
        ScriptEngine::SetMainState(nullptr);
        lua_close(main);
        PAL::SetMessageBoxHook(previousHook);
        for (const std::string& path : files)
            std::remove(path.c_str());
        // Drains the quit that a failed script load posts, so the next test starts with an empty
        // queue.
        while (!PAL::PumpMessages())
        {
        }
    }

    // Writes a script file and returns its path in the engine's form (backslashes).
    std::string WriteScript(const std::string& name, const std::string& text)
    {
        // testing::TempDir ends with a separator, so the name is simply appended.
        const std::string path = ::testing::TempDir() + name;
        // Binary mode writes the text byte for byte, which the bytecode test relies on; the
        // temporary stream flushes and closes at the end of this statement, before any load.
        std::ofstream(path, std::ios::binary) << text;
        files.push_back(path);
        std::string enginePath = path;
        // Only the returned path is rewritten; the file on disk keeps its written name, and the
        // engine is expected to accept the backslash form.
        for (char& c : enginePath)
            if (c == '/')
                c = '\\';
        return enginePath;
    }

    // Because ASSERT_EQ sits in a void helper, a failure ends only this call and the test
    // continues; the error message left on the stack is printed with the failure.
    void Run(const char* code)
    {
        ASSERT_EQ(luaL_dostring(main, code), 0) << lua_tostring(main, -1);
    }

    lua_State* main = nullptr;
    std::vector<std::string> boxes;
    std::vector<std::string> files;
    PAL::MessageBoxHook previousHook;
};

// lua_tostring converts numbers, so 3 comes back as "3" and 4.5 as "4.5", while nil, tables and
// booleans give "<nil>"; the pop keeps the stack balanced.
std::string GlobalString(lua_State* state, const char* name)
{
    lua_getglobal(state, name);
    const char* text = lua_tostring(state, -1);
    std::string value = text != nullptr ? text : "<nil>";
    lua_pop(state, 1);
    return value;
}
}

TEST_F(ScriptTest, ScriptRunsWithItsOwnGlobalsOverTheSharedOnes)
{
    Run("Shared = 'from main'");
    // The first line starts with '#' and the load still succeeds, so the loader skips it.
    const std::string path = WriteScript("velmora_ok.lua", "#!shebang line is skipped\n"
                                                           "Seen = Shared\nOwn = 1 + 2\nShared = 'overridden'\n");
    LuaScript* script = ScriptEngine::CreateScript();
    EXPECT_TRUE(script->IsNotLoaded());
    EXPECT_EQ(script->LoadFile(path.c_str()), 0);
    EXPECT_FALSE(script->IsNotLoaded());
    EXPECT_EQ(script->GetPath(), path.c_str());
    EXPECT_FALSE(script->GetChunk().empty());

    // Seen copied main's Shared before the script assigned its own, so reads fall through to the
    // shared globals until the script writes one.
    EXPECT_EQ(GlobalString(script->GetThread(), "Seen"), "from main");
    EXPECT_EQ(GlobalString(script->GetThread(), "Own"), "3");
    EXPECT_EQ(GlobalString(script->GetThread(), "Shared"), "overridden");
    // The script's own write shadows Shared only in its globals; main keeps "from main", and Own
    // never reaches main.
    EXPECT_EQ(GlobalString(main, "Shared"), "from main") << "a script writes its own globals";
    EXPECT_EQ(GlobalString(main, "Own"), "<nil>");
    EXPECT_EQ(LuaScript::FromThread(script->GetThread()), script);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ScriptTest, CompileErrorShowsTheScriptErrorBoxAndPostsQuit)
{
    const std::string path = WriteScript("velmora_bad.lua", "x = = 1\n");
    LuaScript* script = ScriptEngine::CreateScript();
    EXPECT_NE(script->LoadFile(path.c_str()), 0);
    EXPECT_TRUE(script->IsNotLoaded()) << "nothing was started";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Script Error: ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("velmora_bad.lua:1:"), std::string::npos) << boxes[0];
    // The error posts one quit: the first pump reports it with false, and the second is clear
    // again.
    EXPECT_FALSE(PAL::PumpMessages()) << "the main loop ends at its next pump";
    EXPECT_TRUE(PAL::PumpMessages());

    LuaScript* missing = ScriptEngine::CreateScript();
    // A path that cannot be opened goes through the same box, this time with "cannot open" in its
    // text.
    EXPECT_NE(missing->LoadFile("\\no\\such\\script.lua"), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("cannot open"), std::string::npos) << boxes[1];
}

TEST_F(ScriptTest, HeadlessCompileErrorGoesToStandardError)
{
    // With no hook and the headless variable set, the box text goes to standard error, still
    // starting with "Script Error: ", and a quit is still posted.
    PAL::SetMessageBoxHook(nullptr);
    setenv(PAL::kHeadlessMessageBoxesVariable, "1", 1);
    const std::string path = WriteScript("velmora_bad2.lua", "function (\n");
    ::testing::internal::CaptureStderr();
    ScriptEngine::CreateScript()->LoadFile(path.c_str());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Script Error: ", 0), 0u) << err;
    EXPECT_FALSE(PAL::PumpMessages());
}

TEST_F(ScriptTest, PrecompiledChunksAndFileAccessAreRefused)
{
    // Real bytecode for a file: refused before the interpreter sees it.
    ASSERT_EQ(luaL_loadstring(main, "return 1"), 0);
    std::string bytecode;
    // The writer appends each block lua_dump hands it and returns 0 so the dump continues; the
    // result is real bytecode for "return 1".
    lua_dump(
        main,
        [](lua_State*, const void* block, size_t size, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(block), size);
            return 0;
        },
        &bytecode);
    lua_pop(main, 1);
    // The same bytes become the global Bytecode so that the script-side loaders can be tried with
    // them too.
    lua_pushlstring(main, bytecode.data(), bytecode.size());
    lua_setglobal(main, "Bytecode");
    // As a file, the bytecode is refused by LoadFile before it runs, leaving the script unloaded
    // with one box.
    const std::string path = WriteScript("velmora_binary.lua", bytecode);
    LuaScript* script = ScriptEngine::CreateScript();
    EXPECT_NE(script->LoadFile(path.c_str()), 0);
    EXPECT_TRUE(script->IsNotLoaded());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("precompiled chunks are not accepted"), std::string::npos) << boxes[0];

    // load's reader hands out Bytecode on its first call and nil after, which ends the chunk;
    // loadstring of plain source must still work and return 42.
    Run(R"(
        local f, e = loadstring(Bytecode)
        LoadStringResult = tostring(f) .. " " .. tostring(e)
        local given = false
        local g, e2 = load(function() if given then return nil end given = true return Bytecode end)
        LoadResult = tostring(g) .. " " .. tostring(e2)
        local h = loadstring("return 40 + 2")
        Source = h()
        Missing = tostring(dofile) .. tostring(loadfile) .. tostring(io) .. tostring(os) .. tostring(require)
    )");
    // Both loaders return nil plus the refusal message instead of a function, and the file-access
    // globals and require are all nil.
    EXPECT_EQ(GlobalString(main, "LoadStringResult"), "nil precompiled chunks are not accepted");
    EXPECT_EQ(GlobalString(main, "LoadResult"), "nil precompiled chunks are not accepted");
    EXPECT_EQ(GlobalString(main, "Source"), "42");
    EXPECT_EQ(GlobalString(main, "Missing"), "nilnilnilnilnil");
}

TEST_F(ScriptTest, SecondScriptStartsFromTheFirstScriptsChunk)
{
    const std::string path = WriteScript("velmora_counter.lua", "Count = (Count or 0) + 1\n");
    // FindScript finds nothing before any script has loaded this path.
    EXPECT_EQ(ScriptEngine::FindScript(path.c_str()), nullptr);
    LuaScript* first = ScriptEngine::CreateScript();
    ASSERT_EQ(first->LoadFile(path.c_str()), 0);
    LuaScript* again = ScriptEngine::CreateScript();
    ASSERT_EQ(again->LoadFile(path.c_str()), 0);
    // With two scripts loaded from one path, FindScript returns the one loaded first.
    EXPECT_EQ(ScriptEngine::FindScript(path.c_str()), first) << "the first of two with one path";

    LuaScript* copy = ScriptEngine::CreateScript();
    // LoadFromScript reuses first's chunk without reading the file; Count is 1, not 2, so copy ran
    // it once in fresh globals that did not see first's Count.
    EXPECT_EQ(copy->LoadFromScript(first), 0);
    EXPECT_FALSE(copy->IsNotLoaded());
    EXPECT_EQ(GlobalString(copy->GetThread(), "Count"), "1") << "its own globals, run once";
    EXPECT_EQ(copy->GetChunk(), first->GetChunk());

    LuaScript* empty = ScriptEngine::CreateScript();
    // A null path returns 0 but loads nothing, and loading from such an unloaded script fails and
    // leaves the new one unloaded too.
    EXPECT_EQ(empty->LoadFile(nullptr), 0);
    EXPECT_TRUE(empty->IsNotLoaded());
    LuaScript* fromEmpty = ScriptEngine::CreateScript();
    EXPECT_NE(fromEmpty->LoadFromScript(empty), 0);
    EXPECT_TRUE(fromEmpty->IsNotLoaded());

    const size_t listed = ScriptEngine::GetScripts().size();
    // Destroying first removes it from the list, so the search by path now finds again.
    ScriptEngine::DestroyScript(first);
    EXPECT_EQ(ScriptEngine::GetScripts().size(), listed - 1);
    EXPECT_EQ(ScriptEngine::FindScript(path.c_str()), again);
    ScriptEngine::DestroyScript(first); // no longer listed: nothing
    EXPECT_EQ(ScriptEngine::GetScripts().size(), listed - 1);
}

TEST_F(ScriptTest, ScriptSurvivesAFullGarbageCollection)
{
    const std::string path = WriteScript("velmora_gc.lua", "function Twice(x) return 2 * x end\n");
    LuaScript* script = ScriptEngine::CreateScript();
    ASSERT_EQ(script->LoadFile(path.c_str()), 0);
    lua_State* thread = script->GetThread();
    // With main's stack cleared, only the engine's own references can keep the thread and the
    // script's function alive through the collections below.
    lua_settop(main, 0); // nothing of the script is left on the main stack
    lua_gc(main, LUA_GCCOLLECT, 0);
    lua_gc(main, LUA_GCCOLLECT, 0);

    lua_settop(thread, 0);
    lua_getglobal(thread, "Twice");
    lua_pushnumber(thread, 21);
    // Twice(21) must still be callable on the thread after two full collections and return 42.
    ASSERT_EQ(lua_pcall(thread, 1, 1, 0), 0) << lua_tostring(thread, -1);
    EXPECT_EQ(lua_tonumber(thread, -1), 42);
    EXPECT_EQ(LuaScript::FromThread(thread), script);

    ScriptEngine::DestroyScript(script);
    // After DestroyScript, FromThread no longer maps this thread, although the lua_State pointer
    // is still held by the test.
    EXPECT_EQ(LuaScript::FromThread(thread), nullptr) << "the thread's entry goes with the script";
    lua_gc(main, LUA_GCCOLLECT, 0);
}

TEST_F(ScriptTest, WithoutAMainStateTheFirstListedScriptMakesOne)
{
    // The fixture's main stays open but unknown to the engine; it is set back at the end so
    // TearDown closes it.
    ScriptEngine::SetMainState(nullptr);
    const std::string path = WriteScript("velmora_nostate.lua", "x = 1\n");
    // A script made outside the list has no state to run in and stays unloaded.
    LuaScript* bare = new ("ScriptTest", __LINE__) LuaScript();
    EXPECT_EQ(bare->GetThread(), nullptr);
    EXPECT_NE(bare->LoadFile(path.c_str()), 0);
    EXPECT_TRUE(bare->IsNotLoaded());
    delete bare;
    EXPECT_EQ(ScriptEngine::GetMainState(), nullptr);

    // CreateScript with no main state creates one and gives the script a thread in it.
    LuaScript* script = ScriptEngine::CreateScript();
    ASSERT_NE(ScriptEngine::GetMainState(), nullptr);
    EXPECT_NE(script->GetThread(), nullptr);
    EXPECT_EQ(script->LoadFile(path.c_str()), 0);
    EXPECT_FALSE(script->IsNotLoaded());
    ScriptEngine::DestroyScript(script);
    // CloseMainState reports true when it closed a state and leaves the engine with none.
    EXPECT_TRUE(ScriptEngine::CloseMainState());
    EXPECT_EQ(ScriptEngine::GetMainState(), nullptr);
    ScriptEngine::SetMainState(main);
}

TEST_F(ScriptTest, VectorsPointsAndColoursConvertAtAnyIndex)
{
    Run(kConstructors);
    Run("V = { X = 3, Y = -4 } C = { R = 0.5, G = 0.25, B = 1, A = 0 }");
    // Stack after these pushes: 1 the table V, 2 the number 7, 3 the table C, 4 nil.
    lua_settop(main, 0);
    lua_getglobal(main, "V");
    lua_pushnumber(main, 7);
    lua_getglobal(main, "C");
    lua_pushnil(main);

    EXPECT_EQ(LuaGetVector2D(main, 1), Math::Vector2D(3, -4));
    // The point getter reads -4 from the top: with four values, -4 is position 1, the table V.
    EXPECT_EQ(LuaGetPoint2D(main, -4), Math::Vector2D(3, -4)) << "negative index from the top";
    EXPECT_EQ(LuaGetVector2D(main, 2), Math::Vector2D(0, 0)) << "a number is no vector";
    float r = -1, g = -1, b = -1, a = -1;
    LuaGetColor(main, 3, r, g, b, a);
    EXPECT_EQ(std::vector<float>({r, g, b, a}), std::vector<float>({0.5f, 0.25f, 1.0f, 0.0f}));
    LuaGetColor(main, 4, r, g, b, a);
    // The getter writes all four outputs even for nil, overwriting the -1 starting values with 0,
    // 0, 0, 1.
    EXPECT_EQ(std::vector<float>({r, g, b, a}), std::vector<float>({0, 0, 0, 1})) << "nil gives opaque black";
    EXPECT_EQ(lua_gettop(main), 4) << "the stack is left as it was";

    // With four values on the stack the pushed point lands at 5, and the absolute index is
    // returned; its className comes from CreatePoint.
    const int point = LuaPushPoint2D(main, 1.5f, 2.5f);
    EXPECT_EQ(point, 5);
    EXPECT_EQ(LuaGetPoint2D(main, point), Math::Vector2D(1.5f, 2.5f));
    lua_getfield(main, point, "className");
    EXPECT_STREQ(lua_tostring(main, -1), "Point2D");
    lua_pop(main, 1);
    // The colour lands at 6 and reads back as it was pushed.
    const int colour = LuaPushColor(main, 1, 0, 0, 0.5f);
    LuaGetColor(main, colour, r, g, b, a);
    EXPECT_EQ(std::vector<float>({r, g, b, a}), std::vector<float>({1, 0, 0, 0.5f}));

    // A field that is not a number is a script error, not a silent zero.
    Run("Bad = { X = 'left', Y = 0 }");
    // LuaGetVector2D raises a Lua error for the string field, so the call runs inside a C function
    // under lua_pcall to catch it as a message.
    lua_pushcfunction(main, [](lua_State* s) {
        lua_getglobal(s, "Bad");
        LuaGetVector2D(s, -1);
        return 0;
    });
    EXPECT_NE(lua_pcall(main, 0, 0, 0), 0);
    EXPECT_NE(std::string(lua_tostring(main, -1)).find("'X' must be a number"), std::string::npos);
}

TEST_F(ScriptTest, ColourIndexBelowZeroCountsFromTheBottom)
{
    Run("Red = { R = 1, G = 0, B = 0, A = 1 } Blue = { R = 0, G = 0, B = 1, A = 0.5 }");
    // Stack for every case: 1 Red, 2 nil, 3 the number 3, 4 Blue.
    lua_settop(main, 0);
    lua_getglobal(main, "Red"); // 1
    lua_pushnil(main);          // 2
    lua_pushnumber(main, 3);    // 3
    lua_getglobal(main, "Blue"); // 4
    const std::vector<float> red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f}, none{0, 0, 0, 1};
    const struct
    {
        int index;
        std::vector<float> colour;
    } cases[] = {
        {1, red}, {-1, red}, {4, blue}, {-4, blue}, {-2, none}, {-3, none}, {5, none}, {-5, none},
        {LUA_GLOBALSINDEX, none}, {INT_MIN, none},
    };
    // The colour getter reads a negative index as a position from the bottom: -1 is Red at 1 and
    // -4 is Blue at 4. Non-tables at 2 and 3, positions past the top, the globals pseudo-index and
    // INT_MIN all give opaque black, and the stack stays at four values.
    for (const auto& c : cases)
    {
        float r = -1, g = -1, b = -1, a = -1;
        LuaGetColor(main, c.index, r, g, b, a);
        EXPECT_EQ(std::vector<float>({r, g, b, a}), c.colour) << c.index;
        EXPECT_EQ(lua_gettop(main), 4);
    }
}

TEST_F(ScriptTest, PushingWithoutAConstructorStillGivesAMarkedTable)
{
    // kConstructors is not run here, so no CreateVector exists; the push still returns a table at
    // index 1 that is marked as a vector.
    lua_settop(main, 0);
    const int vector = LuaPushVector2D(main, 4, 5);
    EXPECT_EQ(vector, 1);
    EXPECT_EQ(lua_gettop(main), 1) << "the failed call's message is not left behind";
    EXPECT_EQ(LuaGetVector2D(main, vector), Math::Vector2D(4, 5));
    lua_getfield(main, vector, "className");
    EXPECT_STREQ(lua_tostring(main, -1), "Vector2D");
}

TEST_F(ScriptTest, CopyValuesBetweenStatesByRange)
{
    // Both states define the constructors, so a copied point can be rebuilt as a marked table in
    // the target.
    lua_State* target = ScriptEngine::CreateMainState();
    luaL_dostring(target, kConstructors);
    Run(kConstructors);
    // Source stack: 1 "skip", 2 "skip2", 3 42, 4 "text", 5 true, 6 nil, 7 point, 8 a function, 9 a plain table.
    Run("function Values() return 'skip', 'skip2', 42, 'te\\0xt', true, nil, "
        "{ className = 'Point2D', X = 1, Y = 2 }, print, { 1, 2 } end");
    // Values returns nine results, one of them a string with a zero byte inside, so the copy must
    // keep its full length.
    lua_settop(main, 0);
    lua_getglobal(main, "Values");
    lua_call(main, 0, LUA_MULTRET);
    ASSERT_EQ(lua_gettop(main), 9);

    // Describes the target stack with one word per value: marked tables as className/Y, strings
    // with a zero byte shown as \0, and everything else by type name, each followed by a space.
    auto describe = [](lua_State* s) {
        std::string out;
        for (int i = 1; i <= lua_gettop(s); ++i)
        {
            if (lua_istable(s, i))
            {
                lua_getfield(s, i, "className");
                out += std::string("table:") + (lua_isstring(s, -1) ? lua_tostring(s, -1) : "?");
                lua_pop(s, 1);
                lua_getfield(s, i, "Y");
                out += "/" + std::to_string(static_cast<int>(lua_tonumber(s, -1)));
                lua_pop(s, 1);
            }
            else if (lua_type(s, i) == LUA_TSTRING)
            {
                size_t n = 0;
                const char* t = lua_tolstring(s, i, &n);
                for (size_t k = 0; k < n; ++k)
                    out += t[k] == '\0' ? std::string("\\0") : std::string(1, t[k]);
            }
            else
                out += luaL_typename(s, i);
            out += ' ';
        }
        return out;
    };
    const struct
    {
        int skip, count;
        int copied;
        std::string target;
    } cases[] = {
        {1, 0, 6, "number te\\0xt boolean nil table:Point2D/2 nil "}, // positions 3..9, function skipped
        {0, 3, 2, "table:Point2D/2 nil "},                             // the last three values
        {0, 2, 1, "nil "},                                             // the last two: function, plain table
        {0, 0, 0, ""},
        {0, 9, 8, "skip skip2 number te\\0xt boolean nil table:Point2D/2 nil "},  // positions 1..9
        {0, 50, 8, "skip skip2 number te\\0xt boolean nil table:Point2D/2 nil "}, // never past the top
    };
    // From the cases: the function is skipped and not counted, the plain table arrives as nil and
    // is counted, the point arrives as a Point2D with Y 2, and a count of 50 stops at the top,
    // copying 8 of the 9 values.
    for (const auto& c : cases)
    {
        lua_settop(target, 0);
        EXPECT_EQ(LuaCopyValues(main, target, c.skip, c.count), c.copied) << c.skip << "/" << c.count;
        EXPECT_EQ(describe(target), c.target) << c.skip << "/" << c.count;
    }
    // With one value on the stack and skip 1, nothing is copied.
    lua_settop(main, 1);
    EXPECT_EQ(LuaCopyValues(main, target, 1, 0), 0) << "skip with one value or fewer copies nothing";
    lua_close(target);
}

namespace
{
// A script-visible object with fields of each accessor type.
class Probe : public Core::Object
{
public:
    // Probe's members are reached by byte offset through kFields, one for each getter and setter
    // pair: float, byte, bool and 32-bit int.
    float speed = 1.5f;
    unsigned char level = 200;
    bool active = true;
    std::int32_t score = -7;

    // With fewer than two arguments no result is returned; otherwise the result is arg1 + arg2 +
    // speed, for example 1 + 2 + 1.5 = 4.5.
    int ScriptAdd(lua_State* state)
    {
        if (lua_gettop(state) < 2)
            return 0;
        lua_pushnumber(state, lua_tonumber(state, 1) + lua_tonumber(state, 2) + speed);
        return 1;
    }
    int ScriptSetSpeed(lua_State* state)
    {
        speed = static_cast<float>(lua_tonumber(state, 1));
        return 0;
    }
    // Takes the other probe's speed; anything that is not a probe is ignored.
    int ScriptCopyFrom(lua_State* state)
    {
        // ObjectArgument yields null for anything that is not a live Probe, which the class test
        // covers with a foreign userdata, a destroyed probe and a decoy.
        if (const Probe* other = ScriptBinding::ObjectArgument<Probe>(state, 1))
            speed = other->speed;
        return 0;
    }
    // The name must match the one given to RegisterScriptClass so the userdata finds Probe's
    // methods and fields.
    int PushToScript(lua_State* state) override { return PushUserdata(state, this, "Probe"); }

    static const ScriptMethod<Probe> kMethods[];
    static const ScriptField kFields[];
};

// Script method names map to member functions, and the table ends at the null entry.
const ScriptMethod<Probe> Probe::kMethods[] = {{"Add", &Probe::ScriptAdd},
                                               {"SetSpeed", &Probe::ScriptSetSpeed},
                                               {"CopyFrom", &Probe::ScriptCopyFrom},
                                               {nullptr, nullptr}};
// Each entry holds the script name, the setter, the getter and the member's offset in Probe, and
// the table ends at the all-null entry.
const ScriptField Probe::kFields[] = {
    {"Speed", &LuaSetFloat, &LuaGetFloat, ScriptFieldOffset(&Probe::speed)},
    {"Level", &LuaSetByte, &LuaGetByte, ScriptFieldOffset(&Probe::level)},
    {"Active", &LuaSetBool, &LuaGetBool, ScriptFieldOffset(&Probe::active)},
    {"Score", &LuaSetInt, &LuaGetInt, ScriptFieldOffset(&Probe::score)},
    {nullptr, nullptr, nullptr, 0},
};

// Laid out like a probe but another class: what one class's method must never write into.
// It can push itself under any metatable name, as two classes sharing one script name do.
class Decoy : public Core::Object
{
public:
    // The members have the same types and order as Probe's but other values, so a field write that
    // reached a Decoy by Probe's offsets would change these values, which the tests check stay as
    // set.
    float speed = 7.0f;
    unsigned char level = 9;
    bool active = false;
    std::int32_t score = 11;

    int PushToScript(lua_State* state) override { return PushUserdata(state, this, pushAs); }
    // By default no class is registered under "Decoy"; the class test sets "Probe" instead.
    const char* pushAs = "Decoy";
};
}

TEST_F(ScriptTest, ObjectsReachTheirMethodsAndFieldsThroughTheBindingTable)
{
    // The class table must be registered in the state before any probe is pushed into it.
    RegisterScriptClass(main, "Probe", Probe::kMethods, Probe::kFields);
    Probe probe;
    probe.PushToScript(main);
    lua_setglobal(main, "probe");
    Run(R"(
        Sum = probe:Add(1, 2)
        Nothing = select('#', probe:Add(1))
        Before = string.format("%g %d %s %d", probe.Speed, probe.Level, tostring(probe.Active), probe.Score)
        probe.Speed = 2.25 probe.Level = 300 probe.Active = false probe.Score = 1e12
        Unknown = tostring(probe.Whatever)
        WriteError = select(2, pcall(function() probe.Whatever = 1 end))
        TypeError = select(2, pcall(function() probe.Speed = "fast" end))
    )");
    // With one argument, Add returns no results, so select('#') counts 0.
    EXPECT_EQ(GlobalString(main, "Sum"), "4.5");
    EXPECT_EQ(GlobalString(main, "Nothing"), "0") << "too few arguments: no result";
    EXPECT_EQ(GlobalString(main, "Before"), "1.5 200 true -7");
    EXPECT_EQ(probe.speed, 2.25f);
    // 300 is stored in the unsigned char as 300 & 0xFF, which is 44.
    EXPECT_EQ(probe.level, 300 & 0xFF);
    EXPECT_FALSE(probe.active);
    // 1e12 is beyond int32 range and is clamped to INT32_MAX, not wrapped.
    EXPECT_EQ(probe.score, 2147483647) << "out-of-range numbers saturate";
    EXPECT_EQ(GlobalString(main, "Unknown"), "nil");
    EXPECT_NE(GlobalString(main, "WriteError").find("Whatever"), std::string::npos);
    EXPECT_NE(GlobalString(main, "TypeError").find("number expected"), std::string::npos);

    // An engine object copied between states arrives as itself.
    lua_State* other = ScriptEngine::CreateMainState();
    ASSERT_NE(other, nullptr);
    // A second state gets the same class table, so a probe copied into it keeps its fields.
    RegisterScriptClass(other, "Probe", Probe::kMethods, Probe::kFields);
    lua_settop(main, 0);
    lua_getglobal(main, "probe");
    // The copied value is the same object, so reading Speed in the other state gives the 2.25
    // written above.
    ASSERT_EQ(LuaCopyValues(main, other, 0, 1), 1);
    lua_setglobal(other, "copied");
    ASSERT_EQ(luaL_dostring(other, "Speed = copied.Speed"), 0) << lua_tostring(other, -1);
    EXPECT_EQ(GlobalString(other, "Speed"), "2.25");
    lua_close(other);
}

TEST_F(ScriptTest, KeyboardAndMouseBindingTables)
{
    FakeInputHardware hw;
    Run(kConstructors);
    // The constructors run first so that GetPosition can return a marked Point2D.
    Input::RegisterScriptClasses(main);
    Core::RefPtr<Input::Keyboard> keyboard = Input::CreateKeyboard();
    Core::RefPtr<Input::Mouse> mouse = Input::CreateMouse();
    mouse->SetWindow(FakeWindow());
    keyboard->EndSettle();
    // The fake hardware is set up so the keyboard reports the results the Keys line expects.
    hw.keys[65] = true;
    hw.keys[160] = true;
    hw.keys[1] = true;
    // The sums are chosen so the mouse reports 12 and 34 in the Mouse line.
    hw.cursorX = 100 + 12;
    hw.cursorY = 50 + 479 - 34;
    keyboard->Update();
    // The first update sees the button already down while settling; it must be seen up once before
    // the next press counts as down.
    mouse->Update(); // settling: the button is down
    hw.keys[1] = false;
    mouse->Update(); // settled
    hw.keys[1] = true;
    mouse->Update();

    keyboard->PushToScript(main);
    lua_setglobal(main, "keyboard");
    mouse->PushToScript(main);
    lua_setglobal(main, "mouse");
    Run(R"(
        local p = mouse:GetPosition()
        Keys = string.format("%s %s %s %s %d %d %s %d", tostring(keyboard:IsPressed(53)), tostring(keyboard:IsTriggered(53)),
            tostring(keyboard:IsUp(53)), tostring(keyboard:AnyKey()), keyboard:GetPressed(), keyboard:GetTriggered(),
            tostring(select('#', keyboard:IsDown())), keyboard:GetKeyAsChar(53))
        Mouse = string.format("%s %g %g %d %d %s %s %s", p.className, p.X, p.Y, mouse:GetPositionX(), mouse:GetPositionY(),
            tostring(mouse:IsInWindow()), tostring(mouse:IsDown(0)), tostring(mouse:IsPressed(3)))
    )");
    // IsDown without a key returns no results, counted as 0, and GetKeyAsChar(53) returns 65.
    EXPECT_EQ(GlobalString(main, "Keys"), "true true false true 53 53 0 65");
    EXPECT_EQ(GlobalString(main, "Mouse"), "Point2D 12 34 12 34 true true false");

    // One device's functions called on the other do nothing.
    Run(R"(
        Crossed = select('#', keyboard.IsPressed(mouse, 53)) .. select('#', mouse.GetPositionX(keyboard))
            .. select('#', keyboard.AnyKey(mouse)) .. select('#', mouse.IsDown(keyboard, 0))
    )");
    // Each call passes the other device as self, and each returns no results, so the four counts
    // join to "0000".
    EXPECT_EQ(GlobalString(main, "Crossed"), "0000");
}

TEST_F(ScriptTest, CallsOnAnObjectOfAnotherClassOrADestroyedOneDoNothing)
{
    RegisterScriptClass(main, "Probe", Probe::kMethods, Probe::kFields);
    Probe probe;
    Probe source;
    source.speed = 4.0f;
    Decoy decoy;
    Decoy decoyAsProbe;
    // This Decoy is pushed under Probe's script name, so only a check of the real class can tell
    // it from a probe.
    decoyAsProbe.pushAs = "Probe"; // another class under the probe's script name
    Probe* doomed = new ("ScriptTest", __LINE__) Probe();
    Core::RefPtr<Probe> doomedHolder(doomed);
    const auto setGlobal = [this](Core::Base& object, const char* name) {
        ASSERT_EQ(object.PushToScript(main), 1);
        lua_setglobal(main, name);
    };
    setGlobal(probe, "probe");
    setGlobal(source, "source");
    setGlobal(decoy, "decoy");
    setGlobal(decoyAsProbe, "decoyAsProbe");
    setGlobal(*doomed, "doomed");
    // A userdata of another library that happens to hold an engine object's address.
    *static_cast<Probe**>(lua_newuserdata(main, sizeof(Probe*))) = &source;
    // The foreign userdata holds source's address but has another library's metatable, so it must
    // not be taken for source.
    luaL_newmetatable(main, "OtherLibrary.Handle");
    lua_setmetatable(main, -2);
    lua_setglobal(main, "foreign");
    // This drops the test's own reference; the cases below treat doomed as destroyed while its
    // userdata is still held by main.
    doomedHolder.Release(); // scripts still hold it

    // Each chunk must run without error and set Result; any write that reached the wrong object
    // shows up in the checks after the loop.
    const struct
    {
        const char* what;
        const char* chunk; // sets Result
        const char* result;
    } cases[] = {
        {"method on another class's object", "probe.SetSpeed(decoy, 99) Result = select('#', probe.Add(decoy, 0, 0))", "0"},
        {"method on a foreign userdata", "probe.SetSpeed(foreign, 99) Result = source.Speed", "4"},
        {"method on a destroyed object", "Result = select('#', doomed:Add(1, 2))", "0"},
        {"field write under a shared name", "decoyAsProbe.Speed = 99 Result = 'written'", "written"},
        {"field read under a shared name", "Result = tostring(decoyAsProbe.Speed)", "nil"},
        {"field read of a destroyed object", "Result = tostring(doomed.Score)", "nil"},
        {"field write of a destroyed object", "doomed.Score = 5 Result = 'written'", "written"},
        {"argument of a foreign userdata", "probe:CopyFrom(foreign) Result = probe.Speed", "1.5"},
        {"argument destroyed", "probe:CopyFrom(doomed) Result = probe.Speed", "1.5"},
        {"argument of another class", "probe:CopyFrom(decoy) Result = probe.Speed", "1.5"},
        {"a live probe still works", "Result = probe:Add(1, 2) .. ' ' .. source.Speed", "4.5 4"},
    };
    for (const auto& c : cases)
    {
        Run(c.chunk);
        EXPECT_EQ(GlobalString(main, "Result"), c.result) << c.what;
    }
    // Neither decoy was written, probe kept 1.5 because no CopyFrom took a value, and source kept
    // 4.
    EXPECT_EQ(decoy.speed, 7.0f);
    EXPECT_EQ(decoyAsProbe.speed, 7.0f);
    EXPECT_EQ(probe.speed, 1.5f);
    EXPECT_EQ(source.speed, 4.0f);

    // A destroyed object copied to another state arrives as nil, still counted.
    lua_State* other = ScriptEngine::CreateMainState();
    // The other state has no Probe class registered, yet the live probe is still found at index 2
    // by ObjectAt.
    ASSERT_NE(other, nullptr);
    lua_settop(main, 0);
    lua_getglobal(main, "doomed");
    lua_getglobal(main, "probe");
    // Both values count toward the 2 copied, even though the destroyed object arrives as nil.
    ASSERT_EQ(LuaCopyValues(main, other, 0, 2), 2);
    EXPECT_TRUE(lua_isnil(other, 1));
    EXPECT_EQ(ScriptBinding::ObjectAt(other, 2), &probe);
    lua_close(other);
}

TEST_F(ScriptTest, ClosedFunctionsAreAbsentFromScripts)
{
    // Each name goes through type(), so a removed global, field or string method gives "nil" and
    // not an error.
    const char* const closed[] = {"getmetatable", "getfenv", "setfenv", "newproxy",
                                  "collectgarbage", "string.dump", "('').dump"};
    for (const char* name : closed)
    {
        const std::string chunk = std::string("Result = type(") + name + ")";
        Run(chunk.c_str());
        EXPECT_EQ(GlobalString(main, "Result"), "nil") << name;
    }

    // A state that opens every library still cannot reach an object's metatable.
    lua_State* open = luaL_newstate();
    // Even with every standard library open, getmetatable returns a string, so the binding's
    // metatable carries a __metatable field that hides the table from scripts.
    ASSERT_NE(open, nullptr);
    luaL_openlibs(open);
    RegisterScriptClass(open, "Probe", Probe::kMethods, Probe::kFields);
    Probe probe;
    probe.PushToScript(open);
    lua_setglobal(open, "probe");
    ASSERT_EQ(luaL_dostring(open, "Result = type(getmetatable(probe))"), 0) << lua_tostring(open, -1);
    EXPECT_EQ(GlobalString(open, "Result"), "string");
    lua_close(open);
}

TEST_F(ScriptTest, ObjectUserdataLiveAndDieWithTheirStateOrTheirObject)
{
    RegisterScriptClass(main, "Probe", Probe::kMethods, Probe::kFields);
    Probe probe;
    // Pushed many times, collected, pushed again: every userdata reaches the object.
    for (int i = 0; i < 3; ++i)
    {
        // Each pass pushes a new userdata and collects the old one; Add(1, 1) must still give 1 +
        // 1 + 1.5 = 3.5 through the newest one.
        ASSERT_EQ(probe.PushToScript(main), 1);
        lua_setglobal(main, "probe");
        lua_gc(main, LUA_GCCOLLECT, 0);
        Run("Result = probe:Add(1, 1)");
        EXPECT_EQ(GlobalString(main, "Result"), "3.5");
    }
    // With every userdata collected, a fresh push must still resolve to the same object.
    Run("probe = nil");
    lua_gc(main, LUA_GCCOLLECT, 0);
    ASSERT_EQ(probe.PushToScript(main), 1);
    EXPECT_EQ(ScriptBinding::ObjectAt(main, -1), &probe);
    lua_pop(main, 1);

    // A class without a registered table is still pushed and still reachable.
    Decoy decoy;
    // Decoy has no registered class table, yet its push succeeds and ObjectAt still finds it.
    ASSERT_EQ(decoy.PushToScript(main), 1);
    EXPECT_EQ(ScriptBinding::ObjectAt(main, -1), &decoy);
    lua_pop(main, 1);

    // The state closed first, then the object; and the object first, then the state.
    lua_State* first = ScriptEngine::CreateMainState();
    // outlives is pushed twice into first, then first is closed before the object is released.
    ASSERT_NE(first, nullptr);
    auto* outlives = new ("ScriptTest", __LINE__) Probe();
    Core::RefPtr<Probe> holder(outlives);
    outlives->PushToScript(first);
    outlives->PushToScript(first);
    lua_close(first);
    holder.Release();

    lua_State* second = ScriptEngine::CreateMainState();
    ASSERT_NE(second, nullptr);
    auto* dies = new ("ScriptTest", __LINE__) Probe();
    holder = dies;
    dies->PushToScript(second);
    // Releasing the last C++ reference while the userdata is still on second's stack makes
    // ObjectAt return null for it.
    holder.Release();
    EXPECT_EQ(ScriptBinding::ObjectAt(second, -1), nullptr);
    lua_close(second);
}

TEST_F(ScriptTest, ScriptsCannotRedirectTheThreadToScriptMap)
{
    RegisterScriptClass(main, "Probe", Probe::kMethods, Probe::kFields);
    LuaScript* script = ScriptEngine::CreateScript();
    Probe probe;
    probe.PushToScript(main);
    lua_setglobal(main, "probe");
    // Every global under a userdata key now names the probe, and the rest are dropped.
    Run("for k in pairs(_G) do if type(k) == 'userdata' then _G[k] = probe end end");
    // Overwriting every userdata-keyed global with the probe, and then removing them all, must
    // leave FromThread still mapping the script's thread to the script.
    EXPECT_EQ(LuaScript::FromThread(script->GetThread()), script);
    Run("for k in pairs(_G) do if type(k) == 'userdata' then _G[k] = nil end end");
    EXPECT_EQ(LuaScript::FromThread(script->GetThread()), script);
}
