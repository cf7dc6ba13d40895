#pragma once
// Destroyable_Dummy: a practice target with a life counter; 50 stings (5 each) kill it, and it
// leaves the level under the name "deadDummy". No level builds one; it is made by name.
#include <cstdint>

#include "game/Velmora_Destroyable.h"

class Destroyable_Dummy : public Destroyable {
    CORE_OBJECT_CLASS(Destroyable_Dummy, "Destroyable_Dummy")
public:
    Destroyable_Dummy() = default;
    Destroyable_Dummy(const Destroyable_Dummy& other) : Destroyable(other) { }
    Core::Object* Clone() override;
    // After its base's record: the state it keeps of its own (see SaveToFile).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;

    float GetHitRadius() const override { return 32.0f * GetScaleX(); }
    void OnStung(Orvane::GameObject* stinger) override;

    int32_t GetLife() const { return life; }

private:
    int32_t life = 250;
};
