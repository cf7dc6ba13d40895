// Hostile walker scripts: each ends with one error on stderr naming its file and line, the
// walker goes on without a script and the level's script keeps running. A precompiled
// script is refused with the script-error message and the program is told to end.
#include "ScriptStateSupport.h"

#include "collision2d/Collision_DynamicObject.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_ManagedObjects.h"
#include "framework/Orvane_ParticleEmitter.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_Sprite.h"
#include "pal/PAL_MessageBox.h"
#include "pal/PAL_MessagePump.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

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
    {"unbounded allocation", "local t, s = {}, string.rep('x', 65536) while true do t[#t + 1] = #t .. s end", "memory"},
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

// Ends the test program, naming the case, when the case has not ended within the limit: a
// case that hangs must fail as itself, not as the whole test's time-out.
class Deadline {
public:
    Deadline(std::string name, std::chrono::seconds limit) : m_name(std::move(name))
    {
        m_watch = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                std::printf("FAILED: the case \"%s\" ran past %lld s\n", m_name.c_str(),
                            static_cast<long long>(limit.count()));
                std::fflush(stdout);
                std::_Exit(1);
            }
        });
    }
    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_watch.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::string m_name;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watch;
};

enum class Stopped { Level, Walker, Emitter };

struct Escape {
    const char* name;
    const char* level;   // the level's script after its frame counter; may be empty
    const char* walker;  // the walker's script; may be empty
    const char* emitter; // an emitter's script, asked for its position every frame; may be empty
    Stopped stopped;
    const char* says; // part of the one error line
};

// Every case once escaped the protected calls (the program aborted) or the budget (the
// frame hung). The level counts its frames in "frames"; the walker may be called "walker".
const Escape kEscapes[] = {
    // Every script's look-ups fall back to the shared globals: a metatable there would
    // run one script's code in all the others' (the look-up itself is protected: below).
    {"a metatable on the shared globals", "", "setmetatable(_G, {__index = function() error('no such global') end})",
     "", Stopped::Walker, "protected metatable"},
    {"an emitter's results that are not numbers", "", "",
     "function GetPositionAndDirection() return {X = 'left'}, {} end", Stopped::Emitter, "must be a number"},
    {"an emitter's results whose fields never end", "", "",
     "function GetPositionAndDirection()\n"
     "  local t = setmetatable({}, {__index = function() while true do end end}) return t, t\nend",
     Stopped::Emitter, "instruction budget"},
    {"a callee's result whose fields error",
     "local w = self:GetGameObjectsByName('walker')[1] if w then answer = w:ObjectFunction('Give', 1) end",
     "function Give() return setmetatable({}, {__index = function() error('result index') end}) end", "",
     Stopped::Walker, "result index"},
    {"a callee's result whose fields never end",
     "local w = self:GetGameObjectsByName('walker')[1] if w then answer = w:ObjectFunction('Give', 1) end",
     "function Give() return setmetatable({}, {__index = function() while true do end end}) end", "", Stopped::Walker,
     "instruction budget"},
    {"ObjectFunction on its own object in a loop", "",
     "function Noop() end\nfunction Update() while true do self:ObjectFunction('Noop') end end", "", Stopped::Walker,
     "instruction budget"},
    {"a costly function of another script called 200 times in one frame",
     "local w = self:GetGameObjectsByName('walker')[1] if w then for i = 1, 200 do w:ObjectFunction('Work', 1) end end",
     "ticks = 0\nfunction Update() ticks = ticks + 1 end\n"
     "function Work() local x = 0 for i = 1, 2000000 do x = x + i end return x end",
     "", Stopped::Level, "instruction budget"},
    {"a scripted object cloning itself in a loop", "",
     "function OnClone() copy = true end\n"
     "function Update() if copy then return end while true do self:Clone() end end",
     "", Stopped::Walker, "test_escape_walker.lua:2: "},
    {"string.rep of nothing, then past the size limit", "",
     "function Update() local s = string.rep('', 2^31 - 1) .. string.rep('x', 2^31 - 1) end", "", Stopped::Walker,
     "too large"},
    {"a pattern of nested repetitions that backtracks for ever", "",
     "function Update() string.find(('a'):rep(60), ('a*'):rep(40) .. 'b') end", "", Stopped::Walker,
     "instruction budget"},
    {"a pattern whose optional items recurse past the C stack", "",
     "function Update() string.find(('a'):rep(5e5), ('a?'):rep(5e5)) end", "", Stopped::Walker, "pattern too complex"},
    {"gsub building a result past the size limit", "",
     "function Update() local s = ('x'):rep(2^20) s = s:gsub('x', 'yyyyy') end", "", Stopped::Walker, "too large"},
    {"table.concat building a result past the size limit", "",
     "function Update() local t = {} for i = 1, 64 do t[i] = ('x'):rep(2^16) end table.concat(t, ('-'):rep(2^16)) end",
     "", Stopped::Walker, "too large"},
    // Work the library or the interpreter does in C in proportion to its input, repeated
    // by a loop of a few instructions (each once ran for minutes or for ever).
    {"a queue of a million numbers made with table.insert and table.remove", "",
     "t = {} for i = 1, 1e6 do t[i] = i end\n"
     "function Update() while true do table.insert(t, 1, 0) table.remove(t, 1) end end",
     "", Stopped::Walker, "instruction budget"},
    {"table.insert at a position far below the table", "",
     "function Update() local t = {} while true do table.insert(t, -2^31 + 2, 0) end end", "", Stopped::Walker,
     "instruction budget"},
    {"table.sort of a million numbers", "",
     "t = {} for i = 1, 1e6 do t[i] = -i end\nfunction Update() while true do table.sort(t) end end", "",
     Stopped::Walker, "instruction budget"},
    {"table.sort with a library function as the order", "",
     "t = {} for i = 1, 1e5 do t[i] = i % 7 end\nfunction Update() while true do table.sort(t, rawequal) end end",
     "", Stopped::Walker, "instruction budget"},
    {"table.maxn and table.foreach over a million keys", "",
     "t = {} for i = 1, 1e6 do t[i] = i end\n"
     "function Update() while true do table.maxn(t) table.foreach(t, math.randomseed) table.foreachi(t, math.randomseed) end end",
     "", Stopped::Walker, "instruction budget"},
    {"unpack, select, string.char and math.max of thousands of values", "",
     "t = {} for i = 1, 7000 do t[i] = 65 end\n"
     "function Update() while true do select('#', unpack(t)) string.char(unpack(t)) math.max(unpack(t)) end end",
     "", Stopped::Walker, "instruction budget"},
    {"comparing two 4 MB strings that differ in the last byte", "",
     "a = ('x'):rep(2^22) b = ('x'):rep(2^22 - 1) .. 'y'\nfunction Update() while true do local c = a < b end end",
     "", Stopped::Walker, "instruction budget"},
    {"comparing 8 MB strings built by ..", "",
     "a = ('x'):rep(2^22) c = a .. a d = a .. ('x'):rep(2^22 - 1) .. 'y'\n"
     "function Update() while true do local e = c <= d end end",
     "", Stopped::Walker, "instruction budget"},
    {"comparing long strings inside a coroutine", "",
     "a = ('x'):rep(2^22) b = ('x'):rep(2^22 - 1) .. 'y'\n"
     "function Update() coroutine.wrap(function() while true do local c = a < b end end)() end",
     "", Stopped::Walker, "instruction budget"},
    {"joining 4 MB strings whose 8 MB result exists", "",
     "a = ('x'):rep(2^22) c = a .. a\nfunction Update() while true do local d = a .. a end end", "",
     Stopped::Walker, "instruction budget"},
    {"the whole of a 4 MB string by string.sub", "",
     "a = ('x'):rep(2^22)\nfunction Update() while true do local s = a:sub(1, -1) end end", "", Stopped::Walker,
     "instruction budget"},
    {"upper, lower, reverse, format and byte of a 4 MB string", "",
     "a = ('x'):rep(2^22) A = a:upper() R = a:reverse()\n"
     "function Update() while true do a:upper() A:lower() a:reverse() ('%s'):format(a) a:byte(1, 7000) end end",
     "", Stopped::Walker, "instruction budget"},
    {"arithmetic on a string of a number and 4 MB of spaces", "",
     "s = '1' .. (' '):rep(2^22 - 1)\nfunction Update() while true do local n = s + 0 end end", "", Stopped::Walker,
     "instruction budget"},
    {"tonumber of a 4 MB number", "",
     "s = ('1'):rep(2^22)\nfunction Update() while true do local n = tonumber(s) end end", "", Stopped::Walker,
     "instruction budget"},
    {"compiling a 4 MB chunk", "",
     "s = '--' .. ('x'):rep(2^22 - 2)\nfunction Update() while true do loadstring(s) end end", "", Stopped::Walker,
     "instruction budget"},
};

TEST(ScriptHostile, EveryEscapeEndsWithOneErrorLineAndTheLevelRunsOn)
{
    for (const Escape& e : kEscapes) {
        SCOPED_TRACE(e.name);
        std::printf("case: %s\n", e.name);
        std::fflush(stdout);
        Deadline deadline(e.name, std::chrono::seconds(20));
        WriteScript("test_escape_level.lua",
                    std::string("frames = 0\nfunction Update()\nframes = frames + 1\n") + e.level + "\nend\n");
        WriteScript("test_escape_walker.lua", e.walker);
        WriteScript("test_escape_emitter.lua", e.emitter);
        testing::internal::CaptureStderr();
        {
            World world({"test_escape_level.lua", *e.walker != '\0' ? "test_escape_walker.lua" : ""});
            world.Frames(1);
            Core::RefPtr<Orvane::ParticleEmitter> emitter;
            if (*e.emitter != '\0') {
                emitter = new Orvane::ParticleEmitter();
                emitter->SetScriptFileName("test_escape_emitter.lua");
                emitter->RunScript();
            }
            for (int frame = 0; frame < 5; ++frame) {
                world.Frames(1);
                if (emitter) {
                    Math::Vector2D position(1.0f, 2.0f);
                    Math::Vector2D direction(0.0f, 1.0f);
                    emitter->GetPositionAndDirection(0.5f, position, direction);
                    // A script that failed answers nothing: the outputs stay as given.
                    EXPECT_EQ(1.0f, position.x);
                    EXPECT_EQ(2.0f, position.y);
                    EXPECT_EQ(1.0f, direction.y);
                }
            }
            const std::string errors = testing::internal::GetCapturedStderr();
            LuaScript* level = world.game->GetCurrentLevel()->GetScriptEngine();
            ASSERT_NE(nullptr, level);
            Orvane::GameObject* walker = world.Named("walker");
            ASSERT_NE(nullptr, walker);
            LuaScript* walkerScript = walker->GetScriptEngine();
            const char* file = "test_escape_walker.lua";
            LuaScript* stopped = walkerScript;
            if (e.stopped == Stopped::Emitter) {
                file = "test_escape_emitter.lua";
                stopped = emitter->GetScriptEngine();
            } else if (e.stopped == Stopped::Level) {
                file = "test_escape_level.lua";
                stopped = level;
            }
            ASSERT_NE(nullptr, stopped);
            EXPECT_TRUE(stopped->HasFailed());
            EXPECT_EQ(1, Count(errors, "Script error")) << errors;
            EXPECT_TRUE(std::regex_search(
                errors, std::regex(std::string("Script error in [^\\n]*") + file + ": [^\\n]*" + file + ":[0-9]+:")))
                << errors;
            EXPECT_NE(std::string::npos, errors.find(e.says)) << errors;
            if (e.stopped == Stopped::Level) {
                // The level's script stopped in its first update; the walker's ran on.
                ASSERT_NE(nullptr, walkerScript);
                EXPECT_FALSE(walkerScript->HasFailed());
                EXPECT_EQ(5.0, Global(walkerScript, "ticks"));
            } else {
                // The level's script ran every frame and was not stopped.
                EXPECT_FALSE(level->HasFailed());
                EXPECT_EQ(5.0, Global(level, "frames")); // the first frame built the level
            }
            EXPECT_LT(ScriptEngine::GetMemoryInUse(), ScriptEngine::GetMemoryCap() / 2);
            emitter = nullptr;
        }
    }
}

// Work charged inside one instruction (here a comparison of two 4 MB strings) that spends
// the budget stops the running thread before its next instruction, in the script's own
// thread and in a coroutine it resumed: the budget pays for about 38 such comparisons, and a
// stop left to the count hook would let some 90 more loops run (each moving the walker).
TEST(ScriptHostile, WorkThatSpendsTheBudgetStopsTheScriptAtItsNextInstruction)
{
    const struct {
        const char* name;
        const char* update;
    } cases[] = {
        {"the script's thread", "spin()"},
        {"a coroutine", "coroutine.wrap(spin)()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Deadline deadline(std::string("work spending the budget in ") + c.name, std::chrono::seconds(20));
        WriteScript("test_spin.lua", std::string("a = ('x'):rep(2^22) b = ('x'):rep(2^22 - 1) .. 'y' n = 0\n"
                                                 "function spin()\n"
                                                 "  while true do local c = a < b n = n + 1 self:SetPositionX(n) end\n"
                                                 "end\n"
                                                 "function Update() ") +
                                         c.update + " end\n");
        WriteScript("test_level_ticks.lua", "frames = 0\nfunction Update() frames = frames + 1 end\n");
        World world({"test_level_ticks.lua", "test_spin.lua"});
        world.Frames(1);
        testing::internal::CaptureStderr();
        world.Frames(2);
        const std::string errors = testing::internal::GetCapturedStderr();
        Orvane::GameObject* walker = world.Named("walker");
        ASSERT_NE(nullptr, walker);
        EXPECT_TRUE(walker->GetScriptEngine()->HasFailed());
        EXPECT_EQ(1, Count(errors, "instruction budget")) << errors;
        EXPECT_GE(walker->GetPositionX(), 30.0f);
        EXPECT_LE(walker->GetPositionX(), 40.0f);
    }
}

// A library call runs no instruction of the script's, whatever it does in C: its work is
// paid for by itself, and the budget pays for a bounded number of such calls (the walker
// shows how many were made before the stop). Unpaid, each would cost
// about as much as one instruction, and the loop would run hundreds of times longer. So
// does a call of an engine method, which takes some fifty instructions' time, an error a
// protected call catches (its message made, the calls it ends unwound) and a compile.
TEST(ScriptHostile, TheBudgetPaysForABoundedNumberOfLibraryCalls)
{
    const struct {
        const char* call;
        int most;
    } cases[] = {
        {"math.randomseed(1)", 50000},     // about 200 instructions' time each
        {"unpack(u)", 2500},               // a thousand values pushed
        {"s:byte(1, -1)", 2500},           // a thousand values pushed
        {"table.maxn(u)", 2500},           // a thousand keys visited
        {"table.sort(u, rawequal)", 100},  // a thousand elements sorted, each comparison a call
        {"self:GetID()", 100000},          // with the loop's SetPositionX, two calls of engine methods
        {"pcall(string.sub, 'x')", 20000}, // each an error caught: about a thousand instructions' time
        {"xpcall(error, tostring)", 20000},
        {"coroutine.resume(coroutine.create(function() error() end))", 20000},
        {"tonumber(s, 36)", 12000},        // a thousand digits read in a base other than 10
        {"tonumber('z')", 130000},         // a number read out of a string, however short
        {"loadstring('return 1')", 40000}, // a compile, however short: about 500 instructions' time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Deadline deadline(c.call, std::chrono::seconds(20));
        WriteScript("test_calls.lua",
                    std::string("u = {} for i = 1, 1000 do u[i] = i end s = ('x'):rep(1000) n = 0\n"
                                "function Update()\n"
                                "  while true do ") +
                        c.call + " n = n + 1 self:SetPositionX(n) end\nend\n");
        WriteScript("test_level_ticks.lua", "frames = 0\nfunction Update() frames = frames + 1 end\n");
        World world({"test_level_ticks.lua", "test_calls.lua"});
        world.Frames(1);
        testing::internal::CaptureStderr();
        world.Frames(2);
        const std::string errors = testing::internal::GetCapturedStderr();
        Orvane::GameObject* walker = world.Named("walker");
        ASSERT_NE(nullptr, walker);
        EXPECT_TRUE(walker->GetScriptEngine()->HasFailed());
        EXPECT_EQ(1, Count(errors, "instruction budget")) << errors;
        EXPECT_GT(walker->GetPositionX(), 0.0f);
        EXPECT_LE(walker->GetPositionX(), static_cast<float>(c.most));
        EXPECT_EQ(2.0, Global(world.game->GetCurrentLevel()->GetScriptEngine(), "frames"));
    }
}

// A group of mounted sprites on the walker's layer, each with a collision proxy as the
// level's own objects have: "root" carries all the others, "member" is the last of them
// (the root itself in a group of one); "extra" is a sprite of no group.
struct Group {
    Orvane::GameObject* root = nullptr;
    Orvane::GameObject* member = nullptr;
    Orvane::GameObject* extra = nullptr;
};

Orvane::Sprite* AddSprite(Orvane::Layer& layer, const std::string& name)
{
    auto* sprite = new Orvane::Sprite();
    sprite->SetName(name.c_str());
    sprite->SetCollisionActorIndex(0);
    auto* proxy = new Collision2D::DynamicObject();
    proxy->SetCollisionActor(Orvane::GetGame()->GetCollisionAsset(0), 0, 0);
    sprite->AttachCollisionObject(proxy, layer.GetCollisionId());
    layer.AddGameObject(sprite);
    return sprite;
}

Group AddGroup(World& world, uint32_t size)
{
    Orvane::Layer& layer = *world.Named("walker")->GetLayer();
    Group group;
    group.root = AddSprite(layer, "root");
    group.member = group.root;
    for (uint32_t i = 1; i < size; ++i) {
        group.member = AddSprite(layer, "member" + std::to_string(i));
        EXPECT_TRUE(group.root->Mount(group.member));
    }
    group.extra = AddSprite(layer, "extra");
    return group;
}

// The seconds of the world's next frame, in which the level script's Update loops until
// the budget stops it, and the lines it wrote to the standard error.
double TimeStoppedFrame(World& world, std::string& errors)
{
    LuaScript* level = world.game->GetCurrentLevel()->GetScriptEngine();
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    world.Frames(1);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(level->HasFailed());
    EXPECT_EQ(1, Count(errors, "instruction budget")) << errors.substr(0, 2000);
    return took.count();
}

// A level script's Update that calls into the engine in an endless loop on a group of
// mounted objects as large as Mount allows ends within a few times the same loop on a lone
// object (or a pair, for the mounts), each the fastest of a few runs: the objects a walk
// over the group reaches are charged to the call. A refused Mount is told of a few times
// and once more in one line, however often the loop asks.
TEST(ScriptHostile, LoopsOverAGroupOfMountedObjectsEndAboutAsSoonAsOnALoneObject)
{
    const struct {
        const char* name;
        const char* loop;
        uint32_t lone; // the objects of the reference's group
    } rows[] = {
        {"moving the root", "n = n + 1 root:SetPositionX(n)", 1},
        {"turning the root", "n = n + 1 root:SetRotationAngle(n)", 1},
        {"unmounting one object and mounting it again", "root:UnMount(member) root:Mount(member)", 2},
        {"a mount refused: the group is full", "root:Mount(extra)", 2},
        {"a mount refused: it would make a loop", "member:Mount(root)", 2},
    };
    constexpr double kFewTimes = 3.0;
    constexpr int kRuns = 3;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Deadline deadline(std::string("a loop ") + row.name, std::chrono::seconds(120));
        WriteScript("test_mount_loop.lua", std::string("function Update()\n"
                                                       "  if root == nil then return end\n"
                                                       "  local n = 0 while true do ") +
                                               row.loop + " end\nend\n");
        // One run: the seconds of the frame whose Update loops until it is stopped.
        const auto run = [&](uint32_t size) {
            World world({"test_mount_loop.lua", ""});
            world.Frames(1);
            const Group group = AddGroup(world, size);
            world.Frames(1);
            LuaScript* level = world.game->GetCurrentLevel()->GetScriptEngine();
            level->SetGlobalObject("root", group.root);
            level->SetGlobalObject("member", group.member);
            level->SetGlobalObject("extra", group.extra);
            std::string errors;
            const double took = TimeStoppedFrame(world, errors);
            EXPECT_EQ(1, Count(errors, "Script error")) << errors;
            EXPECT_LE(Count(errors, "\n"), 5) << errors.substr(0, 2000);
            EXPECT_LE(Count(errors, "was not mounted"), 3) << errors.substr(0, 2000);
            return took;
        };
        double lone = run(row.lone);
        for (int i = 1; i < kRuns; ++i)
            lone = std::min(lone, run(row.lone));
        double group = run(Orvane::GameObject::kMaxMountGroup);
        for (int i = 1; i < kRuns && group > kFewTimes * lone; ++i)
            group = std::min(group, run(Orvane::GameObject::kMaxMountGroup));
        std::printf("%s: %.3f s on a group of 256, %.3f s on a lone object\n", row.name, group, lone);
#if !defined(__SANITIZE_ADDRESS__)
        // The charges are weighed against the optimised build's work: the sanitizers price
        // every memory read, and a walk over a group reads many more than a lone object's call.
        EXPECT_LT(group, kFewTimes * lone);
#endif
    }
}

// A managed link refused in an endless loop (it would make the object hold its own owner)
// is told of a few times and once more in one line, however often the loop asks.
TEST(ScriptHostile, AManagedLinkRefusedInALoopIsToldAFewTimes)
{
    Deadline deadline("a managed link refused in a loop", std::chrono::seconds(120));
    WriteScript("test_managed_loop.lua", "function Update()\n"
                                         "  if root == nil then return end\n"
                                         "  root:AddManagedObject(member, 'member')\n"
                                         "  while true do member:AddManagedObject(root, 'back') end\n"
                                         "end\n");
    World world({"test_managed_loop.lua", ""});
    world.Frames(1);
    const Group group = AddGroup(world, 2);
    world.Frames(1);
    LuaScript* level = world.game->GetCurrentLevel()->GetScriptEngine();
    level->SetGlobalObject("root", group.root);
    level->SetGlobalObject("member", group.member);
    std::string errors;
    TimeStoppedFrame(world, errors);
    EXPECT_EQ(1, Count(errors, "Script error")) << errors.substr(0, 2000);
    EXPECT_EQ(3, Count(errors, "was not handed")) << errors.substr(0, 2000);
    EXPECT_LE(Count(errors, "\n"), 5) << errors.substr(0, 2000);
}

// The objects of a row of the managed-walk tables, outside any layer: the level script has
// "owner" manage "x", and the walks of that add go over the links the row built.
struct ManagedWalk {
    std::vector<Core::RefPtr<Core::Object>> held; // kept until the run ends
    Core::Object* owner = nullptr;
    Core::Object* x = nullptr;
};

// x manages `below` sprites; when managedAlready, another sprite manages x already, and an
// add walks x's links (to see whether x holds the owner) and is refused, as x has an owner.
// The owner is a lone sprite.
ManagedWalk XManaging(uint32_t below, bool managedAlready)
{
    ManagedWalk walk;
    const Core::RefPtr<Orvane::Sprite> x(new Orvane::Sprite());
    const Core::RefPtr<Orvane::Sprite> owner(new Orvane::Sprite());
    x->SetName("x");
    owner->SetName("owner");
    for (uint32_t i = 0; i < below; ++i)
        EXPECT_TRUE(x->AddManagedObject(new Orvane::Sprite(), "below"));
    walk.held = {x, owner};
    if (managedAlready) {
        const Core::RefPtr<Orvane::Sprite> first(new Orvane::Sprite());
        EXPECT_TRUE(first->AddManagedObject(x.Get(), "x"));
        walk.held.push_back(first);
    }
    walk.owner = owner.Get();
    walk.x = x.Get();
    return walk;
}

// The owner is the emitter of a particle system standing `deep` links below the first of a
// chain of sprites that each manage the next, and held by `sharing` more particle systems
// (managed by nobody) too; x is a lone sprite. An add walks up from the emitter through every
// system holding it, and is refused when the emitter stands 256 links deep already.
ManagedWalk EmitterDeep(uint32_t deep, uint32_t sharing)
{
    ManagedWalk walk;
    const Core::RefPtr<Orvane::Sprite> root(new Orvane::Sprite());
    Orvane::GameObject* last = root.Get();
    for (uint32_t i = 1; i < deep; ++i) {
        auto* link = new Orvane::Sprite();
        EXPECT_TRUE(last->AddManagedObject(link, "next"));
        last = link;
    }
    const Core::RefPtr<Orvane::ParticleEmitter> emitter(new Orvane::ParticleEmitter());
    auto* system = new Orvane::ParticleSystem();
    system->SetEmitter(emitter);
    EXPECT_TRUE(last->AddManagedObject(system, "next"));
    walk.held = {root, emitter};
    for (uint32_t i = 0; i < sharing; ++i) {
        const Core::RefPtr<Orvane::ParticleSystem> other(new Orvane::ParticleSystem());
        other->SetEmitter(emitter);
        walk.held.push_back(other);
    }
    const Core::RefPtr<Orvane::Sprite> x(new Orvane::Sprite());
    x->SetName("x");
    walk.held.push_back(x);
    walk.owner = emitter.Get();
    walk.x = x.Get();
    return walk;
}

// A level script's Update that asks in an endless loop for an add the managed links refuse
// ends within a few times the loop refused at once (x is managed already, and manages
// nothing), each the fastest of a few runs, whatever the walks of that add go over: the lists
// a walk meets are charged to the call. The refusal is told of a few times and once more in
// one line, however often the loop asks.
TEST(ScriptHostile, LoopsOfRefusedManagedLinksEndAboutAsSoonAsOneRefusedAtOnce)
{
    const char* const kManaged = "another object manages it already";
    const char* const kTooDeep = "managed objects nest at most 256 deep";
    const struct {
        const char* name;
        std::function<ManagedWalk()> build;
        const char* refusal;
    } rows[] = {
        {"x is managed already (the reference)", [] { return XManaging(0, true); }, kManaged},
        {"an emitter held by one particle system 256 links deep", [] { return EmitterDeep(256, 0); }, kTooDeep},
        {"an emitter held by one particle system 256 links deep and 1,000 more",
         [] { return EmitterDeep(256, 1000); }, kTooDeep},
        {"x manages 4,000 objects and is managed already", [] { return XManaging(4000, true); }, kManaged},
        {"x manages 10,000 objects and is managed already", [] { return XManaging(10000, true); }, kManaged},
    };
    constexpr double kFewTimes = 3.0;
    constexpr int kRuns = 3;
    WriteScript("test_managed_walk_loop.lua", "function Update()\n"
                                              "  if owner == nil then return end\n"
                                              "  while true do owner:AddManagedObject(x, 'x') end\n"
                                              "end\n");
    // One run: the seconds of the frame whose Update loops until it is stopped.
    const auto run = [&](const std::function<ManagedWalk()>& build, const char* refusal) {
        World world({"test_managed_walk_loop.lua", ""});
        world.Frames(1);
        const ManagedWalk walk = build();
        const std::size_t held = Orvane::ManagedObjectsOf(walk.owner)->GetCount();
        LuaScript* level = world.game->GetCurrentLevel()->GetScriptEngine();
        level->SetGlobalObject("owner", walk.owner);
        level->SetGlobalObject("x", walk.x);
        std::string errors;
        const double took = TimeStoppedFrame(world, errors);
        EXPECT_EQ(held, Orvane::ManagedObjectsOf(walk.owner)->GetCount());
        EXPECT_EQ(1, Count(errors, "Script error")) << errors.substr(0, 2000);
        EXPECT_EQ(3, Count(errors, "was not handed")) << errors.substr(0, 2000);
        EXPECT_EQ(3, Count(errors, refusal)) << errors.substr(0, 2000);
        EXPECT_LE(Count(errors, "\n"), 5) << errors.substr(0, 2000);
        return took;
    };
    double reference = 0.0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Deadline deadline(std::string("a loop of adds: ") + row.name, std::chrono::seconds(120));
        double took = run(row.build, row.refusal);
        for (int i = 1; i < kRuns && (reference == 0.0 || took > kFewTimes * reference); ++i)
            took = std::min(took, run(row.build, row.refusal));
        if (reference == 0.0) {
            reference = took;
            std::printf("%s: %.3f s\n", row.name, took);
            continue;
        }
        std::printf("%s: %.3f s, %.1f times the reference\n", row.name, took, took / reference);
#if !defined(__SANITIZE_ADDRESS__)
        // Weighed against the optimised build's work, as the walks over mounted objects are.
        EXPECT_LT(took, kFewTimes * reference);
#endif
    }
}

// One add whose walks go over thousands of objects or lists, made from a script with the
// usual budget, is taken and the script runs on: a walk is charged, and never refused for it.
TEST(ScriptHostile, OneManagedLinkOverLongWalksIsTakenWithinTheBudget)
{
    const struct {
        const char* name;
        std::function<ManagedWalk()> build;
    } rows[] = {
        {"x manages 10,000 objects", [] { return XManaging(10000, false); }},
        {"to an emitter held by a particle system 255 links deep and 1,000 more",
         [] { return EmitterDeep(255, 1000); }},
    };
    WriteScript("test_managed_walk_once.lua", "frames = 0\n"
                                              "function Update()\n"
                                              "  if owner == nil then return end\n"
                                              "  frames = frames + 1\n"
                                              "  if frames == 1 then owner:AddManagedObject(x, 'x') end\n"
                                              "end\n");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        World world({"test_managed_walk_once.lua", ""});
        world.Frames(1);
        const ManagedWalk walk = row.build();
        Orvane::ManagedObjects* list = Orvane::ManagedObjectsOf(walk.owner);
        const std::size_t held = list->GetCount();
        LuaScript* level = world.game->GetCurrentLevel()->GetScriptEngine();
        level->SetGlobalObject("owner", walk.owner);
        level->SetGlobalObject("x", walk.x);
        testing::internal::CaptureStderr();
        world.Frames(2);
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_FALSE(level->HasFailed());
        EXPECT_EQ(2.0, Global(level, "frames"));
        ASSERT_EQ(held + 1, list->GetCount());
        EXPECT_EQ(walk.x, list->Get(held));
    }
}

// Where the interpreter tells a position (the count hook every thousand instructions, an
// error) it reads the chunk's name, and loadstring names a chunk by its source: an endless
// loop in a chunk whose one line is a megabyte long ends within a few times the same loop
// in a chunk of a short line, each the fastest of a few runs.
TEST(ScriptHostile, ALoopInAChunkNamedByALongLineEndsAboutAsSoonAsAnyOther)
{
    constexpr double kFewTimes = 3.0;
    constexpr int kRuns = 3;
    Deadline deadline("a loop in a chunk named by a long line", std::chrono::seconds(120));
    // One run: the seconds of the frame whose Update loops until it is stopped (the first
    // frame builds the level and compiles the chunk).
    const auto run = [&](const std::string& comment) {
        WriteScript("test_named_loop.lua",
                    "f = loadstring('while true do end --' .. " + comment + ")\nfunction Update() f() end\n");
        World world({"test_named_loop.lua", ""});
        world.Frames(1);
        std::string errors;
        return TimeStoppedFrame(world, errors);
    };
    double shortLine = run("''");
    for (int i = 1; i < kRuns; ++i)
        shortLine = std::min(shortLine, run("''"));
    double longLine = run("('x'):rep(2^20)");
    for (int i = 1; i < kRuns && longLine > kFewTimes * shortLine; ++i)
        longLine = std::min(longLine, run("('x'):rep(2^20)"));
    std::printf("a chunk named by a line of 1 MB: %.3f s, of a few bytes: %.3f s\n", longLine, shortLine);
    EXPECT_LT(longLine, kFewTimes * shortLine);
}

// A hook the script does not define is looked up in its own globals first: code run by
// that look-up (here a metatable the engine puts on them, as scripts cannot reach their
// own globals table) is inside the call, protected and charged.
TEST(ScriptHostile, AHookLookUpThatRunsCodeEndsTheScriptAlone)
{
    const struct {
        const char* name;
        const char* index;
        const char* says;
    } cases[] = {
        {"errors", "function() fail('no such global') end", "no such global"},
        {"never ends", "function() while true do end end", "instruction budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Deadline deadline(std::string("look-up that ") + c.name, std::chrono::seconds(20));
        WriteScript("test_lookup.lua", "function Constructor() end\n");
        WriteScript("test_level_ticks.lua", "frames = 0\nfunction Update() frames = frames + 1 end\n");
        World world({"test_level_ticks.lua", "test_lookup.lua"});
        world.Frames(1);
        LuaScript* script = world.Named("walker")->GetScriptEngine();
        ASSERT_NE(nullptr, script);
        lua_State* thread = script->GetThread();
        ASSERT_EQ(
            0,
            luaL_loadstring(
                thread, (std::string("local fail = error setmetatable(..., {__index = ") + c.index + "})").c_str()));
        lua_pushvalue(thread, LUA_GLOBALSINDEX);
        ASSERT_EQ(0, lua_pcall(thread, 1, 0, 0));
        testing::internal::CaptureStderr();
        world.Frames(5);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(script->HasFailed());
        EXPECT_EQ(1, Count(errors, "Script error")) << errors;
        EXPECT_NE(std::string::npos, errors.find(c.says)) << errors;
        EXPECT_EQ(5.0, Global(world.game->GetCurrentLevel()->GetScriptEngine(), "frames"));
    }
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
    // The quit message is the process's: left queued, it would end the next game that
    // pumps messages in this process.
    SDL_FlushEvent(PAL::GetQuitEventType());
}

} // namespace
