#pragma once
// Orvane::Line: one line segment drawn by a line node under the object's own node, in the
// object's modulation colour and opacity. Sprites and layers use lines to show collision
// shapes. Saved form: the game object's record, then end A and end B (two floats each).
#include "engine/scene/Engine_Lines.h"
#include "framework/Orvane_GameObject.h"

namespace Orvane {

class Line : public GameObject {
    CORE_OBJECT_CLASS(Line, "Orvane::Line")
public:
    // No node until loaded (the factory's object).
    Line();
    Line(const Math::Vector2D& a, const Math::Vector2D& b);
    Line(const Line& other);
    ~Line() override;

    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    void SyncRenderState(float dt) override;

    void SetPointA(const Math::Vector2D& a);
    void SetPointB(const Math::Vector2D& b);
    Math::Vector2D GetPointA() const;
    Math::Vector2D GetPointB() const;
    Engine::Lines* GetSceneLines() const { return sceneLines.Get(); }

private:
    void MakeNode(const Math::Vector2D& a, const Math::Vector2D& b);

    Core::RefPtr<Engine::Lines> sceneLines;
};

} // namespace Orvane
