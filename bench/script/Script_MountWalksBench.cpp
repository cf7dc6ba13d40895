// What one script call may cost before it is stopped when its loop calls into the engine:
// a script's Update that repeats, in a loop of a few instructions, a method of an object
// until the budget stops it. The reference is the plain endless loop `while true do end`;
// then SetPositionX on a lone object, and the walks over a group of mounted objects as
// large as Mount allows (the root moved; one object unmounted and mounted again; a Mount
// refused because the group is full or the link would make a loop), each beside the same
// loop on a lone object or a pair. Each iteration times the one Update call that ends
// with the stop.
//
//   cd build-bench/bin && ./bench_script_mounts
#include "core/Core_Runtime.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_ScriptClasses.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The objects a case's script reaches: "root" carries the others of its group ("member" is
// the last of them); "extra" belongs to no group.
struct Objects {
    std::vector<Core::RefPtr<Orvane::GameObject>> held;
    Orvane::GameObject* Add()
    {
        held.emplace_back(new ("Script_MountWalksBench", __LINE__) Orvane::GameObject());
        return held.back().Get();
    }
};

struct Case {
    const char* name;
    uint32_t group; // the objects of root's group, root included
    const char* update;
};

const Case kCases[] = {
    {"reference: while true do end", 1, "while true do end"},
    {"SetPositionX, lone object", 1, "local n = 0 while true do n = n + 1 root:SetPositionX(n) end"},
    {"GetID, lone object", 1, "local n = 0 while true do n = n + root:GetID() end"},
    {"GetPositionX, lone object", 1, "local n = 0 while true do n = n + root:GetPositionX() end"},
    {"SetPosition(x, y), lone object", 1, "local n = 0 while true do n = n + 1 root:SetPosition(n, n) end"},
    {"SetPositionX, root of 256", Orvane::GameObject::kMaxMountGroup,
     "local n = 0 while true do n = n + 1 root:SetPositionX(n) end"},
    {"SetRotationAngle, root of 256", Orvane::GameObject::kMaxMountGroup,
     "local n = 0 while true do n = n + 1 root:SetRotationAngle(n) end"},
    {"UnMount+Mount, pair", 2, "while true do root:UnMount(member) root:Mount(member) end"},
    {"UnMount+Mount, one of 256", Orvane::GameObject::kMaxMountGroup,
     "while true do root:UnMount(member) root:Mount(member) end"},
    {"refused Mount (loop), pair", 2, "while true do member:Mount(root) end"},
    {"refused Mount (loop), 256", Orvane::GameObject::kMaxMountGroup, "while true do member:Mount(root) end"},
    {"refused Mount (group full), 256", Orvane::GameObject::kMaxMountGroup, "while true do root:Mount(extra) end"},
};

void Write(const std::string& name, const std::string& text)
{
    const std::string resources = std::string(Orvane::GetDirectory().c_str()) + "/Resources";
    mkdir(resources.c_str(), 0755);
    mkdir((resources + "/Scripts").c_str(), 0755);
    std::ofstream(resources + "/Scripts/" + name, std::ios::binary) << text;
}

void StoppedUpdate(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    state.SetLabel(c.name);
    Write("bench_mounts.lua", std::string("function Update() ") + c.update + " end\n");
    const std::string path = std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/bench_mounts.lua";
    Objects objects;
    Orvane::GameObject* root = objects.Add();
    Orvane::GameObject* member = root;
    for (uint32_t i = 1; i < c.group; ++i) {
        member = objects.Add();
        root->Mount(member);
    }
    Orvane::GameObject* extra = objects.Add();
    // Each stop and each refusal writes to the standard error: kept out of the figures' way.
    std::fflush(stderr);
    const int kept = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    const char* failure = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        LuaScript* script = Orvane::CreateOwnScript();
        script->LoadFile(path.c_str());
        script->SetGlobalObject("root", root);
        script->SetGlobalObject("member", member);
        script->SetGlobalObject("extra", extra);
        const bool started = !script->IsNotLoaded();
        state.ResumeTiming();
        if (started)
            script->Call("Update", 0, 0);
        state.PauseTiming();
        if (!started)
            failure = "the script did not start";
        else if (!script->HasFailed())
            failure = "Update was not stopped";
        ScriptEngine::DestroyScript(script);
        state.ResumeTiming();
        if (failure != nullptr)
            break;
    }
    if (failure != nullptr)
        state.SkipWithError(failure);
    std::fflush(stderr);
    dup2(kept, 2);
    close(kept);
    close(null);
    state.counters["objects"] = static_cast<double>(c.group);
}

BENCHMARK(StoppedUpdate)
    ->DenseRange(0, sizeof kCases / sizeof kCases[0] - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    Core::Runtime runtime;
    runtime.Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ScriptEngine::CloseMainState();
    runtime.Shutdown();
    return 0;
}
