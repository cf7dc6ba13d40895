#pragma once
// What the menu screens share: their sprites found by name and set in place.
#include "core/Core_String.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_ObjectLookup.h"

namespace ScreenSprites {

inline Orvane::Sprite* FindSprite(const char* name)
{
    return FindObjectByName<Orvane::Sprite>(Core::String(name));
}

inline void Place(Orvane::Sprite* sprite, float x, float y, float z)
{
    sprite->SetPosition(x, y);
    sprite->SetZOrder(z);
}

} // namespace ScreenSprites
