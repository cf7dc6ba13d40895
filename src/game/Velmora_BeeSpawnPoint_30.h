/*
 * Overrides only the bee count and the clone, so it starts, saves, loads and empties exactly as
 * its base does.
 */
#pragma once
// A bee spawn point that holds 30 bees.
#include "game/Velmora_BeeSpawnPoint.h"

class BeeSpawnPoint_30 : public BeeSpawnPoint {
    CORE_OBJECT_CLASS(BeeSpawnPoint_30, "BeeSpawnPoint_30")
public:
    BeeSpawnPoint_30() = default;
    explicit BeeSpawnPoint_30(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : BeeSpawnPoint(animations)
    {
    }
    BeeSpawnPoint_30(const BeeSpawnPoint_30& other) : BeeSpawnPoint(other) { }
    Core::Object* Clone() override;

    int32_t GetBeeCount() const override { return 30; }
};
