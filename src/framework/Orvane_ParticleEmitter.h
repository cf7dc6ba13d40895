#pragma once
// Orvane::ParticleEmitter: tells a particle system where a new particle starts and which
// way it leaves. The base answers from its script (when one runs) and leaves the outputs
// untouched otherwise; the six shapes (Orvane_PointEmitter.h and its siblings) answer
// from their geometry with the framework's random draws (Orvane_Random.h).
//
// Saved form: script running (byte), script file name (string), recreated-for-clone
// (byte), reload-script-on-load (byte); once the script was started, its managed objects'
// records; then the shape's geometry. The script-running byte says how the managed
// objects' records follow: 2 (running) in this program's records of an emitter whose script
// was started, running or stopped since, counted, with each object's name and class
// (Orvane_ManagedObjects.h), read whether the script starts again or not; 0 when it never
// was (none follow); 1 in earlier ones, where as many records as the script's
// "Constructor" adds follow without a count, read only when the script starts again on load.
#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "framework/Orvane_ManagedObjects.h"
#include "math/Math_Vector2D.h"

class LuaScript;

namespace Orvane {

class ParticleEmitter : public Core::Object {
    CORE_OBJECT_CLASS(ParticleEmitter, "Orvane::ParticleEmitter")
public:
    ParticleEmitter() = default;
    ParticleEmitter(const ParticleEmitter& other);
    ~ParticleEmitter() override;

    LuaScript* GetScriptEngine() override { return ownScript; }
    int PushToScript(lua_State* state) override;
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    // The start position and direction of one particle; the elapsed time is the frame's.
    virtual void GetPositionAndDirection(float elapsed, Math::Vector2D& position, Math::Vector2D& direction);
    virtual void Update(float elapsed);

    // Starts the emitter's script (a file under Resources/Scripts, or the compiled chunk of
    // another emitter's from the same file): the emitter becomes its global "self", its
    // "Constructor" runs and from then on the base's GetPositionAndDirection and Update
    // answer from it.
    void RunScript();
    void SetReloadScriptOnLoad(bool on) { reloadScriptOnLoad = on; }
    void SetScriptFileName(const Core::String& name) { scriptFileName = name; }
    const Core::String& GetScriptFileName() const { return scriptFileName; }
    bool IsScriptRunning() const { return scriptRunning; }
    // False, with one line on stderr, for a link Orvane_ManagedObjects.h refuses.
    bool AddManagedObject(Core::Object* object, const Core::String& name);
    size_t GetManagedObjectsCount() const { return managedObjects.GetCount(); }
    ManagedObjects& GetManagedObjects() { return managedObjects; }

protected:
    virtual const char* ScriptClassName() const { return "ParticleEmitter"; }
    // Every Clone ends here once the copy is whole: a copy of an emitter whose script runs
    // gets the script again (CopyScriptForClone). Answers the copy.
    ParticleEmitter* FinishClone(ParticleEmitter* clone) const;

private:
    // The clone's script, started from the source's compiled chunk, with clones of the
    // source's managed objects under the same names; then its "OnClone".
    void CopyScriptForClone(const ParticleEmitter& source);

    LuaScript* sourceScript = nullptr; // not owned
    LuaScript* ownScript = nullptr;    // destroyed with the emitter
    ManagedObjects managedObjects {*this}; // each held once, let go of with the emitter
    bool recreatedForClone = false;
    bool reloadScriptOnLoad = false;
    Core::String scriptFileName;
    bool scriptRunning = false;
};

} // namespace Orvane
