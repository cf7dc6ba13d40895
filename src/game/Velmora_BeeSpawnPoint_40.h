/*
 * Overrides only the bee count and the clone, so it starts, saves, loads and empties exactly as
 * its base does.
 */
#pragma once
// A bee spawn point that holds 40 bees.
#include "game/Velmora_BeeSpawnPoint.h"

class BeeSpawnPoint_40 : public BeeSpawnPoint {
    CORE_OBJECT_CLASS(BeeSpawnPoint_40, "BeeSpawnPoint_40")
public:
    BeeSpawnPoint_40() = default;
    explicit BeeSpawnPoint_40(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : BeeSpawnPoint(animations)
    {
    }
    BeeSpawnPoint_40(const BeeSpawnPoint_40& other) : BeeSpawnPoint(other) { }
    Core::Object* Clone() override;

    int32_t GetBeeCount() const override { return 40; }
};
