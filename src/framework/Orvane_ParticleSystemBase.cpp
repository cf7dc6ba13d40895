/*
 * Wraps an engine particle node in a game object. Its settings (texture, count, size, blend
 * factors, coordinate mode) are kept in fields and passed on to the node whenever one exists, so
 * they outlive a missing node and are saved from the fields. The HUD flag is the exception: it
 * lives only on the node. Constructors and LoadFromFile build the node through MakeNode, which
 * attaches it under the object's scene node, while the copy constructor clones the source's node.
 * SaveToFile writes the settings and the node's particle records as they stand, and LoadFromFile
 * reads them in the same order, rebuilding the node before filling its records.
 */
#include "framework/Orvane_ParticleSystemBase.h"

#include "framework/Internal_KindsServices.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Viewport.h"
#include "math/Math_Box3D.h"
#include "math/Math_Frustum.h"
#include "renderer/Renderer_Texture.h"

namespace Orvane {

ParticleSystemBase::ParticleSystemBase() = default;

ParticleSystemBase::ParticleSystemBase(const Core::String& imagePath, uint32_t count, float size)
    : ParticleSystemBase(Renderer::LoadTexture(imagePath.c_str(), true), count, size)
{
}

ParticleSystemBase::ParticleSystemBase(Core::RefPtr<Renderer::ITexture> image, uint32_t count, float size)
    : particleSize(size)
{
    // MakeNode must come first: the next line dereferences node unguarded, and the setter after it
    // reaches the node only if one exists.
    MakeNode(image, count);
    node->SetParticleSize(size);
    // localCoordinates already defaults to true, so this call is what pushes the setting onto the
    // new node.
    SetUseLocalCoordinates(true);
}

ParticleSystemBase::ParticleSystemBase(const ParticleSystemBase& other)
    : GameObject(other), particleCount(other.particleCount), localCoordinates(other.localCoordinates),
      particleSize(other.particleSize), texture(other.texture), sourceBlendFactor(other.sourceBlendFactor),
      destinationBlendFactor(other.destinationBlendFactor)
{
    if (other.node) {
        // Each copy gets its own cloned node rather than sharing the source's particles, and the
        // clone is attached under this copy's scene node.
        node.Assign(static_cast<Engine::ParticleSystem*>(other.node->Clone()));
        m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(node.Get()));
    }
}

ParticleSystemBase::~ParticleSystemBase() = default;

void ParticleSystemBase::MakeNode(Core::RefPtr<Renderer::ITexture> image, uint32_t count)
{
    // Detaching the old node first keeps it from staying attached beside the new one when MakeNode
    // runs again, as it does in LoadFromFile.
    if (node)
        m_sceneNode->RemoveChild(Core::RefPtr<Engine::Node>(node.Get()));
    texture = image;
    particleCount = count;
    node.Assign(new ("Orvane_ParticleSystemBase", __LINE__) Engine::ParticleSystem(image, count));
    m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(node.Get()));
}

Core::Object* ParticleSystemBase::Clone()
{
    return new ("Orvane_ParticleSystemBase", __LINE__) ParticleSystemBase(*this);
}

Engine::ParticleSystem::Particle* ParticleSystemBase::GetRenderRecords()
{
    // Gives null rather than a pointer into an empty vector, so callers need test only one value.
    return (node && !node->GetParticles().empty()) ? node->GetParticles().data() : nullptr;
}

void ParticleSystemBase::SetSrcBlendFactor(int32_t factor)
{
    sourceBlendFactor = factor;
    // The field is set even without a node, so the value is still saved and still returned by the
    // getter.
    if (node)
        node->SetSrcBlendFactor(factor);
}

void ParticleSystemBase::SetDstBlendFactor(int32_t factor)
{
    destinationBlendFactor = factor;
    if (node)
        node->SetDstBlendFactor(factor);
}

void ParticleSystemBase::SetUseLocalCoordinates(bool on)
{
    localCoordinates = on;
    if (node)
        node->SetUseLocalCoordinates(on);
}

void ParticleSystemBase::SetHUDObject(bool on)
{
    // Unlike the other setters, nothing is stored without a node, so on a nodeless object the flag
    // is dropped and IsHUDObject stays false.
    if (node)
        node->SetOverlayFlag(on);
}

bool ParticleSystemBase::IsHUDObject() const
{
    return node && node->GetOverlayFlag() != 0;
}

bool ParticleSystemBase::IsInViewport(Viewport* viewport) const
{
    if (!viewport || !viewport->GetCamera() || !node)
        return false;
    Math::Frustum frustum;
    // The frustum is rebuilt on every call from the camera and the viewport's current width and
    // height.
    viewport->GetCamera()->BuildFrustum(frustum, viewport->GetWidth(), viewport->GetHeight());
    Math::Box3D box;
    node->GetBoundingVolume(box);
    // A box that lies only partly inside counts as visible; only Outside gives false.
    return frustum.ClassifyBox(box) != Math::IntersectionCode::Outside;
}

bool ParticleSystemBase::IsInViewport(int32_t viewportIndex) const
{
    Game* game = GetGame();
    Level* level = game ? game->GetCurrentLevel() : nullptr;
    // The sign check must come before the cast: without it, -1 would become index 4294967295.
    if (!level || viewportIndex < 0)
        return false;
    return IsInViewport(level->GetViewport(static_cast<uint32_t>(viewportIndex)));
}

void ParticleSystemBase::SaveToFile(Core::File& file)
{
    GameObject::SaveToFile(file);
    // Only the file-name part of the texture's path is written, and a system without a texture
    // writes an empty name.
    const std::string name = texture ? Kinds::FileNamePart(texture->GetFileName()) : std::string();
    Core::WriteString(file, Core::String(name.c_str()));
    file.WriteUInt32(particleCount);
    const Engine::ParticleSystem::Particle* records = GetRenderRecords();
    // Each particle takes ten floats, 40 bytes, which is the size LoadFromFile checks the stream
    // for.
    for (uint32_t i = 0; i < particleCount && records; ++i) {
        const Engine::ParticleSystem::Particle& p = records[i];
        const float values[10] = {p.x, p.y, p.z, p.scaleX, p.scaleY, p.rotation, p.r, p.g, p.b, p.a};
        for (float v : values)
            file.WriteFloat(v);
    }
    file.WriteFloat(particleSize);
    file.WriteInt32(sourceBlendFactor);
    file.WriteInt32(destinationBlendFactor);
    // The flag is read from the node, so a nodeless object saves false.
    file.WriteBool(IsHUDObject());
    file.WriteBool(localCoordinates);
}

void ParticleSystemBase::LoadFromFile(Core::File& file)
{
    GameObject::LoadFromFile(file);
    Core::String name;
    Core::ReadString(file, name);
    const uint32_t count = file.ReadUInt32();
    // Forty bytes a record must still be in the stream.
    if (file.Failed() || count > kMaxParticles || static_cast<uint64_t>(count) * 40 > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    // The name comes from the file: it must stay inside Resources/ParticleSystems.
    std::string path;
    // A name that ResolveResource refuses fails the whole load before any node is built.
    if (!Kinds::ResolveResource("ParticleSystems", std::string(name.c_str()), path)) {
        file.MarkFailed();
        return;
    }
    // The node is rebuilt from the resolved path and the checked count before any record is read,
    // because the records are written straight into the new node's particles.
    MakeNode(Renderer::LoadTexture(path.c_str(), true), count);
    // Sets the visibility again to its current value now that MakeNode has put in a new node.
    SetVisible(GetVisible());
    Engine::ParticleSystem::Particle* records = GetRenderRecords();
    for (uint32_t i = 0; i < count; ++i) {
        Engine::ParticleSystem::Particle& p = records[i];
        float* values[10] = {&p.x, &p.y, &p.z, &p.scaleX, &p.scaleY, &p.rotation, &p.r, &p.g, &p.b, &p.a};
        for (float* v : values)
            *v = file.ReadFloat();
    }
    // The rest is read in the order SaveToFile wrote it. The size goes to the node directly, since
    // MakeNode has just made one, and the other values go through the setters, which update both
    // the fields and the node.
    particleSize = file.ReadFloat();
    node->SetParticleSize(particleSize);
    SetSrcBlendFactor(file.ReadInt32());
    SetDstBlendFactor(file.ReadInt32());
    SetHUDObject(file.ReadBool());
    SetUseLocalCoordinates(file.ReadBool());
}

} // namespace Orvane
