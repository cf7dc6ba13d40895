#pragma once
// A door that starts closed (as DoorClass does); kept as its own class because the level
// content names it.
#include "game/Velmora_DoorClass.h"

class DoorClass_Close : public DoorClass {
    CORE_OBJECT_CLASS(DoorClass_Close, "DoorClass_Close")
public:
    DoorClass_Close() = default;
    explicit DoorClass_Close(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : DoorClass(animations)
    {
    }
    DoorClass_Close(const DoorClass_Close& other) : DoorClass(other) { }
    Core::Object* Clone() override;
};
