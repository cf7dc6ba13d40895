#pragma once
// Engine::Camera: a leaf with a perspective projection and a view frustum. It takes its
// place and orientation from its parent (a game object's transformation group).
#include "engine/scene/Engine_Node.h"
#include "math/Math_Frustum.h"
#include "math/Math_Vector3D.h"
#include "renderer/Renderer_Effect.h"

namespace Renderer {
class IRenderer;
}

namespace Engine {

class Camera : public Node {
public:
    Camera(float fieldOfView, float nearDistance, float farDistance);
    Camera(const Camera& other);
    ~Camera() override;

    Core::Object* Clone() override;
    int32_t GetKind() const override { return 1; }
    void Update(float dt) override;
    void Draw(void*) override { }
    void Submit() override;
    void DrawTree() override { Submit(); }

    void SetFOV(float degrees) { fieldOfView = degrees; }
    float GetFOV() const { return fieldOfView; }
    const Math::Frustum& GetFrustum() const { return frustum; }
    Math::Vector3D GetPosition() const;
    void SetupProjection(Math::Frustum& out, int32_t width, int32_t height) const;
    void Apply(Renderer::IRenderer* renderer, int32_t width, int32_t height);
    void Restore(Renderer::IRenderer* renderer);

private:
    Core::RefPtr<Renderer::Effect> effect;
    float fieldOfView;
    Math::Matrix4 savedProjection;
    Math::Matrix4 savedView;
    Math::Frustum frustum;
    float nearDistance;
    float farDistance;
};

} // namespace Engine
