/*
 * Draws a fixed set of particles as textured quads through one mesh and one render item. The
 * constructor gives each particle six vertices, two triangles, with fixed texture coordinates and
 * an index equal to the vertex number. Each Submit may cull the node's box against the frustum,
 * then calls WriteMesh to rewrite every quad's positions and colours from the particle array so
 * that it faces the camera, and then queues the mesh with the node's own blend factors. The
 * particle array and the mesh's vertex count must stay matched, so WriteMesh stops at whichever of
 * the two is shorter.
 */
#include "engine/scene/Engine_ParticleSystem.h"

#include "engine/scene/Engine_RenderQueue.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

ParticleSystem::ParticleSystem(Core::RefPtr<Renderer::ITexture> t, uint32_t count)
    : texture(t), particles(count), textureWidth(t ? float(t->GetWidth()) : 0.0f),
      textureHeight(t ? float(t->GetHeight()) : 0.0f)
{
    mesh = new ("Engine_ParticleSystem", 22) Mesh();
    // One subset spans every index: for count 100 its range is 0..599.
    mesh->AddSubset(Mesh::Subset {0, int32_t(6 * count) - 1, -1, true});
    mesh->ReservePositions(6 * size_t(count));
    mesh->ReserveColors(6 * size_t(count));
    // Texture coordinates in the order WriteMesh writes corners (A, B, C, C, D, A), so (-x,-y)
    // gets (0,0) and (+x,+y) gets (1,1).
    const float uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}};
    for (uint32_t k = 0; k < count; ++k) {
        for (int i = 0; i < 6; ++i) {
            mesh->AddPosition(Math::Vector3D(0, 0, 0));
            mesh->AddColor(Renderer::Color(0, 0, 0, 1));
            // Index equals vertex number, so particle k owns vertices 6k..6k+5, the slots
            // WriteMesh overwrites.
            mesh->AddIndex(6 * k + uint32_t(i));
            mesh->AddTexCoord(uv[i][0], uv[i][1]);
        }
    }
}

// The mesh is cloned rather than shared, so the copy writes its own vertices; the texture is
// shared through its reference.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Node(o), texture(o.texture), particles(o.particles), mesh(o.mesh ? static_cast<Mesh*>(o.mesh->Clone()) : nullptr),
      sourceBlendFactor(o.sourceBlendFactor), destinationBlendFactor(o.destinationBlendFactor),
      textureWidth(o.textureWidth), textureHeight(o.textureHeight), localCoordinates(o.localCoordinates)
{
}

ParticleSystem::~ParticleSystem() = default;

Core::Object* ParticleSystem::Clone()
{
    return new ("Engine_ParticleSystem", 92) ParticleSystem(*this);
}

void ParticleSystem::SetParticleSize(float size)
{
    // The box is centred on the node's origin in x and y and runs from -1 to 0 in z: size 10 gives
    // x and y from -5 to 5.
    const float h = size * 0.5f;
    boundingVolume.SetBox(MakeBox(-h, -h, -1, h, h, 0));
}

void ParticleSystem::GetBoundingVolume(Math::Box3D& out)
{
    // The box is moved into world space by the parent's matrix, or by the identity matrix when
    // there is no parent.
    boundingVolume.Transform(GetParent() ? GetParent()->GetWorldMatrix() : Math::Matrix4());
    out = boundingVolume.GetWorldBox();
}

void ParticleSystem::WriteMesh(const Math::Matrix4& view)
{
    // The upper 3x3 of the inverse view is the camera's rotation in world space. R copies only
    // that rotation, so the rest of R keeps its constructed value and the quads turn to face the
    // camera.
    const Math::Matrix4 inverse = Math::Matrix4::Inverse(view);
    Math::Matrix4 R;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            R.At(row, column) = inverse.At(row, column);
    // The mesh was sized for the constructor's count; a longer array is cut there.
    const size_t count = std::min(particles.size(), mesh->GetPositions().size() / 6);
    for (size_t k = 0; k < count; ++k) {
        const Particle& p = particles[k];
        const size_t b = 6 * k;
        // Half extents come from the texture size: a 64-pixel-wide texture with scaleX 0.5 gives
        // hw 16, so the quad is 32 units wide.
        const float hw = textureWidth * 0.5f * p.scaleX;
        const float hh = 0.5f * textureHeight * p.scaleY;
        Math::Matrix4 rotation;
        rotation.SetRotationZ(p.rotation);
        // Applied right to left: the spin about z in the quad's own plane, then the turn toward
        // the camera, then the move to the particle's position.
        const Math::Matrix4 M = Math::Matrix4::Translation(p.x, p.y, p.z) * R * rotation;
        const Math::Vector4D A = M.TransformPoint(-hw, -hh, 0);
        const Math::Vector4D B = M.TransformPoint(hw, -hh, 0);
        const Math::Vector4D C = M.TransformPoint(hw, hh, 0);
        const Math::Vector4D D = M.TransformPoint(-hw, hh, 0);
        // Two triangles, A-B-C and C-D-A, matching the constructor's texture-coordinate table
        // vertex for vertex.
        const Math::Vector3D corners[6] = {{A.x, A.y, A.z}, {B.x, B.y, B.z}, {C.x, C.y, C.z},
                                           {C.x, C.y, C.z}, {D.x, D.y, D.z}, {A.x, A.y, A.z}};
        const Renderer::Color colour(p.r, p.g, p.b, p.a);
        for (size_t i = 0; i < 6; ++i) {
            mesh->SetPosition(b + i, corners[i]);
            mesh->SetColor(b + i, colour);
        }
    }
}

void ParticleSystem::Submit()
{
    // A hidden node queues nothing and does not rewrite its mesh.
    if (!GetVisibleFlag())
        return;
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue)
        return;
    const Math::Matrix4 W = GetParent() ? GetParent()->GetWorldMatrix() : Math::Matrix4();
    // Overlay particles skip frustum culling. Other particles are dropped when their box lies
    // fully outside the current scene's frustum.
    if (!GetOverlayFlag()) {
        boundingVolume.Transform(W);
        if (const SceneGraph* scene = SceneGraph::GetCurrent()) {
            const Math::Frustum& frustum = scene->GetFrustum();
            if (frustum.ClassifyBox(boundingVolume.GetWorldBox()) == Math::Outside)
                return;
        }
    }
    const Renderer::IRenderer* renderer = Renderer::GetCurrentRenderer();
    // The vertices are written before the item is queued, so the queue draws this frame's
    // positions. Without a renderer they face an identity view.
    WriteMesh(renderer ? renderer->GetViewMatrix() : Math::Matrix4());
    RenderItem item;
    item.mesh = mesh;
    item.texture = texture;
    item.meshSubset = 0;
    item.primitiveKind = Renderer::PrimitiveTriangles;
    // With ownBlend set, the queue draws the item with its particle effect and applies these two
    // blend factors to it.
    item.ownBlend = true;
    item.sourceBlendFactor = sourceBlendFactor;
    item.destinationBlendFactor = destinationBlendFactor;
    item.overlay = GetOverlayFlag() != 0;
    // With local coordinates, vertices are in the parent's frame. Otherwise particle positions are
    // taken as world positions.
    if (localCoordinates) {
        item.worldMatrix = W;
    } else {
        // World x and y: only the parent's z translation applies.
        item.worldMatrix = Math::Matrix4::Translation(0, 0, W.At(2, 3));
    }
    queue->AddItem(item);
}

} // namespace Engine
