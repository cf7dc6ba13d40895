#include "framework/Orvane_ParticleEmitter.h"

#include <lua.hpp>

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
    for (Core::Object* object : managedObjects)
        delete object;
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
    for (std::size_t i = 0; i < source.managedObjects.size(); ++i) {
        Core::Object* copy = source.managedObjects[i] != nullptr ? source.managedObjects[i]->Clone() : nullptr;
        AddManagedObject(copy, source.managedNames[i]);
        ownScript->SetGlobalObject(source.managedNames[i].c_str(), copy);
    }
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

void ParticleEmitter::AddManagedObject(Core::Object* object, const Core::String& name)
{
    managedObjects.push_back(object);
    managedNames.push_back(name);
}

void ParticleEmitter::SaveToFile(Core::File& file)
{
    file.WriteBool(scriptRunning);
    Core::WriteString(file, scriptFileName);
    file.WriteBool(recreatedForClone);
    file.WriteBool(reloadScriptOnLoad);
    // While the script runs, the managed objects' records follow, then its "Save".
    if (scriptRunning && ownScript != nullptr && !ownScript->IsNotLoaded()) {
        for (Core::Object* object : managedObjects)
            if (object != nullptr)
                object->SaveToFile(file);
        ownScript->Call("Save");
    }
}

void ParticleEmitter::LoadFromFile(Core::File& file)
{
    scriptRunning = file.ReadBool();
    // A zero-length name must not keep the previous one.
    scriptFileName.clear();
    Core::ReadString(file, scriptFileName);
    recreatedForClone = file.ReadBool();
    reloadScriptOnLoad = file.ReadBool();
    sourceScript = nullptr;
    if (scriptRunning && !scriptFileName.empty() && reloadScriptOnLoad && !file.Failed()) {
        RunScript();
        if (ownScript != nullptr && !ownScript->IsNotLoaded()) {
            for (Core::Object* object : managedObjects)
                if (object != nullptr && !file.Failed())
                    object->LoadFromFile(file);
            ownScript->Call("Load");
        }
    }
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
