#include "framework/Orvane_ParticleEmitter.h"

#include <lua.hpp>
#include <string>

#include "framework/Orvane_ScriptClasses.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_Values.h"

namespace Orvane {

ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : Core::Object(other), recreatedForClone(false), reloadScriptOnLoad(other.reloadScriptOnLoad),
      scriptFileName(other.scriptFileName), scriptRunning(other.scriptRunning)
{
    // A clone never shares the source's managed objects. Its script is recreated by Clone
    // once the clone is whole (CopyScriptForClone).
}

ParticleEmitter::~ParticleEmitter()
{
    if (ownScript != nullptr)
        ScriptEngine::DestroyScript(ownScript);
}

void ParticleEmitter::RunScript()
{
    if (!LoadOwnScript(ownScript, &sourceScript, this, scriptFileName, true))
        return;
    ownScript->Call("Constructor");
    scriptRunning = true;
}

void ParticleEmitter::CopyScriptForClone(const ParticleEmitter& source)
{
    sourceScript = source.ownScript;
    if (!scriptRunning || sourceScript == nullptr || sourceScript->GetChunk().empty())
        return;
    recreatedForClone = true;
    ownScript = CreateOwnScript();
    if (ownScript == nullptr)
        return;
    ownScript->SetGlobalObject("self", this);
    ownScript->LoadFromScript(sourceScript);
    managedObjects.CopyFrom(source.managedObjects, ownScript);
    lua_State* thread = ownScript->GetThread();
    if (ownScript->IsNotLoaded() || thread == nullptr || !lua_checkstack(thread, 2))
        return;
    // A clone made while a script runs is made under the scripts' memory cap; the source
    // handed to the new script is the engine's, and a refusal here would have no handler.
    const bool capped = ScriptEngine::MemoryCapEnforced();
    ScriptEngine::EnforceMemoryCap(false);
    if (const_cast<ParticleEmitter&>(source).PushToScript(thread) == 0)
        lua_pushnil(thread);
    ScriptEngine::EnforceMemoryCap(capped);
    ownScript->Call("OnClone", 1);
}

int ParticleEmitter::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, ScriptClassName());
}

Core::Object* ParticleEmitter::Clone()
{
    return FinishClone(new ("Orvane_ParticleEmitter", __LINE__) ParticleEmitter(*this));
}

ParticleEmitter* ParticleEmitter::FinishClone(ParticleEmitter* clone) const
{
    if (clone != nullptr && ownScript != nullptr)
        clone->CopyScriptForClone(*this);
    return clone;
}

bool ParticleEmitter::AddManagedObject(Core::Object* object, const Core::String& name)
{
    return managedObjects.Add(object, name);
}

void ParticleEmitter::SaveToFile(Core::File& file)
{
    // Once the script was started, the managed objects' records follow in the counted form,
    // also after it stopped (an error, the budget) or in a copy that has none: a reader asked
    // to start it again runs its "Constructor", which adds the objects whose records the
    // earlier form would have to hold. Then, while the script runs, its "Save".
    const bool scriptRuns = scriptRunning && ownScript != nullptr && !ownScript->IsNotLoaded();
    file.WriteByte(scriptRunning ? ManagedObjects::kCountedFormByte : 0);
    Core::WriteString(file, scriptFileName);
    file.WriteBool(recreatedForClone);
    file.WriteBool(reloadScriptOnLoad);
    if (scriptRunning) {
        // A record whose script a reader would be asked to start from a name that answers
        // to nothing is not written (as a reader refuses it).
        if (reloadScriptOnLoad && !scriptFileName.empty() && !ScriptFromDataCanRun(scriptFileName, nullptr))
            RefuseSave(file, std::string("a particle emitter runs the script ") + scriptFileName.c_str() +
                           ", which is not in Resources/Scripts (a load starts the emitter's script again)");
        managedObjects.Write(file);
        if (scriptRuns)
            ownScript->Call("Save");
    }
}

void ParticleEmitter::LoadFromFile(Core::File& file)
{
    const uint8_t running = file.ReadByte();
    scriptRunning = running != 0;
    const bool counted = running == ManagedObjects::kCountedFormByte;
    // A zero-length name must not keep the previous one.
    scriptFileName.clear();
    Core::ReadString(file, scriptFileName);
    recreatedForClone = file.ReadBool();
    reloadScriptOnLoad = file.ReadBool();
    sourceScript = nullptr;
    // The script starts again when asked to (its "Constructor" adds managed objects), the
    // managed objects read their records, then its "Load". Counted records are read whether
    // it does or not.
    bool runs = false;
    if (scriptRunning && !scriptFileName.empty() && reloadScriptOnLoad && !file.Failed()) {
        // A script that is not there is refused (starting it would stop the program).
        if (!ScriptFromDataCanRun(scriptFileName, nullptr)) {
            file.MarkFailed();
            return;
        }
        RunScript();
        runs = ownScript != nullptr && !ownScript->IsNotLoaded();
    }
    if ((counted || runs) && !file.Failed())
        managedObjects.Read(file, counted, runs ? ownScript : nullptr);
}

void ParticleEmitter::GetPositionAndDirection(float elapsed, Math::Vector2D& position, Math::Vector2D& direction)
{
    // Only a running script answers for the base; without one the outputs stay as given.
    if (!scriptRunning || ownScript == nullptr || ownScript->IsNotLoaded())
        return;
    lua_State* thread = ownScript->GetThread();
    lua_pushnumber(thread, elapsed);
    // The results are read inside the script's call: a field that is not a number, or a
    // table whose fields run code, is the script's error and is charged to its budget.
    struct Answer {
        Math::Vector2D position;
        Math::Vector2D direction;
    } answer {position, direction};
    const auto read = [](lua_State* state, void* data) {
        auto* out = static_cast<Answer*>(data);
        out->position = LuaGetPoint2D(state, 1);
        out->direction = LuaGetVector2D(state, 2);
    };
    if (!ownScript->CallAndRead("GetPositionAndDirection", 1, 2, read, &answer))
        return;
    position = answer.position;
    direction = answer.direction;
}

void ParticleEmitter::Update(float elapsed)
{
    if (!scriptRunning || ownScript == nullptr || ownScript->IsNotLoaded())
        return;
    lua_pushnumber(ownScript->GetThread(), elapsed);
    ownScript->Call("Update", 1);
}

} // namespace Orvane
