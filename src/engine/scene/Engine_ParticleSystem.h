#pragma once
// Engine::ParticleSystem: draws a fixed number of particles as camera-facing textured
// quads in one render item with its own blend factors. It does not simulate: its owner
// writes every particle each frame (the count never changes after construction).
#include <vector>

#include "engine/scene/Engine_Mesh.h"
#include "engine/scene/Engine_Node.h"
#include "renderer/Renderer_Texture.h"

namespace Engine {

class ParticleSystem : public Node {
public:
    struct Particle {
        float x = 0, y = 0, z = 0;
        float scaleX = 0, scaleY = 0;
        float rotation = 0; // degrees about z
        float r = 0, g = 0, b = 0, a = 0;
    };

    ParticleSystem(Core::RefPtr<Renderer::ITexture> texture, uint32_t count);
    ParticleSystem(const ParticleSystem& other);
    ~ParticleSystem() override;

    Core::Object* Clone() override;
    void Update(float dt) override { RunUpdateCallback(dt); }
    void Draw(void*) override { Submit(); }
    void Submit() override;
    void DrawTree() override { Submit(); }

    void SetUseLocalCoordinates(bool on) { localCoordinates = on; }
    bool GetUseLocalCoordinates() const { return localCoordinates; }
    void SetParticleSize(float size);
    void GetBoundingVolume(Math::Box3D& out);
    void SetSrcBlendFactor(int32_t f) { sourceBlendFactor = f; }
    void SetDstBlendFactor(int32_t f) { destinationBlendFactor = f; }

    // The array the owner writes; its length must stay the constructor's count.
    std::vector<Particle>& GetParticles() { return particles; }
    const Core::RefPtr<Mesh>& GetMesh() const { return mesh; }

    // Fills the mesh from the particles, facing the given view matrix's camera.
    void WriteMesh(const Math::Matrix4& view);

private:
    Core::RefPtr<Renderer::ITexture> texture;
    std::vector<Particle> particles;
    Core::RefPtr<Mesh> mesh;
    int32_t sourceBlendFactor = 6;
    int32_t destinationBlendFactor = 7;
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    bool localCoordinates = true;
};

} // namespace Engine
