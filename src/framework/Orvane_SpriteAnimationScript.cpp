// Script face of Orvane::SpriteAnimation: the table "SpriteAnimation" (SetName is listed twice,
// both entries the same function, as scripts written against the table expect).
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_ScriptTables.h"
#include "framework/Orvane_SpriteAnimation.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

int SetName(SpriteAnimation& a, lua_State* s)
{
    if (Has(s, 1))
        a.SetName(String(s, 1));
    return 0;
}

int GetName(SpriteAnimation& a, lua_State* s)
{
    return PushString(s, a.GetName());
}

template <int32_t (SpriteAnimation::*Get)() const> int GetInteger(SpriteAnimation& a, lua_State* s)
{
    return PushNumber(s, (a.*Get)());
}

// frame index: that frame's delay (0 for a frame the animation does not have).
int GetFrameDelay(SpriteAnimation& a, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    const int32_t index = Index(s, 1);
    return PushNumber(s, index >= 0 && index < a.GetFramesCount() ? a.GetFrameDelay(index) : 0.0f);
}

// A loop bound is a frame of the animation: anything else is refused.
template <void (SpriteAnimation::*Set)(int32_t)> int SetLoopFrame(SpriteAnimation& a, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    const int32_t frame = Index(s, 1);
    if (frame >= 0 && frame < a.GetFramesCount())
        (a.*Set)(frame);
    return 0;
}

const ScriptFunction<SpriteAnimation> kSpriteAnimationTable[] = {
    {"SetName", &SetName},
    {"SetName", &SetName},
    {"GetName", &GetName},
    {"GetFrameWidth", &GetInteger<&SpriteAnimation::GetFrameWidth>},
    {"GetFrameHeight", &GetInteger<&SpriteAnimation::GetFrameHeight>},
    {"GetFramesCount", &GetInteger<&SpriteAnimation::GetFramesCount>},
    {"GetFrameDelay", &GetFrameDelay},
    {"SetLoopStartingFrame", &SetLoopFrame<&SpriteAnimation::SetLoopStartingFrame>},
    {"GetLoopStartingFrame", &GetInteger<&SpriteAnimation::GetLoopStartingFrame>},
    {"SetLoopEndingFrame", &SetLoopFrame<&SpriteAnimation::SetLoopEndingFrame>},
    {"GetLoopEndingFrame", &GetInteger<&SpriteAnimation::GetLoopEndingFrame>},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<SpriteAnimation>* SpriteAnimationScriptTable()
{
    return kSpriteAnimationTable;
}

void RegisterSpriteAnimationScript(lua_State* state)
{
    RegisterScriptClass(state, "SpriteAnimation", kSpriteAnimationTable);
}

} // namespace Orvane
