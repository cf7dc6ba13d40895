// Script face of Orvane::Sprite: the GameObject entries (less ChangeNetworkOwner) and the
// sprite's animation controls, collision display and viewport test.
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_GameObjectScript.h"
#include "framework/Orvane_ScriptTables.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_Viewport.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

// Leaves the flag unchanged when argument 1 is absent; otherwise reads argument 1 as a boolean and
// passes it to the setter chosen by the template argument. Like every handler here, it returns 0
// script results.
template <void (Sprite::*Set)(bool)> int SetFlag(Sprite& o, lua_State* s)
{
    if (Has(s, 1))
        (o.*Set)(Bool(s, 1));
    return 0;
}

// Pushes the getter's boolean and returns the result count that PushBool reports.
template <bool (Sprite::*Get)() const> int GetFlag(Sprite& o, lua_State* s)
{
    return PushBool(s, (o.*Get)());
}

// Pushes the getter's 32-bit integer as a script number.
template <int32_t (Sprite::*Get)() const> int GetInteger(Sprite& o, lua_State* s)
{
    return PushNumber(s, (o.*Get)());
}

// A query of one animation by its index.
template <int32_t (Sprite::*Get)(int32_t) const> int OfAnimation(Sprite& o, lua_State* s)
{
    // With no index argument nothing is pushed, so the script receives no result rather than a
    // number.
    if (!Has(s, 1))
        return 0;
    return PushNumber(s, (o.*Get)(Index(s, 1)));
}

int GetCurrentFrameDelay(Sprite& o, lua_State* s)
{
    return PushNumber(s, o.GetCurrentFrameDelay());
}

int GetFrameDelay(Sprite& o, lua_State* s)
{
    // Both indices are required; with fewer than two arguments nothing is pushed. Arguments 1 and
    // 2 go to Sprite::GetFrameDelay in that order.
    if (!Has(s, 2))
        return 0;
    return PushNumber(s, o.GetFrameDelay(Index(s, 1), Index(s, 2)));
}

// index [, force]
template <void (Sprite::*Set)(int32_t, bool)> int SetIndex(Sprite& o, lua_State* s)
{
    // The force flag is false unless argument 2 is present and true, so SetCurrentFrameIndex(3)
    // acts like SetCurrentFrameIndex(3, false).
    if (Has(s, 1))
        (o.*Set)(Index(s, 1), Has(s, 2) && Bool(s, 2));
    return 0;
}

// [force]
template <void (Sprite::*Go)(bool)> int GoTo(Sprite& o, lua_State* s)
{
    (o.*Go)(Has(s, 1) && Bool(s, 1));
    return 0;
}

int SetAnimationSpeed(Sprite& o, lua_State* s)
{
    // The speed is read as a float and applied only when an argument is given.
    if (Has(s, 1))
        o.SetAnimationSpeed(Float(s, 1));
    return 0;
}

int GetAnimationSpeed(Sprite& o, lua_State* s)
{
    return PushNumber(s, o.GetAnimationSpeed());
}

// [playing], true when absent.
int Play(Sprite& o, lua_State* s)
{
    o.Play(Has(s, 1) ? Bool(s, 1) : true);
    return 0;
}

int Stop(Sprite& o, lua_State*)
{
    // Any arguments passed from the script are ignored.
    o.Stop();
    return 0;
}

int Pause(Sprite& o, lua_State*)
{
    o.Pause();
    return 0;
}

int SetCurrentAnimationName(Sprite& o, lua_State* s)
{
    // The name comes from argument 1 and the force flag from argument 2, under the same rule as
    // SetIndex.
    if (Has(s, 1))
        o.SetCurrentAnimationName(String(s, 1), Has(s, 2) && Bool(s, 2));
    return 0;
}

int GetCurrentAnimationName(Sprite& o, lua_State* s)
{
    return PushString(s, o.GetCurrentAnimationName());
}

// A viewport userdata, or the index of a viewport of the current level.
int IsInViewport(Sprite& o, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    // The argument's Lua type selects the overload. A userdata that ObjectArgument does not
    // resolve to a Viewport yields no result at all, not false.
    if (lua_type(s, 1) == LUA_TUSERDATA) {
        Viewport* viewport = ScriptBinding::ObjectArgument<Viewport>(s, 1);
        if (viewport == nullptr)
            return 0;
        return PushBool(s, o.IsInViewport(viewport));
    }
    // Any non-userdata argument, for example the number 2, is read with Index and passed to the
    // index overload.
    return PushBool(s, o.IsInViewport(Index(s, 1)));
}

int SetCollisionActorIndex(Sprite& o, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    const int32_t index = Index(s, 1);
    // Only -1 and larger indices reach the sprite. Anything smaller, such as -5, is dropped
    // silently and the current collision actor index stays.
    if (index >= -1)
        o.SetCollisionActorIndex(index);
    return 0;
}

template <void (Sprite::*Set)(const Renderer::Color&)> int SetColour(Sprite& o, lua_State* s)
{
    Renderer::Color c;
    // ColorArgument fills c from argument 1 and reports whether it could. When it fails, the
    // setter is not called and the colour stays as it was.
    if (ColorArgument(s, 1, c))
        (o.*Set)(c);
    return 0;
}

template <const Renderer::Color& (Sprite::*Get)() const> int GetColour(Sprite& o, lua_State* s)
{
    // Pushes the colour returned by the chosen getter.
    return PushColor(s, (o.*Get)());
}

// Holds the sprite-specific entries plus three shared handlers bound to Sprite through OnKind. The
// {nullptr, nullptr} pair marks the end of the table.
const ScriptFunction<Sprite> kSpriteOwn[] = {
    {"SaveNetworkData", &OnKind<Sprite, &ScriptSaveNetworkData>},
    {"LoadNetworkData", &OnKind<Sprite, &ScriptLoadNetworkData>},
    {"SetFlipHorizontal", &SetFlag<&Sprite::SetFlipHorizontal>},
    {"GetFlipHorizontal", &GetFlag<&Sprite::GetFlipHorizontal>},
    {"SetFlipVertical", &SetFlag<&Sprite::SetFlipVertical>},
    {"GetFlipVertical", &GetFlag<&Sprite::GetFlipVertical>},
    {"GetCurrentFrameDelay", &GetCurrentFrameDelay},
    {"GetFrameDelay", &GetFrameDelay},
    {"GetFramesCount", &OfAnimation<&Sprite::GetFramesCount>},
    {"GetFrameWidth", &OfAnimation<&Sprite::GetFrameWidth>},
    {"GetFrameHeight", &OfAnimation<&Sprite::GetFrameHeight>},
    {"SetCurrentFrameIndex", &SetIndex<&Sprite::SetCurrentFrameIndex>},
    {"GetCurrentFrameIndex", &GetInteger<&Sprite::GetCurrentFrameIndex>},
    {"IsEndOfAnimation", &GetFlag<&Sprite::IsEndOfAnimation>},
    {"SetLoop", &SetFlag<&Sprite::SetLoop>},
    {"GetLoop", &GetFlag<&Sprite::GetLoop>},
    {"GoToFirstFrame", &GoTo<&Sprite::GoToFirstFrame>},
    {"GoToLastFrame", &GoTo<&Sprite::GoToLastFrame>},
    {"SetAnimationSpeed", &SetAnimationSpeed},
    {"GetAnimationSpeed", &GetAnimationSpeed},
    {"Play", &Play},
    {"Stop", &Stop},
    {"IsPlaying", &GetFlag<&Sprite::IsPlaying>},
    {"Pause", &Pause},
    {"IsPaused", &GetFlag<&Sprite::IsPaused>},
    {"GetAnimationsCount", &GetInteger<&Sprite::GetAnimationsCount>},
    {"SetCurrentAnimationIndex", &SetIndex<&Sprite::SetCurrentAnimationIndex>},
    {"GetCurrentAnimationIndex", &GetInteger<&Sprite::GetCurrentAnimationIndex>},
    {"SetCurrentAnimationName", &SetCurrentAnimationName},
    {"GetCurrentAnimationName", &GetCurrentAnimationName},
    {"IsInViewport", &IsInViewport},
    {"SetHUDObject", &SetFlag<&Sprite::SetHUDObject>},
    {"IsHUDObject", &GetFlag<&Sprite::IsHUDObject>},
    {"SetCollisionActorIndex", &SetCollisionActorIndex},
    {"SetVisibleCollisionData", &SetFlag<&Sprite::SetVisibleCollisionData>},
    {"GetVisibleCollisionData", &GetFlag<&Sprite::GetVisibleCollisionData>},
    {"SetCollisionDataColor", &SetColour<&Sprite::SetCollisionDataColor>},
    {"GetCollisionDataColor", &GetColour<&Sprite::GetCollisionDataColor>},
    {"SetVisibleBoundingRectangle", &SetFlag<&Sprite::SetVisibleBoundingRectangle>},
    {"GetVisibleBoundingRectangle", &GetFlag<&Sprite::GetVisibleBoundingRectangle>},
    {"SetBoundingRectangleColor", &SetColour<&Sprite::SetBoundingRectangleColor>},
    {"GetBoundingRectangleColor", &GetColour<&Sprite::GetBoundingRectangleColor>},
    {"Clone", &OnKind<Sprite, &ScriptClone>},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<Sprite>* SpriteScriptTable()
{
    // The composed table is built once, on the first call, as a function-local static.
    // ChangeNetworkOwner is named as the entry to leave out of the shared part.
    static const std::vector<ScriptFunction<Sprite>> table =
        ComposeKindScriptTable<Sprite>({"ChangeNetworkOwner"}, kSpriteOwn);
    // The pointer refers to the static vector's storage, so it stays valid for the rest of the
    // program.
    return table.data();
}

void RegisterSpriteScript(lua_State* state)
{
    // Exposes the composed table to Lua under the class name "Sprite".
    RegisterScriptClass(state, "Sprite", SpriteScriptTable());
}

} // namespace Orvane
