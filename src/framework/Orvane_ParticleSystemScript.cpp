// Script face of Orvane::ParticleSystem: the shared object entries (less those the kinds leave
// out) and the particle system's emission settings.
#include <cmath>

#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_GameObjectScript.h"
#include "framework/Orvane_ParticleEmitter.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_ScriptTables.h"
#include "framework/Orvane_Viewport.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;
using System = ParticleSystem;

// The longest warm-up a script may ask for: each second is a hundred updates.
constexpr float kMaxWarmUpSeconds = 600.0f;

// Binds any int32 setter of ParticleSystemBase to a script entry. When Has finds no first
// argument, nothing changes, and 0 tells Lua that no values are returned.
template <void (ParticleSystemBase::*Set)(int32_t)> int SetInteger(System& p, lua_State* s)
{
    if (Has(s, 1))
        (p.*Set)(Index(s, 1));
    return 0;
}

// The result of PushNumber is passed back as the number of values returned to Lua.
template <int32_t (ParticleSystemBase::*Get)() const> int GetInteger(System& p, lua_State* s)
{
    return PushNumber(s, (p.*Get)());
}

// The class parameter lets the same wrapper bind flags declared on ParticleSystemBase and on
// System. That compiles only because System derives from ParticleSystemBase.
template <class C, void (C::*Set)(bool)> int SetFlag(System& p, lua_State* s)
{
    if (Has(s, 1))
        (p.*Set)(Bool(s, 1));
    return 0;
}

template <class C, bool (C::*Get)() const> int GetFlag(System& p, lua_State* s)
{
    return PushBool(s, (p.*Get)());
}

// A viewport userdata, or the index of a viewport of the current level; nothing for anything else.
int IsInViewport(System& p, lua_State* s)
{
    // The number test comes first, so a numeric argument always goes to the index overload and
    // never to the userdata lookup.
    if (lua_type(s, 1) == LUA_TNUMBER)
        return PushBool(s, p.IsInViewport(Index(s, 1)));
    if (Viewport* viewport = ScriptBinding::ObjectArgument<Viewport>(s, 1))
        return PushBool(s, p.IsInViewport(viewport));
    return 0;
}

int SetEmitter(System& p, lua_State* s)
{
    // A missing or non-emitter argument leaves the current emitter in place, so scripts cannot
    // clear it through this entry.
    if (ParticleEmitter* emitter = ScriptBinding::ObjectArgument<ParticleEmitter>(s, 1))
        p.SetEmitter(Core::RefPtr<ParticleEmitter>(emitter));
    return 0;
}

int GetEmitter(System& p, lua_State* s)
{
    ParticleEmitter* emitter = p.GetEmitter();
    // Returning 0 values gives the script nil when there is no emitter.
    return emitter != nullptr ? emitter->PushToScript(s) : 0;
}

int SetGravity(System& p, lua_State* s)
{
    // Anything but a table is ignored, and gravity stays as it was.
    if (lua_istable(s, 1))
        p.SetGravity(LuaGetVector2D(s, 1));
    return 0;
}

int GetGravity(System& p, lua_State* s)
{
    // Both coordinates go out as a single value, hence the count of 1.
    LuaPushVector2D(s, p.GetGravity().x, p.GetGravity().y);
    return 1;
}

// low, high
template <void (System::*Set)(float, float)> int SetRange(System& p, lua_State* s)
{
    // Both bounds are required: a call with only the low value changes nothing.
    if (Has(s, 2))
        (p.*Set)(Float(s, 1), Float(s, 2));
    return 0;
}

template <void (System::*Get)(float&, float&) const> int GetRange(System& p, lua_State* s)
{
    // The two bounds come back as two values, so a script writes low, high = p:GetEmissionRate().
    float low = 0.0f, high = 0.0f;
    (p.*Get)(low, high);
    lua_pushnumber(s, low);
    lua_pushnumber(s, high);
    return 2;
}

template <void (System::*Set)(const Renderer::Color&, const Renderer::Color&)> int SetColours(System& p, lua_State* s)
{
    Renderer::Color low, high;
    // The colours are set together or not at all. If the second fails to convert, low may already
    // be filled but is discarded.
    if (Has(s, 2) && ColorArgument(s, 1, low) && ColorArgument(s, 2, high))
        (p.*Set)(low, high);
    return 0;
}

template <void (System::*Get)(Renderer::Color&, Renderer::Color&) const> int GetColours(System& p, lua_State* s)
{
    Renderer::Color low, high;
    (p.*Get)(low, high);
    PushColor(s, low);
    PushColor(s, high);
    return 2;
}

template <void (System::*Set)(const Math::Vector2D&, const Math::Vector2D&)> int SetScales(System& p, lua_State* s)
{
    // Both arguments must be tables, or neither scale changes.
    if (Has(s, 2) && lua_istable(s, 1) && lua_istable(s, 2))
        (p.*Set)(LuaGetVector2D(s, 1), LuaGetVector2D(s, 2));
    return 0;
}

template <void (System::*Get)(Math::Vector2D&, Math::Vector2D&) const> int GetScales(System& p, lua_State* s)
{
    Math::Vector2D low, high;
    (p.*Get)(low, high);
    LuaPushVector2D(s, low.x, low.y);
    LuaPushVector2D(s, high.x, high.y);
    return 2;
}

int SetParticleDirection(System& p, lua_State* s)
{
    // The direction goes through Index like the integer setters above.
    if (Has(s, 1))
        p.SetParticleDirection(Index(s, 1));
    return 0;
}

int GetParticleDirection(System& p, lua_State* s)
{
    return PushNumber(s, p.GetParticleDirection());
}

int Reset(System& p, lua_State*)
{
    p.Reset();
    return 0;
}

// A warm-up runs its updates at once: one longer than kMaxWarmUpSeconds is refused.
int WarmUp(System& p, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    const float seconds = Float(s, 1);
    // This rejects NaN and infinity, which would never finish or would compare falsely, and
    // anything over 600 seconds, which is 60,000 updates. Zero and negative values are passed on
    // unchanged.
    if (std::isfinite(seconds) && seconds <= kMaxWarmUpSeconds)
        p.WarmUp(seconds);
    return 0;
}

const ScriptFunction<System> kParticleSystemOwn[] = {
    {"SaveNetworkData", &OnKind<System, &ScriptSaveNetworkData>},
    {"LoadNetworkData", &OnKind<System, &ScriptLoadNetworkData>},
    {"SetSrcBlendFactor", &SetInteger<&ParticleSystemBase::SetSrcBlendFactor>},
    {"GetSrcBlendFactor", &GetInteger<&ParticleSystemBase::GetSrcBlendFactor>},
    {"SetDstBlendFactor", &SetInteger<&ParticleSystemBase::SetDstBlendFactor>},
    {"GetDstBlendFactor", &GetInteger<&ParticleSystemBase::GetDstBlendFactor>},
    {"IsInViewport", &IsInViewport},
    {"SetHUDObject", &SetFlag<ParticleSystemBase, &ParticleSystemBase::SetHUDObject>},
    {"IsHUDObject", &GetFlag<ParticleSystemBase, &ParticleSystemBase::IsHUDObject>},
    {"SetUseLocalCoordinates", &SetFlag<ParticleSystemBase, &ParticleSystemBase::SetUseLocalCoordinates>},
    {"GetUseLocalCoordinates", &GetFlag<ParticleSystemBase, &ParticleSystemBase::GetUseLocalCoordinates>},
    {"SetEmitter", &SetEmitter},
    {"GetEmitter", &GetEmitter},
    {"SetGravity", &SetGravity},
    {"GetGravity", &GetGravity},
    {"SetEmissionRate", &SetRange<&System::SetEmissionRate>},
    {"GetEmissionRate", &GetRange<&System::GetEmissionRate>},
    {"SetRecycleParticles", &SetFlag<System, &System::SetRecycleParticles>},
    {"GetRecycleParticles", &GetFlag<System, &System::GetRecycleParticles>},
    {"SetDestroyIfNotRecycling", &SetFlag<System, &System::SetDestroyIfNotRecycling>},
    {"GetDestroyIfNotRecycling", &GetFlag<System, &System::GetDestroyIfNotRecycling>},
    {"SetParticleStartingColor", &SetColours<&System::SetParticleStartingColor>},
    {"GetParticleStartingColor", &GetColours<&System::GetParticleStartingColor>},
    {"SetParticleEndingColor", &SetColours<&System::SetParticleEndingColor>},
    {"GetParticleEndingColor", &GetColours<&System::GetParticleEndingColor>},
    {"SetParticleLifeTime", &SetRange<&System::SetParticleLifeTime>},
    {"GetParticleLifeTime", &GetRange<&System::GetParticleLifeTime>},
    {"SetParticleRotationSpeed", &SetRange<&System::SetParticleRotationSpeed>},
    {"GetParticleRotationSpeed", &GetRange<&System::GetParticleRotationSpeed>},
    {"SetParticleSpeed", &SetRange<&System::SetParticleSpeed>},
    {"GetParticleSpeed", &GetRange<&System::GetParticleSpeed>},
    {"SetParticleStartingScale", &SetScales<&System::SetParticleStartingScale>},
    {"GetParticleStartingScale", &GetScales<&System::GetParticleStartingScale>},
    {"SetParticleEndingScale", &SetScales<&System::SetParticleEndingScale>},
    {"GetParticleEndingScale", &GetScales<&System::GetParticleEndingScale>},
    {"SetParticleDirection", &SetParticleDirection},
    {"GetParticleDirection", &GetParticleDirection},
    {"Reset", &Reset},
    {"Clone", &OnKind<System, &ScriptClone>},
    {"WarmUp", &WarmUp},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<ParticleSystem>* ParticleSystemScriptTable()
{
    // Composed once on first call; being a static local, the vector lives to program end, so the
    // pointer from data() stays valid for every later caller.
    static const std::vector<ScriptFunction<ParticleSystem>> table =
        ComposeKindScriptTable<ParticleSystem>(ORVANE_KIND_LEFT_OUT, kParticleSystemOwn);
    return table.data();
}

void RegisterParticleSystemScript(lua_State* state)
{
    // Repeated registration reuses the table built on the first call instead of composing a new
    // one.
    RegisterScriptClass(state, "ParticleSystem", ParticleSystemScriptTable());
}

} // namespace Orvane
