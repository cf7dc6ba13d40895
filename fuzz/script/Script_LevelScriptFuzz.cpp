// Script text from the fuzzer runs as a level's script for a few frames: its hooks, its
// calls into a walker's script (ObjectFunction, both ways), and the same text as an
// emitter's script answering GetPositionAndDirection. Whatever the text does, every
// failure must end that script with an error line: the program neither aborts, crashes
// nor hangs. The budget and the cap are small so that each input ends quickly.
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_PointEmitter.h"
#include "framework/Orvane_Sprite.h"
#include "pal/PAL_MessagePump.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include <sanitizer/lsan_interface.h>

namespace {

// The walker's script: answers in ways the caller must survive, and calls back.
const char kWalker[] = R"lua(
function Echo(...) return ... end
function Point() local p = CreatePoint() p.X = 1 p.Y = 2 return p end
function Hostile()
  return setmetatable({}, {__index = function() error('callee index') end})
end
function Looping()
  return setmetatable({}, {__index = function() while true do end end})
end
function Spin(n) local x = 0 for i = 1, (tonumber(n) or 0) % 100000 do x = x + i end return x end
function Back(name) if level ~= nil then return level:ObjectFunction(name, 2, 'from walker') end end
function Update(dt) if level ~= nil then level:ObjectFunction('Update', 0, dt) end end
)lua";

std::string g_scripts;

void Write(const std::string& name, const char* data, std::size_t size)
{
    std::ofstream out(g_scripts + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

bool Setup()
{
    const std::string resources = std::string(Orvane::GetDirectory().c_str()) + "/Resources";
    g_scripts = resources + "/Scripts";
    mkdir(resources.c_str(), 0755);
    mkdir(g_scripts.c_str(), 0755);
    Write("fuzz_walker.lua", kWalker, sizeof kWalker - 1);
    ScriptEngine::SetLimits(200000, 8u * 1024u * 1024u);
    return true;
}

} // namespace

// A script that does not compile ends the program by posting the quit event, which starts
// the window system's event queue. That start keeps a block of the system's message bus for
// the process's life: make it once here, outside the leak checks that run after every input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    __lsan::ScopedDisabler windowSystem;
    PAL::InitializeEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    (void)ready;
    if (size > 4096)
        return 0;
    Write("fuzz_level.lua", reinterpret_cast<const char*>(data), size);
    const auto start = std::chrono::steady_clock::now();
    {
        Core::RefPtr<Orvane::Level> level(new Orvane::Level());
        auto* layer = new Orvane::Layer(0.0f);
        level->AddLayer(layer);
        auto* walker = new Orvane::Sprite();
        walker->SetName("walker");
        layer->AddGameObject(walker);
        walker->SetScript("fuzz_walker.lua");
        walker->SetScriptEnabled(true);
        walker->RunScript();
        level->SetScript("fuzz_level.lua");
        level->RunScript();
        if (walker->GetScriptEngine() != nullptr)
            walker->GetScriptEngine()->SetGlobalObject("level", level.Get());
        Core::RefPtr<Orvane::PointEmitter> emitter(new Orvane::PointEmitter());
        emitter->SetScriptFileName("fuzz_level.lua");
        emitter->RunScript();
        level->OnStart();
        for (int frame = 0; frame < 3; ++frame) {
            level->Update(1.0f / 60.0f);
            walker->UpdateScript(1.0f / 60.0f);
            Math::Vector2D position(0.0f, 0.0f);
            Math::Vector2D direction(1.0f, 0.0f);
            emitter->GetPositionAndDirection(1.0f / 60.0f, position, direction);
            emitter->Update(1.0f / 60.0f);
        }
        level->OnEnd();
    }
    ScriptEngine::CloseMainState();
    // A hang is a finding too: the budget must end every case long before this.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
        std::fprintf(stderr, "one input ran past 20 s\n");
        __builtin_trap();
    }
    return 0;
}
