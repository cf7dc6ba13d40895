#pragma once
// DestroyablePower: a power generator the swarm stings to pieces. At 0 hit points it blows
// (the queen heads for the nearest spawn site, a blast sound); one sting later it is charred,
// and from then on, once, it pans the game camera to the door it powers, flips that door and
// pans back. Every sting from the 250th on blows it again: the test is made at every sting.
// The level names its door (the object mounted on it in the level content).
#include <cstdint>
#include <vector>

#include "core/Core_String.h"
#include "game/Velmora_Destroyable.h"

class DoorClass;

class DestroyablePower : public Destroyable {
    CORE_OBJECT_CLASS(DestroyablePower, "DestroyablePower")
public:
    static constexpr int32_t kHitPoints = 250;

    DestroyablePower() = default;
    explicit DestroyablePower(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Destroyable(animations)
    {
    }
    // The door name is not copied: the level sets it on the copy.
    DestroyablePower(const DestroyablePower& other) : Destroyable(other) { }
    Core::Object* Clone() override;
    // After its base's record: the state it keeps of its own (see SaveToFile).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void UpdateScript(float dt) override;

    float GetHitRadius() const override { return 64.0f * GetScaleX(); }
    void OnStung(Orvane::GameObject* stinger) override;
    virtual void Blow();

    void SetTargetName(const Core::String& name) { doorName = name; }
    const Core::String& GetTargetName() const { return doorName; }
    // Once the camera has shown the door: flips it, plays its sound, pans back.
    void SwitchDoor(DoorClass* door);

    int32_t GetHitPoints() const { return hitPoints; }
    bool IsCharred() const { return charred; }
    bool IsSwitched() const { return switched; }

private:
    bool charred = false;
    bool switched = false;
    int32_t hitPoints = kHitPoints;
    Core::String doorName;
};
