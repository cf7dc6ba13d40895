#pragma once

#include <vector>

#include "core/Core_Object.h"
#include "math/Math_Matrix3.h"
#include "math/Math_Vector2D.h"
#include "physics2d/Physics_Forces.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_ODESolver.h"
#include "physics2d/Physics_StepContext.h"

namespace Physics2D {

class RigidBody;

// Called with the body and its owner's data word whenever the body has a new pose.
typedef int (*PoseCallback)(RigidBody* body, void* userData);

enum IntegratorKind {
    IntegratorEuler = 0,
    IntegratorHeun = 1,
    IntegratorRungeKutta = 2,
    IntegratorNone = 3 // no integrators: the body moves only through its setters
};

// One simulated body: mass properties, forces, velocity and pose with the matrices
// derived from the pose, and two integrators (velocity (vx, vy, w) and pose (x, y, th)).
// Orientation and angular velocity are kept in radians; the accessors speak degrees.
class RigidBody : public Core::Object {
public:
    RigidBody();
    RigidBody(const MassProperties& massProperties, int integratorKind, PoseCallback poseCallback,
              PoseCallback oldPoseCallback, void* userData);
    // A copy with its own user data: pose, velocities, kind, callbacks and clones of the
    // source's forces under fresh identifiers.
    RigidBody(const RigidBody& source, void* userData);
    ~RigidBody() override;

    // Integrates over the context's step; the context's epsilon and scale apply.
    virtual void Step(const StepContext& context);

    void SetPosition(const Math::Vector2D& position);
    void SetOrientation(float degrees);
    void SetVelocity(const Math::Vector2D& velocity);
    void SetAngularVelocity(float degreesPerSecond);
    const Math::Vector2D& GetPosition() const { return m_position; }
    const Math::Vector2D& GetVelocity() const { return m_velocity; }
    float GetOrientation() const;     // degrees
    float GetAngularVelocity() const; // degrees per second
    float GetOrientationRadians() const { return m_orientation; }
    float GetAngularVelocityRadians() const { return m_angularVelocity; }
    const Math::Matrix3& GetMatrix() const { return m_transform; }
    const Math::Matrix3& GetRotationMatrix() const { return m_rotation; }
    const Math::Matrix3& GetInverseMatrix() const { return m_inverseTransform; }
    const Math::Vector2D& GetCenterOfMass() const { return m_worldCenterOfMass; }

    const MassProperties& GetMassProperties() const { return m_massProperties; }
    // Stores the five values as given (the inverses are not recomputed).
    void SetMassProperties(const MassProperties& massProperties);
    int GetIntegratorKind() const { return m_integratorKind; }

    // A negative time to live becomes 0 (never expires). -1 for no force.
    int AddForce(Force* force);
    bool RemoveForce(int id);
    bool RemoveAllForces();
    Forces& GetForces() { return m_forces; }
    const Forces& GetForces() const { return m_forces; }
    // Sums the forces and torques of the context's step, multiplied by its scale.
    void AccumulateForces(const StepContext& context);
    void SetForce(const Math::Vector2D& force, float torque)
    {
        m_force = force;
        m_torque = torque;
    }
    const Math::Vector2D& GetForce() const { return m_force; }
    float GetTorque() const { return m_torque; }

    // The solver's (dvx, dvy, dw) for this body during a pass, or null.
    void SetCorrection(float* correction) { m_correction = correction; }
    float* GetCorrection() const { return m_correction; }

    // Moves the pose fields directly (the engine's position pass); the integrators are
    // not touched until the owner writes the pose back.
    void MoveBy(float dx, float dy, float dtheta);

    void SetPoseCallback(PoseCallback callback) { m_poseCallback = callback; }
    void SetOldPoseCallback(PoseCallback callback) { m_oldPoseCallback = callback; }
    PoseCallback GetPoseCallback() const { return m_poseCallback; }
    PoseCallback GetOldPoseCallback() const { return m_oldPoseCallback; }
    void SetUserData(void* userData) { m_userData = userData; }
    void* GetUserData() const { return m_userData; }

    // Rebuilds the matrices, then calls the pose callback (flag 0) or else the old-pose
    // callback; answers the callback's result, 0 when none is called.
    int UpdatePose(int flag);

    ODESolver* GetVelocityIntegrator() const { return m_velocityIntegrator.Get(); }
    ODESolver* GetPositionIntegrator() const { return m_positionIntegrator.Get(); }

    static void VelocityDerivative(float time, const std::vector<float>& input, std::vector<float>& output, void* body);
    static void PositionDerivative(float time, const std::vector<float>& input, std::vector<float>& output, void* body);

    // Radians per second, multiplied by the engine's scale when a step applies it. Each
    // body keeps its own, so a loaded body cannot change the limit of any other.
    float GetMaximumAngularVelocity() const { return m_maximumAngularVelocity; }
    void SetMaximumAngularVelocity(float value) { m_maximumAngularVelocity = value; }

    static constexpr float kDefaultMaximumAngularVelocity = 6.2831855f;
    // The largest position, orientation or velocity component a loaded body may hold: far
    // beyond any world, and small enough that the step's products stay finite.
    static constexpr float kMaximumStateMagnitude = 1e9f;

    CORE_OBJECT_CLASS(RigidBody, "Physics2D::RigidBody")
    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Reads the payload; false when the stream is damaged or hostile.
    bool LoadPayload(Core::File& file);

private:
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;

    void CreateIntegrators(int kind, const std::vector<float>& velocityState, const std::vector<float>& poseState);
    void RebuildMatrices();
    // The integrators' states are (x, y, th) and (vx, vy, w); a state of another length
    // (only a damaged stream could give one) is never indexed.
    static float* State3(const Core::RefPtr<ODESolver>& integrator);

    float m_maximumAngularVelocity;
    Core::RefPtr<ODESolver> m_velocityIntegrator;
    Core::RefPtr<ODESolver> m_positionIntegrator;
    MassProperties m_massProperties;
    int m_integratorKind;
    Forces m_forces;
    Math::Vector2D m_force;
    float m_torque;
    float* m_correction;
    Math::Vector2D m_velocity;
    float m_angularVelocity;
    Math::Vector2D m_position;
    float m_orientation;
    Math::Matrix3 m_rotation;
    Math::Matrix3 m_transform;
    Math::Matrix3 m_inverseTransform;
    Math::Vector2D m_worldCenterOfMass;
    PoseCallback m_poseCallback;
    PoseCallback m_oldPoseCallback;
    void* m_userData;
};

} // namespace Physics2D
