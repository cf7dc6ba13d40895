// Hostile walker scripts: each ends with one error on stderr naming its file and line, the
// walker goes on without a script and the level's script keeps running. A precompiled
// script is refused with the script-error message and the program is told to end.
#include "ScriptStateSupport.h"

#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Level.h"
#include "pal/PAL_MessageBox.h"
#include "pal/PAL_MessagePump.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace ScriptStateTest;

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct Hostile {
    const char* name;
    const char* update; // the body of the walker's Update (line 3 of the script)
    const char* says;   // part of the one error line
};

// Line 3 is where each body starts.
const Hostile kHostile[] = {
    {"endless loop", "while true do end", "instruction budget"},
    {"endless loop under pcall", "while true do pcall(function() while true do end end) end", "instruction budget"},
    {"unbounded allocation", "local t = {} while true do t[#t + 1] = string.rep('x', 65536) .. #t end", "memory"},
    {"os.execute", "os.execute('touch /tmp/velmora-hostile')", "os"},
    {"io.open", "io.open('/etc/passwd')", "io"},
    {"require", "require('socket')", "require"},
    {"wrong-class userdata", "local p = self.GetPosition(self:GetLayer()) p.X = 1", "index"},
    {"destroyed-object userdata", "local p = post:GetPosition() p.X = p.X + 1", "index"},
    {"missing arguments", "self:SetPosition() local p = self:GetCollidedSpriteData() print(p.id)", "index"},
};

TEST(ScriptHostile, EachHostileScriptEndsWithOneErrorAndTheLevelRunsOn)
{
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(h.name);
        const std::string file = "test_hostile.lua";
        WriteScript(file, std::string("ticks = 0\nfunction Update(dt)\n") + h.update + "\nticks = ticks + 1\nend\n");
        WriteScript("test_level_ticks.lua", "frames = 0\nfunction Update() frames = frames + 1 end\n");
        World world({"test_level_ticks.lua", file});
        world.Frames(1);
        // The walker holds the post, which then leaves the level and is deleted.
        ASSERT_NE(nullptr, world.Named("post"));
        world.Named("walker")->GetScriptEngine()->SetGlobalObject("post", world.Named("post"));
        const bool destroyPost = std::string(h.name) == "destroyed-object userdata";
        if (destroyPost)
            world.Named("post")->Destroy();
        testing::internal::CaptureStderr();
        world.Frames(20);
        const std::string errors = testing::internal::GetCapturedStderr();
        Orvane::GameObject* walker = world.Named("walker");
        ASSERT_NE(nullptr, walker);
        LuaScript* script = walker->GetScriptEngine();
        ASSERT_NE(nullptr, script);
        EXPECT_TRUE(script->HasFailed());
        EXPECT_EQ(1, Count(errors, "Script error")) << errors;
        EXPECT_EQ(1, Count(errors, "test_hostile.lua:3:")) << errors;
        EXPECT_NE(std::string::npos, errors.find(h.says)) << errors;
        // The first frame built the level; each of the next 20 updated it.
        EXPECT_EQ(20.0, Global(world.game->GetCurrentLevel()->GetScriptEngine(), "frames"));
        EXPECT_LT(ScriptEngine::GetMemoryInUse(), ScriptEngine::GetMemoryCap() / 2);
    }
}

// The level calls into the walker's script; the walker's function never ends. The walker
// alone is stopped (its own budget), and the level's script goes on.
TEST(ScriptHostile, AnEndlessFunctionCalledFromAnotherScriptStopsOnlyItsOwnScript)
{
    WriteScript("test_endless_callee.lua", "calls = 0\nfunction Nudge(p)\ncalls = calls + 1 while true do end\nend\n");
    World world({"test_level.lua", "test_endless_callee.lua"});
    world.Frames(1);
    testing::internal::CaptureStderr();
    world.Frames(10);
    const std::string errors = testing::internal::GetCapturedStderr();
    LuaScript* walker = world.Named("walker")->GetScriptEngine();
    LuaScript* level = world.game->GetCurrentLevel()->GetScriptEngine();
    EXPECT_TRUE(walker->HasFailed());
    EXPECT_FALSE(level->HasFailed());
    EXPECT_EQ(1, Count(errors, "Script error")) << errors;
    EXPECT_EQ(1, Count(errors, "test_endless_callee.lua:3:")) << errors;
    EXPECT_EQ(10.0, Global(level, "frames")); // the first frame built the level
    // The stopped function answered nothing: the level's variable took no value.
    EXPECT_TRUE(std::isnan(Global(level, "lastAnswer")));
}

TEST(ScriptHostile, APrecompiledScriptShowsTheScriptErrorAndEndsTheProgram)
{
    // A precompiled chunk, made by a plain interpreter outside the sandbox.
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    ASSERT_EQ(0, luaL_dostring(plain, "return string.dump(function() x = 1 end)"));
    size_t length = 0;
    const char* bytes = lua_tolstring(plain, -1, &length);
    WriteScript("test_bytecode.lua", std::string(bytes, length));
    lua_close(plain);

    std::string caption;
    std::string text;
    PAL::MessageBoxHook previous = PAL::SetMessageBoxHook([&](const char* c, const char* t, int, int) {
        caption = c;
        text = t;
        return PAL::kAnswerOk;
    });
    World world({"", "test_bytecode.lua"});
    world.Frames(1);
    PAL::SetMessageBoxHook(previous);
    EXPECT_EQ("Script Error", caption);
    EXPECT_NE(std::string::npos, text.find("precompiled")) << text;
    Orvane::GameObject* walker = world.Named("walker");
    ASSERT_NE(nullptr, walker);
    EXPECT_TRUE(walker->GetScriptEngine() == nullptr || walker->GetScriptEngine()->IsNotLoaded());
    SDL_PumpEvents();
    EXPECT_TRUE(SDL_HasEvent(PAL::GetQuitEventType()));
}

} // namespace
