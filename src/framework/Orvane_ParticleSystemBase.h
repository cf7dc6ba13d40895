#pragma once
// Orvane::ParticleSystemBase: owns a particle node and its settings (image, particle count,
// particle size, blend factors, HUD flag, local or world coordinates) and saves the node's
// render records as they are. Orvane::ParticleSystem adds the simulation.
//
// Saved form: the game object's record, then the image's file name (string), the particle
// count (uint32), count render records of ten floats (x, y, z, scale x, scale y, rotation,
// R, G, B, A), the particle size (float), the source and destination blend factors (int32),
// the HUD flag and the local-coordinates flag (bytes). The image is read back from
// Resources/ParticleSystems.
#include <cstdint>

#include "core/Core_RefPtr.h"
#include "engine/scene/Engine_ParticleSystem.h"
#include "framework/Orvane_GameObject.h"
#include "renderer/Renderer_Texture.h"

namespace Orvane {

class Viewport;

class ParticleSystemBase : public GameObject {
    CORE_OBJECT_CLASS(ParticleSystemBase, "Orvane::ParticleSystemBase")
public:
    // Systems read from records are capped at this many particles.
    static constexpr uint32_t kMaxParticles = 1u << 20;

    // No node, size 0, local coordinates (the factory's object).
    ParticleSystemBase();
    // The image at the path from the texture cache (with mipmaps), count particles.
    ParticleSystemBase(const Core::String& imagePath, uint32_t count, float size);
    // The same with a texture at hand.
    ParticleSystemBase(Core::RefPtr<Renderer::ITexture> texture, uint32_t count, float size);
    ParticleSystemBase(const ParticleSystemBase& other);
    ~ParticleSystemBase() override;

    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void SetSrcBlendFactor(int32_t factor);
    void SetDstBlendFactor(int32_t factor);
    int32_t GetSrcBlendFactor() const { return sourceBlendFactor; }
    int32_t GetDstBlendFactor() const { return destinationBlendFactor; }
    void SetUseLocalCoordinates(bool on);
    bool GetUseLocalCoordinates() const { return localCoordinates; }
    void SetHUDObject(bool on);
    bool IsHUDObject() const;
    float GetParticleSize() const { return particleSize; }
    uint32_t GetParticleCount() const { return particleCount; }

    // False for a missing viewport or camera, and when the node's world box lies wholly
    // outside the camera's view.
    bool IsInViewport(Viewport* viewport) const;
    bool IsInViewport(int32_t viewportIndex) const;

    Engine::ParticleSystem* GetParticleNode() const { return node.Get(); }
    // The node's render records (empty without a node).
    Engine::ParticleSystem::Particle* GetRenderRecords();

protected:
    void MakeNode(Core::RefPtr<Renderer::ITexture> texture, uint32_t count);

    uint32_t particleCount = 0;
    bool localCoordinates = true;
    Core::RefPtr<Engine::ParticleSystem> node;
    float particleSize = 0.0f;
    // The node keeps these without answering them back.
    Core::RefPtr<Renderer::ITexture> texture;
    int32_t sourceBlendFactor = 6;
    int32_t destinationBlendFactor = 7;
};

} // namespace Orvane
