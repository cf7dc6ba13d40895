#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"
#include "physics2d/Physics_ConstraintSolver.h"
#include "physics2d/Physics_Contact.h"
#include "physics2d/Physics_Force.h"
#include "physics2d/Physics_Joint.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_RigidBody.h"
#include "physics2d/Physics_StepContext.h"

namespace Physics2D {

class PhysicsEngine;

// Asked once per post-collision pass for this frame's contacts (added with AddContact).
typedef void (*ContactListCallback)(PhysicsEngine* engine, void* userData);

// The front of the rigid-body simulation. Bodies live under 1-based identifiers (the most
// recently freed one is reused first); joints and contacts constrain them. Each frame
// Update integrates every body under its forces and the velocity rows of the constraints,
// and PostCollisionUpdate gathers the frame's contacts, keeps older contacts that still
// share a body with a new one, and pushes overlapping bodies apart in a position pass. The
// settings (step, scale, epsilon, infinity, static body) belong to the engine and are
// handed down to its bodies, joints and solver at each pass: engines side by side never
// share them.
class PhysicsEngine : public Core::Object {
    CORE_OBJECT_CLASS(PhysicsEngine, "Physics2D::PhysicsEngine")
public:
    PhysicsEngine();
    ~PhysicsEngine() override;

    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void Update(float dt);
    void PostCollisionUpdate(float dt);
    // Drops every body, identifier, joint and contact; settings stay.
    void Reset();

    void SetContactListUpdate(ContactListCallback callback) { m_contactCallback = callback; }
    void SetContactListUpdateData(void* data) { m_contactCallbackData = data; }
    ContactListCallback GetContactListUpdate() const { return m_contactCallback; }
    void* GetContactListUpdateData() const { return m_contactCallbackData; }

    int AddRigidBody(RigidBody* body);
    int CloneRigidBody(int id, void* userData);
    bool RemoveRigidBody(int id);
    RigidBody* GetRigidBody(int id) const;
    int GetRigidBodySlotCount() const { return static_cast<int>(m_bodies.size()); }

    // Binds the joint to the bodies of the two identifiers (the static body for an
    // identifier that names none); null when neither names a body.
    Joint* AddJoint(int id1, int id2, Joint* joint);
    void RemoveJoint(Joint* joint);
    Contact* AddContact(int id1, int id2, Contact* contact);
    void RemoveContact(Contact* contact);

    bool SetMassProperties(int id, const MassProperties& massProperties);
    bool GetMassProperties(int id, MassProperties& massProperties) const;
    bool SetRigidBodyPosition(int id, const Math::Vector2D& position);
    bool SetRigidBodyOrientation(int id, float degrees);
    bool SetRigidBodyVelocity(int id, const Math::Vector2D& velocity);
    bool GetRigidBodyVelocity(int id, Math::Vector2D& velocity) const;
    bool SetRigidBodyAngularVelocity(int id, float degreesPerSecond);
    bool GetRigidBodyAngularVelocity(int id, float& degreesPerSecond) const;
    bool GetRigidBodyCenterOfMass(int id, Math::Vector2D& center) const;
    bool AddRigidBodyForce(int id, Force* force, int& forceId);
    bool RemoveRigidBodyForce(int id, int forceId);
    bool RemoveAllRigidBodyForces(int id);

    const std::vector<Core::RefPtr<Joint>>& GetJoints() const { return m_joints; }
    const std::vector<Core::RefPtr<Contact>>& GetContacts() const { return m_contacts; }
    const std::deque<int32_t>& GetFreeIdentifiers() const { return m_freeIds; }
    const std::vector<Core::RefPtr<RigidBody>>& GetStepBodies() const { return m_stepBodies; }
    const std::vector<Core::RefPtr<Joint>>& GetConstraints() const { return m_constraints; }
    ConstraintSolver& GetSolver() { return m_solver; }

    // This engine's settings.
    float GetPlusInfinity() const { return m_context.plusInfinity; }
    float GetMinusInfinity() const { return -m_context.plusInfinity; }
    // The step of the latest pass and its inverse (0 for a frame time of 0).
    float GetSimulationStep() const { return m_context.step; }
    float GetSimulationInverseStep() const { return m_context.inverseStep; }
    float GetScale() const { return m_context.scale; }
    // A scale of 0 is ignored.
    void SetScale(float scale);
    float GetEpsilon() const { return m_context.epsilon; }
    float GetMaximumSimulationStep() const { return m_maximumSimulationStep; }
    // A maximum not above 0 is ignored.
    void SetMaximumSimulationStep(float step);
    // The engine's own static body: ends of joints and contacts without a body are bound
    // to it. A load replaces it with the static body of the saved world.
    RigidBody* GetStaticBody() const { return m_staticBody.Get(); }
    const StepContext& GetStepContext() const { return m_context; }

    void SetAccuracy(unsigned iterations);
    unsigned GetAccuracy() const { return static_cast<unsigned>(m_solver.GetIterations()); }

private:
    PhysicsEngine(const PhysicsEngine&) = delete;
    PhysicsEngine& operator=(const PhysicsEngine&) = delete;

    enum PassMode { VelocityPass, PositionPassMode };

    void ComputeStep(float dt);
    void BuildConstraintList(PassMode mode);
    int BuildBodyList();
    void PrepareRows(PassMode mode);
    void KeepPersistentContacts();
    void ClearStepBodyCorrections();
    bool LoadPayload(Core::File& file);

    ContactListCallback m_contactCallback;
    void* m_contactCallbackData;
    Core::RefPtr<RigidBody> m_staticBody;
    // The step of the current pass and the settings; its static body is m_staticBody.
    StepContext m_context;
    float m_maximumSimulationStep;
    std::vector<Core::RefPtr<RigidBody>> m_bodies;
    std::deque<int32_t> m_freeIds;
    std::vector<Core::RefPtr<RigidBody>> m_stepBodies;
    std::vector<Core::RefPtr<Joint>> m_joints;
    std::vector<Core::RefPtr<Contact>> m_contacts;
    std::vector<Core::RefPtr<Contact>> m_previousContacts;
    std::vector<Core::RefPtr<Joint>> m_constraints;
    std::vector<RigidBody*> m_markedBodies;
    std::vector<Core::RefPtr<Contact>> m_keptContacts;
    std::vector<int> m_rowOffsets;
    ConstraintSolver m_solver;
    int32_t m_contactPersistenceLimit;
    int32_t m_contactsKeptPerContact;
};

} // namespace Physics2D
