// What the instruction budget's accounting costs: the script part of a script-heavy
// level's frame (the level's Update and the Update of 200 scripted sprites, each doing
// arithmetic, building small tables, formatting and matching a string and calling into
// the level's script through ObjectFunction), measured with the accounting on and, as the
// reference, off (ScriptEngine::SetBudgetAccounting(false): the same protected calls, no
// count hook and no charges). Both run side by side in one process, one iteration a
// frame; the ratio of their times is the accounting's cost.
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Sprite.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char kBee[] = R"lua(
local n = 0
function Update(dt)
  n = n + 1
  local p = CreatePoint()
  p.X = math.sin(n * 0.1) * 10
  p.Y = math.cos(n * 0.1) * 10
  local sum = 0
  for i = 1, 200 do sum = sum + i * dt end
  local name = string.format("bee%d", n % 50)
  if name:find("bee1%d") then sum = sum + 1 end
  local t = {}
  for i = 1, 8 do t[i] = i * p.X end
  if level ~= nil then level:ObjectFunction("Report", 1, p, sum) end
end
)lua";

const char kLevel[] = R"lua(
total = 0
function Report(p, s) total = total + p.X + s return total end
function Update(dt) for i = 1, 2000 do total = total + i * dt end end
)lua";

void Write(const std::string& name, const char* text)
{
    const std::string resources = std::string(Orvane::GetDirectory().c_str()) + "/Resources";
    mkdir(resources.c_str(), 0755);
    mkdir((resources + "/Scripts").c_str(), 0755);
    std::ofstream(resources + "/Scripts/" + name, std::ios::binary) << text;
}

void ScriptFrame(benchmark::State& state)
{
    Write("bench_bee.lua", kBee);
    Write("bench_level.lua", kLevel);
    ScriptEngine::SetBudgetAccounting(state.range(0) != 0);
    {
        Core::RefPtr<Orvane::Level> level(new Orvane::Level());
        auto* layer = new Orvane::Layer(0.0f);
        level->AddLayer(layer);
        level->SetScript("bench_level.lua");
        level->RunScript();
        std::vector<Orvane::Sprite*> bees;
        for (int i = 0; i < 200; ++i) {
            auto* bee = new Orvane::Sprite();
            layer->AddGameObject(bee);
            bee->SetScript("bench_bee.lua");
            bee->SetScriptEnabled(true);
            bee->RunScript();
            bee->GetScriptEngine()->SetGlobalObject("level", level.Get());
            bees.push_back(bee);
        }
        const float dt = 1.0f / 60.0f;
        for (auto _ : state) {
            level->Update(dt);
            for (Orvane::Sprite* bee : bees)
                bee->UpdateScript(dt);
        }
        for (Orvane::Sprite* bee : bees)
            if (bee->GetScriptEngine() == nullptr || bee->GetScriptEngine()->HasFailed())
                state.SkipWithError("a bee's script stopped");
    }
    ScriptEngine::CloseMainState();
    ScriptEngine::SetBudgetAccounting(true);
}

BENCHMARK(ScriptFrame)->ArgName("accounting")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
