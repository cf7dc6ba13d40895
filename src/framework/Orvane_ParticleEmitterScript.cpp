// Script face of the particle emitters: the base and its six shapes each have a table of their
// own ("ParticleEmitter", "PointEmitter", ...) with the same six entries.
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_CircleEmitter.h"
#include "framework/Orvane_DiskEmitter.h"
#include "framework/Orvane_FilledRectangleEmitter.h"
#include "framework/Orvane_LineEmitter.h"
#include "framework/Orvane_ParticleEmitter.h"
#include "framework/Orvane_PointEmitter.h"
#include "framework/Orvane_RectangleEmitter.h"
#include "framework/Orvane_ScriptClasses.h"
#include "framework/Orvane_ScriptTables.h"
#include "script/Lua_OwnedCopy.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

// Hands the call to ScriptObjectFunction unchanged and returns its count of results.
int ObjectFunction(ParticleEmitter& e, lua_State* s)
{
    return ScriptObjectFunction(e, s);
}

// elapsed seconds: the start point and direction of the next particle.
int GetPositionAndDirection(ParticleEmitter& e, lua_State* s)
{
    // Without the elapsed-time argument nothing is pushed and the script gets no results.
    // Otherwise it gets two results, the point first and the direction second.
    if (!Has(s, 1))
        return 0;
    Math::Vector2D position, direction;
    e.GetPositionAndDirection(Float(s, 1), position, direction);
    LuaPushPoint2D(s, position.x, position.y);
    LuaPushVector2D(s, direction.x, direction.y);
    return 2;
}

int Clone(ParticleEmitter& e, lua_State* s)
{
    // The emitter's virtual Clone makes the copy, so a shape copies as its own shape.
    // LuaPushHeldObject's answer is the count of results.
    return LuaPushHeldObject(s, e.Clone());
}

int SetScript(ParticleEmitter& e, lua_State* s)
{
    // A missing or non-string argument leaves the file name as it was. Only the name changes here;
    // the script starts on RunScript.
    if (Has(s, 1) && IsString(s, 1))
        e.SetScriptFileName(String(s, 1));
    return 0;
}

int RunScript(ParticleEmitter& e, lua_State*)
{
    e.RunScript();
    return 0;
}

int AddManagedObject(ParticleEmitter& e, lua_State* s)
{
    // Both the object at 1 and its name at 2 must be present.
    if (!Has(s, 2))
        return 0;
    auto* object = dynamic_cast<Core::Object*>(ScriptBinding::ObjectAt(s, 1));
    // An argument that is no Core::Object, or the emitter itself, is skipped silently.
    // AddManagedObject's false on refusal is dropped, so the script gets no results either way.
    if (object != nullptr && object != &e)
        e.AddManagedObject(object, String(s, 2));
    return 0;
}

// Adapts a base function to an entry of T's table: T& binds to ParticleEmitter& when T derives
// from it, so one body serves all seven tables.
template <class T, int (*F)(ParticleEmitter&, lua_State*)> int On(T& e, lua_State* s)
{
    return F(e, s);
}

template <class T> const ScriptFunction<T>* Table()
{
    // One static array per T, built on the first call and ended by the null pair. Every shape gets
    // the same six entries in the same order.
    static const ScriptFunction<T> kParticleEmitterTable[] = {
        {"ObjectFunction", &On<T, &ObjectFunction>},
        {"GetPositionAndDirection", &On<T, &GetPositionAndDirection>},
        {"Clone", &On<T, &Clone>},
        {"SetScript", &On<T, &SetScript>},
        {"RunScript", &On<T, &RunScript>},
        {"AddManagedObject", &On<T, &AddManagedObject>},
        {nullptr, nullptr},
    };
    return kParticleEmitterTable;
}

} // namespace

const ScriptFunction<ParticleEmitter>* ParticleEmitterScriptTable()
{
    return Table<ParticleEmitter>();
}

const ScriptFunction<PointEmitter>* PointEmitterScriptTable()
{
    return Table<PointEmitter>();
}

const ScriptFunction<LineEmitter>* LineEmitterScriptTable()
{
    return Table<LineEmitter>();
}

const ScriptFunction<CircleEmitter>* CircleEmitterScriptTable()
{
    return Table<CircleEmitter>();
}

const ScriptFunction<DiskEmitter>* DiskEmitterScriptTable()
{
    return Table<DiskEmitter>();
}

const ScriptFunction<RectangleEmitter>* RectangleEmitterScriptTable()
{
    return Table<RectangleEmitter>();
}

const ScriptFunction<FilledRectangleEmitter>* FilledRectangleEmitterScriptTable()
{
    return Table<FilledRectangleEmitter>();
}

// The seven accessors above return the same arrays that are registered here.
void RegisterParticleEmitterScripts(lua_State* state)
{
    RegisterScriptClass(state, "ParticleEmitter", Table<ParticleEmitter>());
    RegisterScriptClass(state, "PointEmitter", Table<PointEmitter>());
    RegisterScriptClass(state, "LineEmitter", Table<LineEmitter>());
    RegisterScriptClass(state, "CircleEmitter", Table<CircleEmitter>());
    RegisterScriptClass(state, "DiskEmitter", Table<DiskEmitter>());
    RegisterScriptClass(state, "RectangleEmitter", Table<RectangleEmitter>());
    RegisterScriptClass(state, "FilledRectangleEmitter", Table<FilledRectangleEmitter>());
}

} // namespace Orvane
