#pragma once
// Engine::TransformationGroup: a group with a local transform relative to its parent;
// every game object owns one and hangs its drawables under it.
#include "engine/scene/Engine_Group.h"
#include "renderer/Renderer_Effect.h"

namespace Engine {

class TransformationGroup : public Group {
    CORE_OBJECT_CLASS(TransformationGroup, "Engine::TransformationGroup")
public:
    TransformationGroup();
    TransformationGroup(const TransformationGroup& other);
    ~TransformationGroup() override;

    static Core::Object* Create();
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    int32_t GetKind() const override { return 4; }
    Math::Matrix4 GetWorldMatrix() const override;
    void Notify() override { }
    void Update(float dt) override;
    void Submit() override;

    void SetMatrix(const Math::Matrix4& m);
    const Math::Matrix4& GetMatrix() const { return localMatrix; }

private:
    Math::Matrix4 localMatrix;
    Math::Matrix4 secondMatrix;
    Math::Matrix4 thirdMatrix;
    Core::RefPtr<Renderer::Effect> effect;
};

} // namespace Engine
