#pragma once

#include <cstdint>

#include "math/Math_Vector2D.h"
#include "physics2d/Physics_Joint.h"

namespace Physics2D {

// A non-penetration row along the normal with a friction row along the tangent, made
// from one collision contact point. The contact point follows each body's translation
// since the contact was made (the reference points are the bodies' positions then).
class Contact : public Joint {
public:
    Contact();
    Contact(const Math::Vector2D& contactPoint, const Math::Vector2D& normal, const Math::Vector2D& referencePoint1,
            const Math::Vector2D& referencePoint2, float depth, float restitution, float friction, uint8_t flag);

    void Initialize(const StepContext& context) override;
    void FillRows() override;
    // The penetration left along the normal after the position pass (0 once the bodies
    // have moved apart or past each other).
    float ComputeDepth();

    void SetReferencePoint1(const Math::Vector2D& point) { m_referencePoint1 = point; }
    void SetReferencePoint2(const Math::Vector2D& point) { m_referencePoint2 = point; }
    void SetDepth(float depth) { m_depth = depth; }
    float GetDepth() const { return m_depth; }
    float GetRestitution() const { return m_restitution; }
    float GetFriction() const { return m_friction; }
    const Math::Vector2D& GetContactPoint() const { return m_contactPoint; }
    const Math::Vector2D& GetNormal() const { return m_normal; }
    const Math::Vector2D& GetTangent() const { return m_tangent; }
    const Math::Vector2D& GetReferencePoint1() const { return m_referencePoint1; }
    const Math::Vector2D& GetReferencePoint2() const { return m_referencePoint2; }
    const Math::Vector2D& GetOffset1() const { return m_offset1; }
    const Math::Vector2D& GetOffset2() const { return m_offset2; }

    CORE_OBJECT_CLASS(Contact, "Physics2D::Contact")
    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);

private:
    Math::Vector2D m_contactPoint;
    Math::Vector2D m_normal;
    Math::Vector2D m_tangent;
    Math::Vector2D m_referencePoint1;
    Math::Vector2D m_referencePoint2;
    Math::Vector2D m_offset1;
    Math::Vector2D m_offset2;
    Math::Vector2D m_separationAtFill;
    Math::Vector2D m_currentSeparation;
    Math::Vector2D m_reservedPoint;
    int32_t m_reserved1;
    int32_t m_reserved2;
    Math::Vector2D m_localPoint1;
    Math::Vector2D m_localPoint2;
    Math::Vector2D m_worldPoint1;
    Math::Vector2D m_worldPoint2;
    Math::Vector2D m_movedPoint1;
    Math::Vector2D m_movedPoint2;
    Math::Vector2D m_r1;
    Math::Vector2D m_r2;
    float m_depth;
    float m_restitution;
    float m_friction;
    uint8_t m_flag;
};

} // namespace Physics2D
