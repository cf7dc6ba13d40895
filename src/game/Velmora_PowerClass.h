#pragma once
// PowerClass: a power point. While its energy lasts it only sits on the centre of its grid
// cell; once the energy has dropped below zero it switches off for good, fades to a quarter
// and flips the door named by its target name, once, as soon as such a door exists. It does
// not play the door's sound (a generator does). No level builds one and nothing lowers its
// energy; it stays registered and can be made by name.
#include <cstdint>

#include "core/Core_String.h"
#include "framework/Orvane_Sprite.h"

class PowerClass : public Orvane::Sprite {
    CORE_OBJECT_CLASS(PowerClass, "PowerClass")
public:
    PowerClass() = default;
    // The sprite part; the target name starts empty and the rest is set at start.
    PowerClass(const PowerClass& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;
    // After its base's record: the state it keeps of its own (see SaveToFile).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

    void FlipTargetDoor(const Core::String& name);

    void SetEnergy(int32_t value) { energy = value; }
    int32_t GetEnergy() const { return energy; }
    void SetTargetName(const Core::String& name) { targetName = name; }
    const Core::String& GetTargetName() const { return targetName; }
    bool IsSwitchedOff() const { return switchedOff; }
    bool IsDoorFlipped() const { return doorFlipped; }

private:
    bool switchedOff = false;
    bool doorFlipped = false;
    int32_t energy = 250;
    Core::String targetName;
};
