#pragma once

#include "math/Math_Vector2D.h"
#include "physics2d/Physics_Joint.h"

namespace Physics2D {

// Holds an anchor of the second body to an anchor of the first: rigidly across the axis,
// and along the axis either rigidly or, with a stiffness, as a damped spring; optionally
// limits the relative turn to +- the angle limit (degrees).
class JointNail : public Joint {
public:
    JointNail();

    // Anchors and axis in world coordinates at the time the joint is added to the engine.
    void SetAnchors(const Math::Vector2D& worldAnchor1, const Math::Vector2D& worldAnchor2);
    void SetAxis(const Math::Vector2D& worldAxis) { m_worldAxis = worldAxis; }
    // Stiffness 0 makes the axis row rigid.
    void SetSpring(float stiffness, float damping);
    void SetAngleLimit(float degrees) { m_angleLimit = degrees; }

    void Initialize(const StepContext& context) override;
    int GetRowCount() override;
    void FillRows() override;

    const Math::Vector2D& GetAxis() const { return m_axis; }
    const Math::Vector2D& GetWorldAnchor1() const { return m_worldAnchor1; }
    const Math::Vector2D& GetWorldAnchor2() const { return m_worldAnchor2; }
    float GetReferenceAngle() const { return m_referenceAngle; }
    float GetAngleLimit() const { return m_angleLimit; }

    CORE_OBJECT_CLASS(JointNail, "Physics2D::JointNail")
    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);

private:
    // The relative turn since Initialize, wrapped by 360 degrees keeping its sign.
    float LimitAngle() const;

    Math::Vector2D m_axis;
    Math::Vector2D m_perpendicular;
    Math::Vector2D m_localAxis;
    Math::Vector2D m_worldAxis;
    float m_stiffness;
    float m_damping;
    float m_angleLimit;
    Math::Vector2D m_localAnchor1;
    Math::Vector2D m_localAnchor2;
    Math::Vector2D m_worldAnchor1;
    Math::Vector2D m_worldAnchor2;
    Math::Vector2D m_offset1;
    Math::Vector2D m_offset2;
    float m_referenceAngle;
};

} // namespace Physics2D
