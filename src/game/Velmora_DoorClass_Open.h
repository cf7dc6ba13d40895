#pragma once
// A door that starts open, on its seventh frame, and leaves the grid as the tile map made it
// until it is first flipped closed.
#include "game/Velmora_DoorClass.h"

class DoorClass_Open : public DoorClass {
    CORE_OBJECT_CLASS(DoorClass_Open, "DoorClass_Open")
public:
    DoorClass_Open() = default;
    explicit DoorClass_Open(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : DoorClass(animations)
    {
    }
    DoorClass_Open(const DoorClass_Open& other) : DoorClass(other) { }
    Core::Object* Clone() override;

    bool StartsOpen() const override { return true; }
};
