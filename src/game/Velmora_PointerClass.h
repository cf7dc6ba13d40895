#pragma once
// PointerClass: the particle pointer "pointer" that marks where the swarm is sent. It jumps
// to the pointer's world position while a mouse button is held and glows red while the right
// button is held; the level reads its position as the swarm's target.
#include <cstdint>

#include "framework/Orvane_ParticleSystem.h"
#include "game/Velmora_LevelRelink.h"

namespace Orvane {
class Level;
}

class PointerClass : public Orvane::ParticleSystem, public LevelRelinked {
    CORE_OBJECT_CLASS(PointerClass, "PointerClass")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    PointerClass() = default;
    // Handed to the particle system's constructor as they are.
    PointerClass(const Core::String& texturePath, uint32_t count, float size, const Math::Vector2D& vector)
        : Orvane::ParticleSystem(texturePath, count, size, vector)
    {
    }
    PointerClass(const PointerClass& other) : Orvane::ParticleSystem(other) { }
    Core::Object* Clone() override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

private:
    Orvane::Level* level = nullptr;
};
