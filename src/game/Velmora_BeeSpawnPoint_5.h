#pragma once
// A bee spawn point that holds 10 bees (the level content knows it by this name).
#include "game/Velmora_BeeSpawnPoint.h"

class BeeSpawnPoint_5 : public BeeSpawnPoint {
    CORE_OBJECT_CLASS(BeeSpawnPoint_5, "BeeSpawnPoint_5")
public:
    BeeSpawnPoint_5() = default;
    explicit BeeSpawnPoint_5(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : BeeSpawnPoint(animations)
    {
    }
    BeeSpawnPoint_5(const BeeSpawnPoint_5& other) : BeeSpawnPoint(other) { }
    Core::Object* Clone() override;

    int32_t GetBeeCount() const override { return 10; }
};
