#include "framework/Orvane_ParticleEmitter.h"

namespace Orvane {

ParticleEmitter::ParticleEmitter(const ParticleEmitter& other)
    : Core::Object(other), recreatedForClone(false), reloadScriptOnLoad(other.reloadScriptOnLoad),
      scriptFileName(other.scriptFileName), scriptRunning(other.scriptRunning)
{
    // A clone never shares the source's managed objects; without a running script there
    // is nothing to recreate for it either.
}

ParticleEmitter::~ParticleEmitter()
{
    for (Core::Object* object : managedObjects)
        delete object;
}

int ParticleEmitter::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, ScriptClassName());
}

Core::Object* ParticleEmitter::Clone()
{
    return new ("Orvane_ParticleEmitter", __LINE__) ParticleEmitter(*this);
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
    // The managed objects' records follow only while a loaded script runs; no script
    // state exists in this program, so none is ever written.
}

void ParticleEmitter::LoadFromFile(Core::File& file)
{
    scriptRunning = file.ReadBool();
    // A zero-length name must not keep the previous one.
    scriptFileName.clear();
    Core::ReadString(file, scriptFileName);
    recreatedForClone = file.ReadBool();
    reloadScriptOnLoad = file.ReadBool();
}

void ParticleEmitter::GetPositionAndDirection(float, Math::Vector2D&, Math::Vector2D&)
{
    // Only a running script answers for the base; without one the outputs stay as given.
}

void ParticleEmitter::Update(float) { }

} // namespace Orvane
