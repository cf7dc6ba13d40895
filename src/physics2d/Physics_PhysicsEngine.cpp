/*
 * Runs a 2D rigid-body world: bodies sit in 1-based identifier slots with a queue of freed
 * identifiers, and joints and contacts constrain them. Update picks the active constraints,
 * collects the bodies they touch, fills the solver's rows, solves, then steps every body.
 * PostCollisionUpdate lets a callback refill the contacts, keeps some older ones, and moves the
 * constrained bodies by the solver's corrections scaled by the step squared. The same file
 * registers every physics class, and it saves the engine or loads it with all values checked
 * before any of them is applied.
 */
#include "physics2d/Physics_PhysicsEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <unordered_set>

#include "physics2d/Physics_ConstantForce.h"
#include "physics2d/Physics_DragForce.h"
#include "physics2d/Physics_GravityForce.h"
#include "physics2d/Physics_JointAngularMotor.h"
#include "physics2d/Physics_JointFixed.h"
#include "physics2d/Physics_JointHinge.h"
#include "physics2d/Physics_JointNail.h"
#include "physics2d/Physics_JointSlider.h"
#include "physics2d/Physics_JointSpring.h"
#include "physics2d/Physics_ODESolverEuler.h"
#include "physics2d/Physics_ODESolverHeun.h"
#include "physics2d/Physics_ODESolverRungeKuttaN4.h"
#include "physics2d/Physics_StreamIO.h"

namespace Physics2D {

namespace {

// Written first by SaveToFile; LoadPayload refuses a stream that starts with any other value.
const int32_t kEngineTag = 245;
// What a saved game may claim for the engine's lists; each entry also needs its bytes.
const int32_t kMaxBodySlots = 1 << 20;
const int32_t kMaxJoints = 1 << 20;
// The floor that SetAccuracy clamps the solver's iteration count to.
const unsigned kMinimumIterations = 10;
// Frame times above this are cut to this step by ComputeStep.
const float kDefaultMaximumStep = 0.02f;
// At most this many older contacts survive one post-collision pass, and at most the
// second figure for each new contact: matching old contacts to new ones is quadratic.
const int32_t kDefaultPersistenceLimit = 500;
const int32_t kDefaultKeptPerContact = 25;
// The scales a saved world may carry; outside them dividing a velocity by the scale
// leaves the float range.
const float kMinimumScale = 1e-6f;
const float kMaximumScale = 1e6f;

// Registry factory that default-constructs T.
template <class T> Core::Object* Create()
{
    return new ("Physics_PhysicsEngine", __LINE__) T();
}

// JointFixed has no default construction here, so its factory passes 0.7.
Core::Object* CreateJointFixed()
{
    return new ("Physics_PhysicsEngine", __LINE__) JointFixed(0.7f);
}

// Default gravity is a downward unit direction with strength 9.8.
Core::Object* CreateGravityForce()
{
    return new ("Physics_PhysicsEngine", __LINE__) GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f);
}

// All physics classes are registered from this file, in this order: the engine is linked
// into every program that reads physics objects, so none of them can be left out.
const Core::ClassRegistrar s_registrations[] = {
    {"Physics2D::PhysicsEngine", &Create<PhysicsEngine>},
    {"Physics2D::RigidBody", &Create<RigidBody>},
    {"Physics2D::JointNail", &Create<JointNail>},
    {"Physics2D::JointHinge", &Create<JointHinge>},
    {"Physics2D::JointSpring", &Create<JointSpring>},
    {"Physics2D::JointSlider", &Create<JointSlider>},
    {"Physics2D::JointFixed", &CreateJointFixed},
    {"Physics2D::JointAngularMotor", &Create<JointAngularMotor>},
    {"Physics2D::Contact", &Create<Contact>},
    {"Physics2D::ConstantForce", &Create<ConstantForce>},
    {"Physics2D::GravityForce", &CreateGravityForce},
    {"Physics2D::DragForce", &Create<DragForce>},
    {"Physics2D::ODESolverEuler", &Create<ODESolverEuler>},
    {"Physics2D::ODESolverHeun", &Create<ODESolverHeun>},
    {"Physics2D::ODESolverRungeKuttaN4", &Create<ODESolverRungeKuttaN4>},
};

// Linear search, used on the small marked-body list.
template <class T> bool Contains(const std::vector<T>& list, const T& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

// Every engine builds its own static body, and the step context points at it.
PhysicsEngine::PhysicsEngine()
    : m_contactCallback(nullptr), m_contactCallbackData(nullptr), m_maximumSimulationStep(kDefaultMaximumStep),
      m_contactPersistenceLimit(kDefaultPersistenceLimit), m_contactsKeptPerContact(kDefaultKeptPerContact)
{
    // The static body is built from zero mass properties.
    m_staticBody = new ("Physics_PhysicsEngine", __LINE__)
        RigidBody(MassProperties(0.0f, 0.0f, Math::Vector2D(0.0f, 0.0f)), IntegratorEuler, nullptr, nullptr, nullptr);
    m_context.staticBody = m_staticBody.Get();
}

PhysicsEngine::~PhysicsEngine()
{
    // Reset clears the step bodies' solver corrections before dropping the lists.
    Reset();
}

int PhysicsEngine::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "PhysicsEngine");
}

void PhysicsEngine::SetScale(float scale)
{
    // A scale of 0 is refused because GetRigidBodyVelocity divides by it.
    if (scale != 0.0f)
        m_context.scale = scale;
}

void PhysicsEngine::SetMaximumSimulationStep(float step)
{
    if (step > 0.0f)
        m_maximumSimulationStep = step;
}

void PhysicsEngine::SetAccuracy(unsigned iterations)
{
    // Example: 3 is raised to 10, and values above INT32_MAX are lowered so the cast stays
    // positive.
    if (iterations < kMinimumIterations)
        iterations = kMinimumIterations;
    if (iterations > static_cast<unsigned>(INT32_MAX))
        iterations = static_cast<unsigned>(INT32_MAX);
    m_solver.SetIterations(static_cast<int32_t>(iterations));
}

void PhysicsEngine::Reset()
{
    // This must run before m_stepBodies is cleared, or those bodies would keep pointers into the
    // solver's arrays with no list left to reach them.
    ClearStepBodyCorrections();
    m_bodies.clear();
    m_freeIds.clear();
    m_stepBodies.clear();
    m_joints.clear();
    m_contacts.clear();
    m_markedBodies.clear();
    m_keptContacts.clear();
    m_previousContacts.clear();
    m_constraints.clear();
}

// ---------------------------------------------------------------------------------------
// Bodies

RigidBody* PhysicsEngine::GetRigidBody(int id) const
{
    // Valid identifiers run from 1 to the slot count. Freed slots hold null, so they also return
    // null.
    if (id <= 0 || id > static_cast<int>(m_bodies.size()))
        return nullptr;
    return m_bodies[static_cast<size_t>(id - 1)].Get();
}

int PhysicsEngine::AddRigidBody(RigidBody* body)
{
    if (!body)
        return 0;
    Core::RefPtr<RigidBody> held(body);
    body->UpdatePose(0);
    // The back of the queue is the most recently freed identifier. Example: removing 2 and then 5
    // makes the next add reuse 5.
    if (!m_freeIds.empty()) {
        const int id = m_freeIds.back();
        m_freeIds.pop_back();
        m_bodies[static_cast<size_t>(id - 1)] = body;
        return id;
    }
    m_bodies.push_back(held);
    // The new identifier equals the new size: filling a third slot returns 3.
    return static_cast<int>(m_bodies.size());
}

int PhysicsEngine::CloneRigidBody(int id, void* userData)
{
    RigidBody* source = GetRigidBody(id);
    if (!source)
        return 0;
    // The copy carries the given user data and gets its own identifier, a freed one when any is
    // queued.
    return AddRigidBody(new ("Physics_PhysicsEngine", __LINE__) RigidBody(*source, userData));
}

bool PhysicsEngine::RemoveRigidBody(int id)
{
    if (!GetRigidBody(id))
        return false;
    // The local reference keeps the body alive while joints and contacts are compared with its
    // address after its slot is emptied.
    Core::RefPtr<RigidBody> body = m_bodies[static_cast<size_t>(id - 1)];
    m_bodies[static_cast<size_t>(id - 1)] = nullptr;
    for (const Core::RefPtr<Joint>& joint : m_joints) {
        // Joints stay, held to the static body at the removed end.
        if (joint->GetBody1() == body.Get())
            joint->SetBody1(m_staticBody.Get());
        else if (joint->GetBody2() == body.Get())
            joint->SetBody2(m_staticBody.Get());
        else
            continue;
        // Only joints whose end changed are initialized again.
        joint->Initialize(m_context);
    }
    // Contacts with either end on the removed body are dropped, not rebound.
    m_contacts.erase(std::remove_if(m_contacts.begin(), m_contacts.end(),
                                    [&](const Core::RefPtr<Contact>& contact) {
                                        return contact->GetBody1() == body.Get() || contact->GetBody2() == body.Get();
                                    }),
                     m_contacts.end());
    // The identifier is queued for reuse by AddRigidBody.
    m_freeIds.push_back(id);
    return true;
}

bool PhysicsEngine::SetMassProperties(int id, const MassProperties& massProperties)
{
    RigidBody* body = GetRigidBody(id);
    if (!body)
        return false;
    body->SetMassProperties(massProperties);
    return true;
}

bool PhysicsEngine::GetMassProperties(int id, MassProperties& massProperties) const
{
    const RigidBody* body = GetRigidBody(id);
    if (!body)
        return false;
    const MassProperties& mp = body->GetMassProperties();
    // Every field is copied into the caller's object through SetAll.
    massProperties.SetAll(mp.GetMass(), mp.GetInverseMass(), mp.GetInertia(), mp.GetInverseInertia(),
                          mp.GetCenterOfMass());
    return true;
}

bool PhysicsEngine::SetRigidBodyPosition(int id, const Math::Vector2D& position)
{
    RigidBody* body = GetRigidBody(id);
    if (!body)
        return false;
    body->SetPosition(position);
    return true;
}

bool PhysicsEngine::SetRigidBodyOrientation(int id, float degrees)
{
    RigidBody* body = GetRigidBody(id);
    if (!body)
        return false;
    body->SetOrientation(degrees);
    return true;
}

bool PhysicsEngine::SetRigidBodyVelocity(int id, const Math::Vector2D& velocity)
{
    RigidBody* body = GetRigidBody(id);
    if (!body)
        return false;
    // Velocities are stored multiplied by the scale and divided back on read. Example: with scale
    // 2, setting (1, 0) stores (2, 0) and the getter returns (1, 0).
    body->SetVelocity(velocity * m_context.scale);
    return true;
}

bool PhysicsEngine::GetRigidBodyVelocity(int id, Math::Vector2D& velocity) const
{
    const RigidBody* body = GetRigidBody(id);
    if (!body)
        return false;
    velocity = body->GetVelocity() / m_context.scale;
    return true;
}

bool PhysicsEngine::SetRigidBodyAngularVelocity(int id, float degreesPerSecond)
{
    RigidBody* body = GetRigidBody(id);
    if (!body)
        return false;
    // Angular velocity is not scaled.
    body->SetAngularVelocity(degreesPerSecond);
    return true;
}

bool PhysicsEngine::GetRigidBodyAngularVelocity(int id, float& degreesPerSecond) const
{
    const RigidBody* body = GetRigidBody(id);
    if (!body)
        return false;
    degreesPerSecond = body->GetAngularVelocity();
    return true;
}

bool PhysicsEngine::GetRigidBodyCenterOfMass(int id, Math::Vector2D& center) const
{
    const RigidBody* body = GetRigidBody(id);
    if (!body)
        return false;
    center = body->GetCenterOfMass();
    return true;
}

bool PhysicsEngine::AddRigidBodyForce(int id, Force* force, int& forceId)
{
    RigidBody* body = GetRigidBody(id);
    if (!body || !force)
        return false;
    forceId = body->AddForce(force);
    return true;
}

bool PhysicsEngine::RemoveRigidBodyForce(int id, int forceId)
{
    RigidBody* body = GetRigidBody(id);
    return body ? body->RemoveForce(forceId) : false;
}

bool PhysicsEngine::RemoveAllRigidBodyForces(int id)
{
    RigidBody* body = GetRigidBody(id);
    return body ? body->RemoveAllForces() : false;
}

// ---------------------------------------------------------------------------------------
// Joints and contacts

Joint* PhysicsEngine::AddJoint(int id1, int id2, Joint* joint)
{
    if (!joint)
        return nullptr;
    RigidBody* body1 = GetRigidBody(id1);
    RigidBody* body2 = GetRigidBody(id2);
    // The ends are bound before the check, so a refused joint still has the static body at both
    // ends and is not added.
    joint->SetBodies(body1 ? body1 : m_staticBody.Get(), body2 ? body2 : m_staticBody.Get());
    if (!body1 && !body2)
        return nullptr;
    joint->GetBody1()->UpdatePose(0);
    joint->GetBody2()->UpdatePose(0);
    joint->Initialize(m_context);
    // The engine holds a reference to every joint it accepts.
    m_joints.push_back(Core::RefPtr<Joint>(joint));
    return joint;
}

void PhysicsEngine::RemoveJoint(Joint* joint)
{
    // Only the first occurrence is removed.
    auto it = std::find(m_joints.begin(), m_joints.end(), joint);
    if (it != m_joints.end())
        m_joints.erase(it);
}

Contact* PhysicsEngine::AddContact(int id1, int id2, Contact* contact)
{
    if (!contact)
        return nullptr;
    RigidBody* body1 = GetRigidBody(id1);
    RigidBody* body2 = GetRigidBody(id2);
    contact->SetBodies(body1 ? body1 : m_staticBody.Get(), body2 ? body2 : m_staticBody.Get());
    if (!body1 && !body2)
        return nullptr;
    // An end bound to the static body has its reference point reset to the origin.
    if (!body1)
        contact->SetReferencePoint1(Math::Vector2D(0.0f, 0.0f));
    if (!body2)
        contact->SetReferencePoint2(Math::Vector2D(0.0f, 0.0f));
    contact->Initialize(m_context);
    m_contacts.push_back(Core::RefPtr<Contact>(contact));
    return contact;
}

void PhysicsEngine::RemoveContact(Contact* contact)
{
    // Every occurrence of the contact is removed.
    m_contacts.erase(std::remove(m_contacts.begin(), m_contacts.end(), contact), m_contacts.end());
}

// ---------------------------------------------------------------------------------------
// Passes

void PhysicsEngine::ComputeStep(float dt)
{
    // A negative frame time would run the simulation backwards; it counts as no time.
    if (dt < 0.0f)
        dt = 0.0f;
    m_context.step = dt;
    // The step is capped: a frame time of 0.05 with a maximum of 0.02 gives a step of 0.02 and an
    // inverse of 50.
    if (m_maximumSimulationStep < dt)
        m_context.step = m_maximumSimulationStep;
    // A frame time of 0 gives a step of 0 and an inverse of 0 instead of a division by zero.
    m_context.inverseStep = dt == 0.0f ? 0.0f : 1.0f / m_context.step;
}

void PhysicsEngine::BuildConstraintList(PassMode mode)
{
    m_constraints.clear();
    // The velocity pass takes all active joints and then all active contacts.
    if (mode == VelocityPass) {
        for (const Core::RefPtr<Joint>& joint : m_joints) {
            if (joint->IsActive())
                m_constraints.push_back(joint);
        }
        for (const Core::RefPtr<Contact>& contact : m_contacts) {
            if (contact->IsActive())
                m_constraints.push_back(Core::RefPtr<Joint>(contact));
        }
        return;
    }

    // Position pass: the active contacts, then every active joint connected to a body
    // that a contact touches, directly or through a chain of joints.
    m_markedBodies.clear();
    // The position pass starts from the active contacts and marks each of their bodies once.
    for (const Core::RefPtr<Contact>& contact : m_contacts) {
        if (!contact->IsActive())
            continue;
        m_constraints.push_back(Core::RefPtr<Joint>(contact));
        if (!Contains(m_markedBodies, contact->GetBody1()))
            m_markedBodies.push_back(contact->GetBody1());
        if (!Contains(m_markedBodies, contact->GetBody2()))
            m_markedBodies.push_back(contact->GetBody2());
    }
    // Joints come after the contacts, so the duplicate check only searches from this index on.
    const size_t firstJoint = m_constraints.size();
    size_t j = 0;
    while (j < m_joints.size()) {
        Joint* joint = m_joints[j].Get();
        bool restart = false;
        if (joint->IsActive()) {
            for (size_t m = 0; m < m_markedBodies.size(); ++m) {
                RigidBody* other = nullptr;
                if (m_markedBodies[m] == joint->GetBody1())
                    other = joint->GetBody2();
                else if (m_markedBodies[m] == joint->GetBody2())
                    other = joint->GetBody1();
                else
                    continue;
                if (std::find(m_constraints.begin() + static_cast<std::ptrdiff_t>(firstJoint), m_constraints.end(),
                              joint) == m_constraints.end())
                    m_constraints.push_back(m_joints[j]);
                // Marking a new body restarts the scan from the first joint, because earlier
                // joints may touch that body. Example: joint 0 links A and B and joint 1 links B
                // and C, with a contact on C; joint 1 marks B, and the rescan then adds joint 0.
                if (!Contains(m_markedBodies, other)) {
                    m_markedBodies.push_back(other);
                    restart = true;
                    break;
                }
            }
        }
        j = restart ? 0 : j + 1;
    }
}

int PhysicsEngine::BuildBodyList()
{
    m_stepBodies.clear();
    // The set only answers membership; m_stepBodies keeps the order in which bodies are first met.
    std::unordered_set<const RigidBody*> listed;
    for (const Core::RefPtr<Joint>& constraint : m_constraints) {
        RigidBody* ends[2] = {constraint->GetBody1(), constraint->GetBody2()};
        for (RigidBody* body : ends) {
            // Membership only: the list keeps the order in which bodies were met.
            if (listed.insert(body).second)
                m_stepBodies.push_back(Core::RefPtr<RigidBody>(body));
        }
    }
    // Callers here ignore the count.
    return static_cast<int>(m_stepBodies.size());
}

void PhysicsEngine::PrepareRows(PassMode mode)
{
    m_rowOffsets.clear();
    int total = 0;
    for (const Core::RefPtr<Joint>& constraint : m_constraints) {
        m_rowOffsets.push_back(total);
        // Row offsets are running sums of the row counts, with negative counts taken as 0.
        // Example: counts 2, 3 and 1 give offsets 0, 2 and 5 and a total of 6.
        total += std::max(constraint->GetRowCount(), 0);
    }
    // The solver gets one row slot per reserved row and one correction per step body.
    m_solver.Resize(total, static_cast<int>(m_stepBodies.size()));

    RowBodies* rowBodies = m_solver.GetRowBodies();
    for (size_t k = 0; k < m_constraints.size(); ++k) {
        Joint* constraint = m_constraints[k].Get();
        // Only the constraint's current rows receive their two bodies. A normalRow of -1 means the
        // row names no other row.
        const int end = m_rowOffsets[k] + std::max(constraint->GetCurrentRowCount(), 0);
        for (int row = m_rowOffsets[k]; row < end; ++row) {
            rowBodies[row].body1 = constraint->GetBody1();
            rowBodies[row].body2 = constraint->GetBody2();
            rowBodies[row].normalRow = -1;
        }
    }

    // Covers every body in the engine, not only the constrained ones. The velocity pass
    // accumulates forces; the position pass zeroes them so only corrections move bodies.
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        RigidBody* body = m_bodies[i].Get();
        if (!body)
            continue;
        if (mode == VelocityPass)
            body->AccumulateForces(m_context);
        else
            body->SetForce(Math::Vector2D(0.0f, 0.0f), 0.0f);
    }

    for (size_t k = 0; k < m_constraints.size(); ++k) {
        Joint* constraint = m_constraints[k].Get();
        const int count = constraint->GetCurrentRowCount();
        if (count <= 0)
            continue;
        const int offset = m_rowOffsets[k];
        RowView view;
        // Each row has 6 Jacobian entries, so the view starts 6 times the offset into that array.
        view.jacobian = m_solver.GetJacobian() + static_cast<size_t>(offset) * 6;
        view.bias = m_solver.GetBias() + offset;
        view.softness = m_solver.GetSoftness() + offset;
        view.lower = m_solver.GetLowerBound() + offset;
        view.upper = m_solver.GetUpperBound() + offset;
        view.rowBodies = rowBodies + offset;
        view.context = &m_context;
        constraint->SetRowView(view);
        constraint->FillRows();
        for (int row = 0; row < count; ++row) {
            int32_t& normalRow = view.rowBodies[row].normalRow;
            // The constraint writes a row index local to itself, which becomes a solver-wide
            // index. Example: offset 5 and count 3 turn local 1 into 6, and local 4 into -1.
            normalRow = (normalRow < 0 || normalRow >= count) ? -1 : offset + normalRow;
        }
    }

    // Correction k belongs to step body k, in the order BuildBodyList produced.
    for (size_t k = 0; k < m_stepBodies.size(); ++k)
        m_stepBodies[k]->SetCorrection(m_solver.GetCorrection(static_cast<int>(k)));

    // Solve runs only after every row and correction pointer is in place.
    m_solver.Solve(m_context);
}

void PhysicsEngine::ClearStepBodyCorrections()
{
    for (const Core::RefPtr<RigidBody>& body : m_stepBodies)
        body->SetCorrection(nullptr);
}

void PhysicsEngine::Update(float dt)
{
    ComputeStep(dt);
    BuildConstraintList(VelocityPass);
    BuildBodyList();
    PrepareRows(VelocityPass);
    // Indexed, and each body held: a pose callback may add or remove bodies.
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        Core::RefPtr<RigidBody> body = m_bodies[i];
        if (!body)
            continue;
        body->Step(m_context);
        // Each body drops its correction pointer right after its step.
        body->SetCorrection(nullptr);
    }
    // Also bodies that are constrained but not in the engine (the static body): none may
    // keep pointing into the solver's arrays after the pass.
    ClearStepBodyCorrections();
    // Emptying the list releases the references it held to the bodies.
    m_stepBodies.clear();
}

void PhysicsEngine::KeepPersistentContacts()
{
    m_keptContacts.clear();
    int32_t kept = 0;
    const RigidBody* fixed = m_staticBody.Get();
    const size_t newContacts = m_contacts.size();
    // At most m_contactPersistenceLimit old contacts survive in total, and at most
    // m_contactsKeptPerContact for each new contact.
    for (size_t i = 0; i < newContacts && kept < m_contactPersistenceLimit; ++i) {
        const Contact* contact = m_contacts[i].Get();
        const RigidBody* body1 = contact->GetBody1();
        const RigidBody* body2 = contact->GetBody2();
        int32_t keptForThis = 0;
        size_t p = 0;
        while (p < m_previousContacts.size() && keptForThis < m_contactsKeptPerContact) {
            Contact* old = m_previousContacts[p].Get();
            // Shares the first body as first body, or the second as second (never the static body).
            const bool survives =
                (old->GetBody1() == body1 && body1 != fixed) || (old->GetBody2() == body2 && body2 != fixed);
            if (!survives) {
                ++p;
                continue;
            }
            old->Initialize(m_context);
            m_keptContacts.push_back(m_previousContacts[p]);
            // Erasing moves the next old contact into index p, so p is not advanced. Each old
            // contact can be kept only once.
            m_previousContacts.erase(m_previousContacts.begin() + static_cast<std::ptrdiff_t>(p));
            ++kept;
            ++keptForThis;
        }
    }
    // Kept contacts go after the new ones. Old contacts not kept are dropped on the next line.
    m_contacts.insert(m_contacts.end(), m_keptContacts.begin(), m_keptContacts.end());
    m_previousContacts.clear();
}

void PhysicsEngine::PostCollisionUpdate(float dt)
{
    ComputeStep(dt);
    m_solver.SetPositionPass(true);
    // Both flags are cleared again at the end of this method.
    m_context.positionPass = true;

    // This frame's contacts become the previous ones. With no callback, or a callback that adds
    // nothing, the loop over new contacts never runs, so no contact survives.
    m_previousContacts = m_contacts;
    m_contacts.clear();
    if (m_contactCallback)
        m_contactCallback(this, m_contactCallbackData);
    KeepPersistentContacts();

    BuildConstraintList(PositionPassMode);
    BuildBodyList();
    PrepareRows(PositionPassMode);

    // Corrections are scaled by the step squared. Example: a step of 0.02 gives 0.0004, so a
    // correction of 100 moves a body by 0.04.
    const float h = m_context.step * m_context.step;
    for (size_t k = 0; k < m_stepBodies.size(); ++k) {
        Core::RefPtr<RigidBody> body = m_stepBodies[k];
        const float* correction = body->GetCorrection();
        if (!correction)
            continue;
        body->MoveBy(h * correction[0], h * correction[1], h * correction[2]);
        body->SetCorrection(nullptr);
        // The pose is rebuilt after the move.
        body->UpdatePose(1);
    }

    // Contacts are initialized again and their depth measured at the corrected poses.
    for (size_t i = 0; i < m_contacts.size(); ++i) {
        Core::RefPtr<Contact> contact = m_contacts[i];
        contact->Initialize(m_context);
        contact->SetDepth(contact->ComputeDepth());
    }
    m_solver.SetPositionPass(false);
    m_context.positionPass = false;
}

// ---------------------------------------------------------------------------------------
// Stream form

void PhysicsEngine::SaveToFile(Core::File& file)
{
    // LoadPayload reads the fields in exactly this order.
    StreamIO::WriteInt32(file, kEngineTag);
    StreamIO::WriteObject(file, m_staticBody.Get());
    StreamIO::WriteInt32(file, static_cast<int32_t>(m_freeIds.size()));
    // Free identifiers are written from back to front, and the loader reverses them, so the reuse
    // order survives.
    for (auto it = m_freeIds.rbegin(); it != m_freeIds.rend(); ++it)
        StreamIO::WriteInt32(file, *it);
    StreamIO::WriteInt32(file, static_cast<int32_t>(m_bodies.size()));
    for (const Core::RefPtr<RigidBody>& body : m_bodies)
        StreamIO::WriteObject(file, body.Get());
    StreamIO::WriteInt32(file, static_cast<int32_t>(m_stepBodies.size()));
    for (const Core::RefPtr<RigidBody>& body : m_stepBodies)
        StreamIO::WriteObject(file, body.Get());
    StreamIO::WriteInt32(file, static_cast<int32_t>(m_joints.size()));
    for (const Core::RefPtr<Joint>& joint : m_joints)
        StreamIO::WriteObject(file, joint.Get());
    // Saves the solver's state.
    m_solver.Save(file);
    StreamIO::WriteInt32(file, m_contactPersistenceLimit);
    StreamIO::WriteInt32(file, m_contactsKeptPerContact);
    // The six floats are read back into values[0] to values[5] in this order.
    StreamIO::WriteFloat(file, m_context.plusInfinity);
    StreamIO::WriteFloat(file, m_context.step);
    StreamIO::WriteFloat(file, m_context.inverseStep);
    StreamIO::WriteFloat(file, m_maximumSimulationStep);
    StreamIO::WriteFloat(file, m_context.scale);
    StreamIO::WriteFloat(file, m_context.epsilon);
}

void PhysicsEngine::LoadFromFile(Core::File& file)
{
    if (!LoadPayload(file))
        file.MarkFailed();
}

// Nothing is changed until every check has passed. The only side effects before then are on the
// file.
bool PhysicsEngine::LoadPayload(Core::File& file)
{
    // Everything is read and checked first and applied only when the whole section is sound.
    int32_t tag = 0;
    if (!StreamIO::ReadInt32(file, tag) || tag != kEngineTag)
        return false;
    Core::RefPtr<RigidBody> staticBody;
    if (!StreamIO::ReadObjectAs<RigidBody>(file, staticBody, false))
        return false;

    std::vector<int32_t> freed;
    if (!StreamIO::ReadInt32List(file, freed, kMaxBodySlots))
        return false;
    std::vector<Core::RefPtr<RigidBody>> slots;
    if (!StreamIO::ReadObjectList(file, slots, kMaxBodySlots, true))
        return false;
    // The loaded slot count bounds the free identifiers checked below.
    const int32_t slotCount = static_cast<int32_t>(slots.size());
    std::vector<Core::RefPtr<RigidBody>> stepBodies;
    if (!StreamIO::ReadObjectList(file, stepBodies, kMaxBodySlots, false))
        return false;
    std::vector<Core::RefPtr<Joint>> joints;
    if (!StreamIO::ReadObjectList(file, joints, kMaxJoints, false))
        return false;

    // A temporary solver parses the saved settings. Only the iteration count, warm start and
    // relaxation are copied.
    ConstraintSolver settings;
    if (!settings.Load(file))
        return false;
    int32_t persistenceLimit = 0, keptPerContact = 0;
    float values[6] = {};
    if (!StreamIO::ReadInt32(file, persistenceLimit) || !StreamIO::ReadInt32(file, keptPerContact))
        return false;
    for (float& value : values) {
        if (!StreamIO::ReadFloat(file, value))
            return false;
    }

    // The settings follow the setters' rules (a scale of 0 and a maximum step not above 0
    // are refused), with a range wide enough for any world: a hostile value here would
    // make every velocity read through the engine, or every step, non-finite.
    const float plusInfinity = values[0], step = values[1], inverseStep = values[2], maximumStep = values[3],
                scale = values[4], epsilon = values[5];
    if (plusInfinity <= 0.0f || step < 0.0f || inverseStep < 0.0f || maximumStep <= 0.0f || epsilon < 0.0f)
        return false;
    // Example: a scale of 1e-7 or 2e6 is refused.
    if (std::fabs(scale) < kMinimumScale || std::fabs(scale) > kMaximumScale)
        return false;
    if (persistenceLimit < 0 || keptPerContact < 0)
        return false;

    // The identifiers queued after loading must each name one empty slot: AddRigidBody
    // stores into that slot unchecked.
    std::set<int32_t> seen;
    // The queue keeps this engine's current free identifiers first and appends the loaded ones in
    // their original order. All of them are checked against the loaded slots.
    std::deque<int32_t> queue = m_freeIds;
    for (auto it = freed.rbegin(); it != freed.rend(); ++it)
        queue.push_back(*it);
    for (int32_t id : queue) {
        // Each identifier must lie within 1 to slotCount and appear once. Example: with 3 slots,
        // the list 2, 2 is refused.
        if (id < 1 || id > slotCount || !seen.insert(id).second)
            return false;
        if (slots[static_cast<size_t>(id - 1)])
            return false;
    }

    // From here on nothing can fail, so every value is applied.
    m_solver.SetSettings(settings.GetIterations(), settings.IsWarmStart(), settings.GetRelaxation());
    // Only this engine takes the saved settings and static body; no other engine in the
    // process sees them.
    m_staticBody = staticBody;
    m_context.staticBody = m_staticBody.Get();
    m_freeIds.swap(queue);
    m_bodies.swap(slots);
    // Step bodies and joints are added to this engine's existing ones rather than replacing them,
    // and contacts are left untouched.
    m_stepBodies.insert(m_stepBodies.end(), stepBodies.begin(), stepBodies.end());
    m_joints.insert(m_joints.end(), joints.begin(), joints.end());
    m_contactPersistenceLimit = persistenceLimit;
    m_contactsKeptPerContact = keptPerContact;
    m_context.plusInfinity = plusInfinity;
    m_context.step = step;
    m_context.inverseStep = inverseStep;
    m_maximumSimulationStep = maximumStep;
    m_context.scale = scale;
    m_context.epsilon = epsilon;
    return true;
}

} // namespace Physics2D
