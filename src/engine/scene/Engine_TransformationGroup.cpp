/*
 * A group node with a local matrix, which it composes with its parent's matrix on each update; it
 * can also queue its bounding volume for drawing. SetMatrix and LoadFromFile mark the node
 * changed, so a later Update recomputes it instead of skipping it.
 */
#include "engine/scene/Engine_TransformationGroup.h"

#include "engine/scene/Engine_RenderQueue.h"
#include "renderer/Renderer_BuiltInEffects.h"

#include <cstring>

namespace Engine {

TransformationGroup::TransformationGroup() : effect(Renderer::CreateBoundingVolumeEffect()) { }

TransformationGroup::TransformationGroup(const TransformationGroup& other)
    : Group(other), localMatrix(other.localMatrix)
{
}

TransformationGroup::~TransformationGroup() = default;

Core::Object* TransformationGroup::Create()
{
    return new ("Engine_TransformationGroup", 14) TransformationGroup();
}

Core::Object* TransformationGroup::Clone()
{
    return new ("Engine_TransformationGroup", 33) TransformationGroup(*this);
}

// The write order, base data then the three matrices, must match LoadFromFile.
void TransformationGroup::SaveToFile(Core::File& file)
{
    Group::SaveToFile(file);
    Math::WriteMatrix4(file, localMatrix);
    Math::WriteMatrix4(file, secondMatrix);
    Math::WriteMatrix4(file, thirdMatrix);
}

void TransformationGroup::LoadFromFile(Core::File& file)
{
    Group::LoadFromFile(file);
    Math::ReadMatrix4(file, localMatrix);
    Math::ReadMatrix4(file, secondMatrix);
    Math::ReadMatrix4(file, thirdMatrix);
    MarkChanged();
}

Math::Matrix4 TransformationGroup::GetWorldMatrix() const
{
    return GetParent() ? GetParent()->GetNodeMatrix() * localMatrix : localMatrix;
}

// The comparison is by bytes, so 0.0 and -0.0 count as different, and a change between them still
// marks the node changed.
void TransformationGroup::SetMatrix(const Math::Matrix4& m)
{
    // Game objects set their matrix every frame; one that stands still keeps its subtree
    // settled.
    if (std::memcmp(localMatrix.m, m.m, sizeof(m.m)) == 0)
        return;
    localMatrix = m;
    MarkChanged();
}

void TransformationGroup::Update(float dt)
{
    if (CanSkipUpdate()) {
        MergeIntoParent();
        return;
    }
    RunUpdateCallback(dt);
    UpdateControllers(dt);
    // The world matrix and bounding volume are set before the children update; the node settles
    // only when its children settled and it is quiet itself.
    SetWorldMatrix(GetParentMatrix() * localMatrix);
    boundingVolume.Transform(GetNodeMatrix());
    const bool childrenSettled = UpdateChildren(dt);
    MergeIntoParent();
    FinishUpdate(childrenSettled && IsQuiet());
}

void TransformationGroup::Submit()
{
    // Nothing is drawn unless the bounding-volume flag is set; the mesh is refreshed before it is
    // queued as triangles from subset 0.
    if (!GetDrawBoundingVolumeFlag())
        return;
    boundingVolume.RefreshMesh();
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue)
        return;
    RenderItem item;
    item.effect = effect;
    item.mesh = boundingVolume.GetMesh();
    item.primitiveKind = Renderer::PrimitiveTriangles;
    item.meshSubset = 0;
    queue->AddItem(item);
}

} // namespace Engine
