/*
 * Camera nodes build a perspective projection from field of view, near and far distances and the
 * target's aspect. Apply saves the renderer's projection and view and installs the camera's, and
 * Restore puts the saved pair back, so the two calls bracket a pass. Submit queues the bounding
 * box when its draw flag is set.
 */
#include "engine/scene/Engine_Camera.h"

#include "engine/scene/Engine_RenderQueue.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

Camera::Camera(float fov, float nearD, float farD)
    : effect(Renderer::CreateBoundingVolumeEffect()), fieldOfView(fov), frustum(), nearDistance(nearD),
      farDistance(farD)
{
    // The local box is ±1; scaling by 10 makes the world box ±10 until an update transforms it
    // again, while the mesh keeps ±1 until Submit refreshes it.
    boundingVolume.SetBox(MakeBox(-1, -1, -1, 1, 1, 1));
    boundingVolume.Transform(Math::Matrix4::Scale(10, 10, 10));
}

Camera::Camera(const Camera& other)
    : Node(other), effect(other.effect), fieldOfView(other.fieldOfView), savedProjection(other.savedProjection),
      savedView(other.savedView), frustum(other.frustum), nearDistance(other.nearDistance),
      farDistance(other.farDistance)
{
}

Camera::~Camera() = default;

Core::Object* Camera::Clone()
{
    return new ("Engine_Camera", 1) Camera(*this);
}

void Camera::Update(float dt)
{
    // A node that skips its update still merges its current box into its parent's.
    if (CanSkipUpdate()) {
        MergeIntoParent();
        return;
    }
    RunUpdateCallback(dt);
    UpdateControllers(dt);
    SetWorldMatrix(GetParentMatrix());
    boundingVolume.Transform(GetNodeMatrix());
    MergeIntoParent();
    FinishUpdate(IsQuiet());
}

void Camera::Submit()
{
    if (!GetDrawBoundingVolumeFlag())
        return;
    boundingVolume.RefreshMesh();
    if (RenderQueue* queue = RenderQueue::GetInstance()) {
        RenderItem item;
        item.effect = effect;
        item.mesh = boundingVolume.GetMesh();
        item.primitiveKind = Renderer::PrimitiveTriangles;
        item.meshSubset = 0;
        queue->AddItem(item);
    }
}

Math::Vector3D Camera::GetPosition() const
{
    const Math::Vector4D p = GetParentMatrix().TransformPoint(0, 0, 0);
    return Math::Vector3D(p.x, p.y, p.z);
}

void Camera::SetupProjection(Math::Frustum& out, int32_t width, int32_t height) const
{
    // Divides in double, then narrows: 1024 by 768 gives about 1.333.
    const float aspect = float(double(width) / double(height));
    out.SetProjection(Math::Matrix4::Perspective(fieldOfView, aspect, nearDistance, farDistance));
    out.Transform(GetNodeMatrix());
}

void Camera::Apply(Renderer::IRenderer* renderer, int32_t width, int32_t height)
{
    SetupProjection(frustum, width, height);
    // Restore sets back exactly these two, so it must follow an Apply.
    savedProjection = renderer->GetProjectionMatrix();
    savedView = renderer->GetViewMatrix();
    renderer->SetProjectionMatrix(frustum.projection);
    renderer->SetViewMatrix(Math::Matrix4::Inverse(GetNodeMatrix()));
}

void Camera::Restore(Renderer::IRenderer* renderer)
{
    renderer->SetProjectionMatrix(savedProjection);
    renderer->SetViewMatrix(savedView);
}

} // namespace Engine
