#pragma once
// Orvane::Circle: a circle outline drawn by a line node under the object's own node, in the
// object's modulation colour and opacity. Sprites and layers use circles to show collision
// shapes. Saved form: the game object's record, then the radius (float).
#include "engine/scene/Engine_Circle.h"
#include "framework/Orvane_GameObject.h"

namespace Orvane {

class Circle : public GameObject {
    CORE_OBJECT_CLASS(Circle, "Orvane::Circle")
public:
    // The outline is drawn in steps of this many degrees (72 segments).
    static constexpr int32_t kStepDegrees = 5;

    // No node until loaded (the factory's object).
    Circle();
    explicit Circle(float radius);
    Circle(const Circle& other);
    ~Circle() override;

    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void SyncRenderState(float dt) override;

    void SetRadius(float radius);
    float GetRadius() const { return radius; }
    Engine::Circle* GetSceneCircle() const { return sceneCircle.Get(); }

private:
    void MakeNode();

    Core::RefPtr<Engine::Circle> sceneCircle;
    float radius = 0.0f;
};

} // namespace Orvane
