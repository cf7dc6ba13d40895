#pragma once

#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

namespace Physics2D {

class RigidBody;

enum ForceKind { ForceKindConstant = 0, ForceKindGravity = 1, ForceKindDrag = 2 };

// A force attached to one body: once per velocity pass it follows the body with its
// application point, ages, and yields a force and a torque. It holds no reference on the
// body (the body's forces list holds the force).
class Force : public Core::Object {
public:
    Force(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive);
    // Copies position, vector, time and time to live; the copy starts unattached.
    Force(const Force& other);

    virtual void Evaluate(float dt) = 0;

    // Attaches the force to a body (or detaches it with null) and takes the application
    // point into the body's frame.
    void Initialize(RigidBody* body);
    // Ages the force, moves its point with the body and evaluates it; false once the
    // time to live (when above 0) is no longer greater than the age.
    bool Update(float dt);

    void SetPosition(const Math::Vector2D& position) { m_position = position; }
    const Math::Vector2D& GetPosition() const { return m_position; }
    void SetVector(const Math::Vector2D& vector) { m_vector = vector; }
    const Math::Vector2D& GetVector() const { return m_vector; }
    RigidBody* GetBody() const { return m_body; }
    // Re-links a force read from a stream to its body; its local point came with it.
    void RestoreBody(RigidBody* body) { m_body = body; }
    float GetTime() const { return m_time; }
    void SetTimeToLive(float timeToLive) { m_timeToLive = timeToLive; }
    float GetTimeToLive() const { return m_timeToLive; }
    const Math::Vector2D& GetEvaluatedForce() const { return m_evaluatedForce; }
    float GetEvaluatedTorque() const { return m_evaluatedTorque; }
    const Math::Vector2D& GetLever() const { return m_lever; }
    int GetKind() const { return m_kind; }

protected:
    void SaveBase(Core::File& file) const;
    bool LoadBase(Core::File& file);

    Math::Vector2D m_position;
    Math::Vector2D m_vector;
    RigidBody* m_body;
    Math::Vector2D m_localPoint;
    Math::Vector2D m_lever;
    float m_time;
    float m_timeToLive;
    Math::Vector2D m_evaluatedForce;
    float m_evaluatedTorque;
    int m_kind;
};

} // namespace Physics2D
