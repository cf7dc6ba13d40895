// Stream forms: registrations, the engine's byte layout, save -> load -> save equality,
// and a table of hostile saved games that must fail cleanly.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/Core_File.h"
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
#include "physics2d/Physics_PhysicsEngine.h"

namespace {

using namespace Physics2D;
using Bytes = std::vector<uint8_t>;

// An empty file may report no data, so a null pointer gives an empty vector instead of a range
// starting at null.
Bytes BytesOf(const Core::MemoryFile& file)
{
    const uint8_t* data = file.GetData();
    return data ? Bytes(data, data + file.GetSize()) : Bytes();
}

// WriteObject writes the record header before the object's own fields. The header is a presence
// byte, the class name and an id, the same three fields Writer::Record writes by hand.
Bytes SaveObject(Core::Object* object)
{
    Core::MemoryFile out;
    out.WriteObject(object);
    return BytesOf(out);
}

// Reads one object record; null when the stream reports a failure.
Core::RefPtr<Core::Object> LoadObject(const Bytes& bytes)
{
    Core::MemoryFile in(bytes.data(), bytes.size());
    Core::RefPtr<Core::Object> object(in.ReadObject());
    // A failed stream yields null even when ReadObject returned an object. This way the truncation
    // and hostile tests count only complete loads as successes.
    if (in.Failed())
        return Core::RefPtr<Core::Object>();
    return object;
}

// With VELMORA_PHYSICS_FUZZ_SEEDS naming a folder, the saved worlds built here are also
// written there as the seeds of the stream's fuzz target.
void KeepAsFuzzSeed(std::string name, const Bytes& bytes)
{
    // Without the variable nothing is written, so ordinary runs leave no files behind.
    const char* folder = std::getenv("VELMORA_PHYSICS_FUZZ_SEEDS");
    if (!folder)
        return;
    // Any character other than a letter or digit becomes '_', so "hostile free id 0" is written as
    // hostile_free_id_0 in the folder.
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    // Binary mode keeps the bytes exactly as saved on platforms that translate line ends.
    std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The fifteen concrete classes the stream can create by name. The test also checks that three
// abstract bases cannot be created.
const char* const kRegistered[] = {
    "Physics2D::PhysicsEngine", "Physics2D::RigidBody", "Physics2D::JointNail", "Physics2D::JointHinge",
    "Physics2D::JointSpring", "Physics2D::JointSlider", "Physics2D::JointFixed", "Physics2D::JointAngularMotor",
    "Physics2D::Contact", "Physics2D::ConstantForce", "Physics2D::GravityForce", "Physics2D::DragForce",
    "Physics2D::ODESolverEuler", "Physics2D::ODESolverHeun", "Physics2D::ODESolverRungeKuttaN4"};

TEST(PhysicsStream, FifteenClassesAreRegisteredUnderTheirOwnNames)
{
    Core::ClassRegistry& registry = Core::ClassRegistry::GetInstance();
    for (const char* name : kRegistered) {
        Core::RefPtr<Core::Object> object(registry.CreateObject(name));
        ASSERT_NE(object.Get(), nullptr) << name;
        EXPECT_STREQ(object->GetClassName(), name);
    }
    // CreateObject returns null for these abstract base names.
    for (const char* abstract : {"Physics2D::Joint", "Physics2D::Force", "Physics2D::ODESolver"})
        EXPECT_EQ(registry.CreateObject(abstract), nullptr) << abstract;
    // Default-constructed objects carry their defaults: a fixed joint with relaxation 0.7, and
    // gravity pulling along (0, -1) at 9.8.
    Core::RefPtr<Core::Object> fixed(registry.CreateObject("Physics2D::JointFixed"));
    EXPECT_EQ(static_cast<JointFixed*>(fixed.Get())->GetErrorReduction(), 0.7f);
    Core::RefPtr<Core::Object> gravity(registry.CreateObject("Physics2D::GravityForce"));
    EXPECT_EQ(static_cast<GravityForce*>(gravity.Get())->GetDirection(), Math::Vector2D(0.0f, -1.0f));
    EXPECT_EQ(static_cast<GravityForce*>(gravity.Get())->GetMagnitude(), 9.8f);
}

// A small world with every kind of body, force and joint, and a frame with contacts behind it.
struct World {
    Core::RefPtr<PhysicsEngine> engine;
    // Set as the engine's contact-list callback, this adds one contact between bodies 1 and 0 each
    // time the engine calls it. The void pointer is not used.
    static void Contacts(PhysicsEngine* engine, void*)
    {
        engine->AddContact(1, 0, new Contact(Math::Vector2D(0, -1), Math::Vector2D(0, 1), Math::Vector2D(0, 0),
                                             Math::Vector2D(), 0.05f, 0.3f, 0.5f, 0));
    }
};

World MakeWorld()
{
    World w;
    w.engine = new PhysicsEngine();
    w.engine->SetScale(15.0f);
    // 150 iterations differ from the engine's default of 75, so the round trip shows the setting
    // is carried.
    w.engine->SetAccuracy(150);
    w.engine->SetContactListUpdate(&World::Contacts);
    // Four bodies of kinds 0 to 3, with masses 1 to 4, placed 3 apart, each with an orientation 10
    // more than the last.
    for (int kind = 0; kind < 4; ++kind) {
        RigidBody* body = new RigidBody(MassProperties(1.0f + kind, 2.0f, Math::Vector2D(0.25f, 0.0f)), kind, nullptr,
                                        nullptr, nullptr);
        body->SetPosition(Math::Vector2D(3.0f * kind, 1.0f));
        body->SetOrientation(10.0f * kind);
        body->AddForce(new GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f));
        body->AddForce(new DragForce(0.1f, 0.05f));
        body->AddForce(new ConstantForce(Math::Vector2D(1, 1), Math::Vector2D(0, 2), 3.0f, ConstantForceAndTorque));
        // Removing the drag force, which was added second, leaves a gap in each body's forces, so
        // a free force id is saved as well. Gravity stays at index 0.
        body->RemoveForce(1);
        w.engine->AddRigidBody(body);
    }
    // A fifth body is added and removed again, leaving an empty slot and a free identifier, as the
    // layout test shows for three bodies.
    w.engine->AddRigidBody(new RigidBody(MassProperties(1, 1, Math::Vector2D()), 0, nullptr, nullptr, nullptr));
    w.engine->RemoveRigidBody(5);
    JointNail* nail = new JointNail();
    nail->SetAnchors(Math::Vector2D(1, 1), Math::Vector2D(2, 1));
    nail->SetAxis(Math::Vector2D(1, 0));
    nail->SetAngleLimit(45.0f);
    // The six joints link bodies 1 to 4 to each other, and the hinge and the motor link to body 0.
    w.engine->AddJoint(1, 2, nail);
    JointSpring* spring = new JointSpring();
    spring->SetSpring(10.0f, 1.0f);
    w.engine->AddJoint(2, 3, spring);
    w.engine->AddJoint(3, 0, new JointHinge());
    JointSlider* slider = new JointSlider();
    slider->SetAxis(Math::Vector2D(0, 1));
    w.engine->AddJoint(4, 1, slider);
    w.engine->AddJoint(2, 4, new JointFixed(0.5f));
    JointAngularMotor* motor = new JointAngularMotor();
    motor->SetMotor(1.0f, 5.0f);
    w.engine->AddJoint(0, 4, motor);
    // Five frames with the contact callback leave step bodies behind, so the save covers more than
    // a freshly built world.
    for (int i = 0; i < 5; ++i) {
        w.engine->Update(1.0f / 60.0f);
        w.engine->PostCollisionUpdate(1.0f / 60.0f);
    }
    return w;
}

// Saving the loaded engine must reproduce the first save byte for byte, so every saved field has
// to come back into the field it was written from.
TEST(PhysicsStream, SaveLoadSaveGivesTheSameBytes)
{
    World w = MakeWorld();
    ASSERT_FALSE(w.engine->GetStepBodies().empty());
    const Bytes first = SaveObject(w.engine.Get());
    KeepAsFuzzSeed("world", first);
    Core::RefPtr<Core::Object> loaded = LoadObject(first);
    ASSERT_NE(loaded.Get(), nullptr);
    PhysicsEngine* engine = dynamic_cast<PhysicsEngine*>(loaded.Get());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(SaveObject(engine), first);
    EXPECT_EQ(engine->GetJoints().size(), 6u);
    EXPECT_EQ(engine->GetAccuracy(), 150u);
    EXPECT_TRUE(engine->GetContacts().empty());   // contacts are not saved
    // Loaded forces act again: the gravity force is re-linked to its body.
    Force* gravity = engine->GetRigidBody(1)->GetForces().GetForce(0);
    ASSERT_NE(gravity, nullptr);
    EXPECT_EQ(gravity->GetBody(), engine->GetRigidBody(1));
    // The loaded world runs on (it differs from the original only by the contacts and
    // the constant forces' modes, which the stream does not carry).
    engine->SetContactListUpdate(&World::Contacts);
    const float before = engine->GetRigidBody(2)->GetVelocity().y;
    for (int i = 0; i < 10; ++i) {
        engine->Update(1.0f / 60.0f);
        engine->PostCollisionUpdate(1.0f / 60.0f);
    }
    EXPECT_NE(engine->GetRigidBody(2)->GetVelocity().y, before);
}

// SaveToFile writes the engine's fields without the object header, so the reads below start at the
// tag. Bodies with ids 1 to 3, after id 2 is removed, give one free id and three slots.
TEST(PhysicsStream, EngineLayoutListsSlotsAndFreeIdentifiers)
{
    Core::RefPtr<PhysicsEngine> engine(new PhysicsEngine());
    for (int i = 0; i < 3; ++i)
        engine->AddRigidBody(new RigidBody(MassProperties(1, 1, Math::Vector2D()), 0, nullptr, nullptr, nullptr));
    engine->RemoveRigidBody(2);
    Core::MemoryFile out;
    engine->SaveToFile(out);
    const Bytes payload = BytesOf(out);
    Core::MemoryFile in(payload.data(), payload.size());
    // 245 opens the engine's fields. A load with any other tag fails, as the hostile table's first
    // case checks.
    EXPECT_EQ(in.ReadInt32(), 245);
    // The static body is saved ahead of the free ids and the slots.
    Core::RefPtr<Core::Object> staticBody(in.ReadObject());
    EXPECT_NE(dynamic_cast<RigidBody*>(staticBody.Get()), nullptr);
    EXPECT_EQ(in.ReadInt32(), 1);   // one free identifier
    EXPECT_EQ(in.ReadInt32(), 2);
    EXPECT_EQ(in.ReadInt32(), 3);   // three slots, the second empty
    // The empty slot is stored as a null record, so the slot count still covers it.
    Core::RefPtr<Core::Object> slots[3] = {in.ReadObject(), in.ReadObject(), in.ReadObject()};
    EXPECT_NE(slots[0].Get(), nullptr);
    EXPECT_EQ(slots[1].Get(), nullptr);
    EXPECT_NE(slots[2].Get(), nullptr);
    EXPECT_EQ(in.ReadInt32(), 0);   // no step bodies
    EXPECT_EQ(in.ReadInt32(), 0);   // no joints
    EXPECT_EQ(in.ReadInt32(), 75);  // solver: iterations, warm start, relaxation
    EXPECT_EQ(in.ReadByte(), 0);
    EXPECT_EQ(in.ReadFloat(), 1.0f);
    // The persistence limit, 500 by default, then 25, then the six settings EngineParts lists:
    // PlusInfinity, step, inverse step, maximum step, scale and epsilon.
    EXPECT_EQ(in.ReadInt32(), 500);
    EXPECT_EQ(in.ReadInt32(), 25);
    // PlusInfinity defaults to the largest finite float.
    EXPECT_EQ(in.ReadFloat(), 3.4028235e38f);
    in.ReadFloat();
    in.ReadFloat();
    EXPECT_EQ(in.ReadFloat(), 0.02f);
    in.ReadFloat();
    EXPECT_EQ(in.ReadFloat(), 1e-10f);
    // No bytes may be left over, so the layout ends with epsilon.
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FALSE(in.Failed());
}

// Every proper prefix of a full save, down to zero bytes, must load as null. The loop tries each
// length, so its cost grows with the square of the save's size.
TEST(PhysicsStream, EveryTruncationOfASavedEngineFailsCleanly)
{
    World w = MakeWorld();
    const Bytes whole = SaveObject(w.engine.Get());
    ASSERT_NE(LoadObject(whole).Get(), nullptr);
    for (size_t length = 0; length < whole.size(); ++length) {
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(LoadObject(part).Get(), nullptr) << length;
    }
}

// Hand-built streams. Records written by hand use ids from 1000 so that they never meet
// the ids the stream hands out to objects written with WriteObject.
struct Writer {
    Core::MemoryFile file;
    int nextId = 1000;

    // The same header WriteObject writes: 1 for a present object, the class name, then a fresh id.
    void Record(const char* className)
    {
        file.WriteByte(1);
        Core::WriteString(file, Core::String(className));
        file.WriteInt32(nextId++);
    }
    // A 0 byte stands for a null reference.
    void Null() { file.WriteByte(0); }
    void Floats(int count, float value = 0.0f)
    {
        for (int i = 0; i < count; ++i)
            file.WriteFloat(value);
    }
    // An Euler integrator with a state of n floats, each `value`.
    void Integrator(int32_t n, float value = 0.0f)
    {
        Record("Physics2D::ODESolverEuler");
        for (int k = 0; k < 2; ++k) {
            file.WriteInt32(n);
            Floats(n, value);
        }
        file.WriteFloat(0.0f);
    }
    // A body record; `integrators` writes its two integrator references.
    void Body(const std::function<void(Writer&)>& integrators,
              const std::function<void(Writer&)>& forces = [](Writer& w) { w.file.WriteInt32(0); })
    {
        Record("Physics2D::RigidBody");
        Floats(6, 1.0f);                    // mass properties
        file.WriteInt32(0);                 // no free force ids
        forces(*this);                      // slot count and slots
        // Only the float at stateIndex differs from 0, so a single state value can be set on its
        // own.
        for (int i = 0; i < kBodyStateFloats; ++i)   // force, torque, velocities, pose, matrices, centre
            file.WriteFloat(i == stateIndex ? stateValue : 0.0f);
        file.WriteFloat(angularLimit);
        file.WriteInt32(0);
        integrators(*this);
    }
    // A sound body but for one float of its state block (index as in BodyState below).
    void BodyWithState(int index, float value)
    {
        stateIndex = index;
        stateValue = value;
        GoodBody();
        stateIndex = -1;
    }
    // 38 floats in all: the block the free-force-id case writes as Floats(38), ending with
    // BodyCenter at 36.
    static const int kBodyStateFloats = 3 + 3 + 3 + 27 + 2;
    int stateIndex = -1;
    float stateValue = 0.0f;
    // Written right after the state block. The hostile table sets it negative.
    float angularLimit = 6.2831855f;
    // A body whose two integrators each hold three zero floats, which the loader accepts. One
    // hostile case shortens the first state to two.
    void GoodBody(const std::function<void(Writer&)>& forces = [](Writer& w) { w.file.WriteInt32(0); })
    {
        Body(
            [](Writer& w) {
                w.Integrator(3);
                w.Integrator(3);
            },
            forces);
    }
    // A drag force record with fifteen zero floats as its fields.
    void Drag()
    {
        Record("Physics2D::DragForce");
        Floats(15);
    }
    // Reuses an id already handed out, so the reader resolves it to the object read under that id
    // instead of making a new one.
    void Reference(const char* className, int32_t id)
    {
        file.WriteByte(1);
        Core::WriteString(file, Core::String(className));
        file.WriteInt32(id);
    }
    // A fixed joint between two fresh bodies, with the given base row count.
    void FixedJoint(int32_t baseRows, bool nullBody = false, float referenceAngle = 0.0f)
    {
        Record("Physics2D::JointFixed");
        file.WriteInt32(5);
        file.WriteInt32(baseRows);
        file.WriteInt32(baseRows);
        file.WriteByte(1);
        file.WriteFloat(0.7f);
        file.WriteByte(0);
        file.WriteByte(0);
        GoodBody();
        if (nullBody)
            Null();
        else
            GoodBody();
        Floats(6);
        file.WriteFloat(referenceAngle);
    }
};

// The defaults build a loadable engine: tag 245, no free ids, two slots holding one body and one
// null, no joints, 150 iterations, a persistence limit of 500 and every setting at 1. Each hostile
// case changes one of these.
struct EngineParts {
    int32_t tag = 245;
    std::vector<int32_t> freeIds;
    std::function<void(Writer&)> slots = [](Writer& w) {
        w.file.WriteInt32(2);
        w.GoodBody();
        w.Null();
    };
    std::function<void(Writer&)> joints = [](Writer& w) { w.file.WriteInt32(0); };
    int32_t iterations = 150;
    int32_t persistenceLimit = 500;
    // PlusInfinity, step, inverse step, maximum step, scale, epsilon.
    float settings[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

// Where a body's values sit in its block of 38 floats after the force records.
enum BodyState { BodyTorque = 2, BodyVelocityX = 3, BodyAngularVelocity = 5, BodyPositionX = 6, BodyPositionY = 7,
                 BodyOrientation = 8, BodyRotation = 9, BodyCenter = 36 };

// One slot whose body has a single state float replaced by value.
std::function<void(Writer&)> OneBody(int index, float value)
{
    return [index, value](Writer& w) {
        w.file.WriteInt32(1);
        w.BodyWithState(index, value);
    };
}

// The body's first integrator holds copies of value in all its floats; the second stays zero.
std::function<void(Writer&)> OneBodyWithIntegratorStates(float value)
{
    return [value](Writer& w) {
        w.file.WriteInt32(1);
        w.Body([value](Writer& v) {
            v.Integrator(3, value);
            v.Integrator(3);
        });
    };
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// Writes the engine record with its fields in the order the layout test reads them. The step-body
// count (0), warm start (0) and relaxation (1.0) are fixed here.
Bytes EngineBytes(const EngineParts& parts)
{
    Writer w;
    w.Record("Physics2D::PhysicsEngine");
    w.file.WriteInt32(parts.tag);
    w.GoodBody();                                   // static body
    w.file.WriteInt32(static_cast<int32_t>(parts.freeIds.size()));
    for (int32_t id : parts.freeIds)
        w.file.WriteInt32(id);
    parts.slots(w);
    w.file.WriteInt32(0);                           // step bodies
    parts.joints(w);
    w.file.WriteInt32(parts.iterations);
    w.file.WriteByte(0);
    w.file.WriteFloat(1.0f);
    w.file.WriteInt32(parts.persistenceLimit);
    // The same 25 the layout test reads after the persistence limit.
    w.file.WriteInt32(25);
    for (float value : parts.settings)
        w.file.WriteFloat(value);
    return BytesOf(w.file);
}

struct HostileCase {
    const char* name;
    std::function<void(EngineParts&)> change;
};

// Each case changes one part of a loadable engine, so a failure belongs to that change alone. 1 <<
// 19 is 524288 slots, more than the bytes left can hold, and INT32_MAX is the largest count an
// int32 can hold.
const HostileCase kHostile[] = {
    {"wrong tag", [](EngineParts& p) { p.tag = 246; }},
    {"free id beyond the slots", [](EngineParts& p) { p.freeIds = {3}; }},
    {"free id 0", [](EngineParts& p) { p.freeIds = {0}; }},
    {"free id naming a body", [](EngineParts& p) { p.freeIds = {1}; }},
    {"free id twice", [](EngineParts& p) { p.freeIds = {2, 2}; }},
    {"negative slot count", [](EngineParts& p) { p.slots = [](Writer& w) { w.file.WriteInt32(-1); }; }},
    {"slot count beyond the bytes", [](EngineParts& p) { p.slots = [](Writer& w) { w.file.WriteInt32(1 << 19); }; }},
    {"slot count beyond the cap", [](EngineParts& p) { p.slots = [](Writer& w) { w.file.WriteInt32(INT32_MAX); }; }},
    {"force where a body belongs", [](EngineParts& p) {
         p.slots = [](Writer& w) {
             w.file.WriteInt32(1);
             w.Record("Physics2D::DragForce");
             w.Floats(15);
         };
     }},
    {"body with a two-element integrator state", [](EngineParts& p) {
         p.slots = [](Writer& w) {
             w.file.WriteInt32(1);
             w.Body([](Writer& v) {
                 v.Integrator(2);
                 v.Integrator(3);
             });
         };
     }},
    {"body whose two integrators are one object", [](EngineParts& p) {
         p.slots = [](Writer& w) {
             w.file.WriteInt32(1);
             w.Body([](Writer& v) {
                 v.Integrator(3);
                 v.file.WriteByte(1);
                 Core::WriteString(v.file, Core::String("Physics2D::ODESolverEuler"));
                 // nextId - 1 is the id of the integrator just written, so the second reference
                 // names the same object.
                 v.file.WriteInt32(v.nextId - 1);
             });
         };
     }},
    {"integrator shared by two bodies", [](EngineParts& p) {
         p.slots = [](Writer& w) {
             w.file.WriteInt32(2);
             w.GoodBody();
             const int32_t shared = w.nextId - 1;   // the first body's position integrator
             w.Body([shared](Writer& v) {
                 v.Integrator(3);
                 v.file.WriteByte(1);
                 Core::WriteString(v.file, Core::String("Physics2D::ODESolverEuler"));
                 v.file.WriteInt32(shared);
             });
         };
     }},
    {"force shared by two bodies", [](EngineParts& p) {
         p.slots = [](Writer& w) {
             w.file.WriteInt32(2);
             int32_t shared = 0;
             w.GoodBody([&shared](Writer& v) {
                 v.file.WriteInt32(1);
                 shared = v.nextId;   // the id the drag force is about to get
                 v.Drag();
             });
             w.GoodBody([shared](Writer& v) {
                 v.file.WriteInt32(1);
                 v.Reference("Physics2D::DragForce", shared);
             });
         };
     }},
    {"free force id naming a force", [](EngineParts& p) {
         p.slots = [](Writer& w) {
             w.file.WriteInt32(1);
             w.Record("Physics2D::RigidBody");
             w.Floats(6, 1.0f);
             w.file.WriteInt32(1);   // one free force id: 0, which holds a force
             w.file.WriteInt32(0);
             w.file.WriteInt32(1);
             w.Drag();
             w.Floats(38);
             w.file.WriteFloat(6.2831855f);
             w.file.WriteInt32(0);
             w.Integrator(3);
             w.Integrator(3);
         };
     }},
    {"body where a joint belongs", [](EngineParts& p) {
         p.joints = [](Writer& w) {
             w.file.WriteInt32(1);
             w.GoodBody();
         };
     }},
    {"null joint", [](EngineParts& p) {
         p.joints = [](Writer& w) {
             w.file.WriteInt32(1);
             w.Null();
         };
     }},
    {"joint with fewer rows than it writes", [](EngineParts& p) {
         p.joints = [](Writer& w) {
             w.file.WriteInt32(1);
             w.FixedJoint(1);
         };
     }},
    {"joint without its second body", [](EngineParts& p) {
         p.joints = [](Writer& w) {
             w.file.WriteInt32(1);
             w.FixedJoint(3, true);
         };
     }},
    {"unregistered class as a joint", [](EngineParts& p) {
         p.joints = [](Writer& w) {
             w.file.WriteInt32(1);
             w.Record("Physics2D::Joint");
         };
     }},
    {"NaN body position", [](EngineParts& p) { p.slots = OneBody(BodyPositionX, kNaN); }},
    {"infinite body velocity", [](EngineParts& p) { p.slots = OneBody(BodyVelocityX, -kInfinity); }},
    {"NaN torque", [](EngineParts& p) { p.slots = OneBody(BodyTorque, kNaN); }},
    {"NaN in the rotation matrix", [](EngineParts& p) { p.slots = OneBody(BodyRotation + 4, kNaN); }},
    {"infinite centre of mass", [](EngineParts& p) { p.slots = OneBody(BodyCenter, kInfinity); }},
    {"body position beyond any world", [](EngineParts& p) { p.slots = OneBody(BodyPositionY, 1e30f); }},
    {"body angular velocity beyond any world", [](EngineParts& p) { p.slots = OneBody(BodyAngularVelocity, -1e12f); }},
    {"body orientation beyond any world", [](EngineParts& p) { p.slots = OneBody(BodyOrientation, 3e38f); }},
    {"NaN integrator state", [](EngineParts& p) { p.slots = OneBodyWithIntegratorStates(kNaN); }},
    {"integrator state beyond any world", [](EngineParts& p) { p.slots = OneBodyWithIntegratorStates(-2e9f); }},
    {"negative angular velocity limit", [](EngineParts& p) {
         p.slots = [](Writer& w) {
             w.file.WriteInt32(1);
             w.angularLimit = -1.0f;
             w.GoodBody();
         };
     }},
    {"NaN force vector", [](EngineParts& p) {
         p.slots = [](Writer& w) {
             w.file.WriteInt32(1);
             w.GoodBody([](Writer& v) {
                 v.file.WriteInt32(1);
                 v.Record("Physics2D::DragForce");
                 v.Floats(2);
                 v.file.WriteFloat(kNaN);
                 v.Floats(12);
             });
         };
     }},
    {"NaN joint reference angle", [](EngineParts& p) {
         // The free id 2 matches the null second slot, as in the loadable withJoint engine, so
         // only the NaN angle differs.
         p.freeIds = {2};
         p.joints = [](Writer& w) {
             w.file.WriteInt32(1);
             w.FixedJoint(3, false, kNaN);
         };
     }},
    {"NaN scale", [](EngineParts& p) { p.settings[4] = kNaN; }},
    {"zero scale", [](EngineParts& p) { p.settings[4] = 0.0f; }},
    {"denormal scale", [](EngineParts& p) { p.settings[4] = 1e-40f; }},
    {"huge scale", [](EngineParts& p) { p.settings[4] = -1e30f; }},
    {"infinite PlusInfinity", [](EngineParts& p) { p.settings[0] = kInfinity; }},
    {"negative PlusInfinity", [](EngineParts& p) { p.settings[0] = -1.0f; }},
    {"NaN step", [](EngineParts& p) { p.settings[1] = kNaN; }},
    {"negative step", [](EngineParts& p) { p.settings[1] = -0.01f; }},
    {"negative inverse step", [](EngineParts& p) { p.settings[2] = -60.0f; }},
    {"zero maximum step", [](EngineParts& p) { p.settings[3] = 0.0f; }},
    {"negative maximum step", [](EngineParts& p) { p.settings[3] = -0.02f; }},
    {"negative epsilon", [](EngineParts& p) { p.settings[5] = -1e-10f; }},
    {"infinite epsilon", [](EngineParts& p) { p.settings[5] = kInfinity; }},
    {"negative persistence limit", [](EngineParts& p) { p.persistenceLimit = -1; }},
    {"no solver iterations", [](EngineParts& p) { p.iterations = 0; }},
    {"two billion solver iterations", [](EngineParts& p) { p.iterations = 2000000000; }},
};

TEST(PhysicsStream, HostileSavedGamesFailCleanly)
{
    // The builder itself makes a loadable engine, so each failure below is its change's.
    const Bytes sound = EngineBytes(EngineParts());
    KeepAsFuzzSeed("sound", sound);
    Core::RefPtr<Core::Object> control = LoadObject(sound);
    ASSERT_NE(control.Get(), nullptr);
    PhysicsEngine* engine = dynamic_cast<PhysicsEngine*>(control.Get());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetRigidBodySlotCount(), 2);
    EXPECT_EQ(engine->GetAccuracy(), 150u);

    // The free id 2 pairs with the null second slot; the NaN-angle hostile case copies this setup.
    EngineParts withJoint;
    withJoint.freeIds = {2};
    withJoint.joints = [](Writer& w) {
        w.file.WriteInt32(1);
        w.FixedJoint(3);
    };
    KeepAsFuzzSeed("with joint", EngineBytes(withJoint));
    ASSERT_NE(LoadObject(EngineBytes(withJoint)).Get(), nullptr);

    EngineParts withForce;
    withForce.slots = [](Writer& w) {
        w.file.WriteInt32(1);
        w.GoodBody([](Writer& v) {
            v.file.WriteInt32(1);
            v.Drag();
        });
    };
    KeepAsFuzzSeed("with force", EngineBytes(withForce));
    Core::RefPtr<Core::Object> forced = LoadObject(EngineBytes(withForce));
    ASSERT_NE(forced.Get(), nullptr);
    // Loading links the drag force back to the body that owns it.
    RigidBody* body = static_cast<PhysicsEngine*>(forced.Get())->GetRigidBody(1);
    EXPECT_EQ(body->GetForces().GetForce(0)->GetBody(), body);

    for (const HostileCase& c : kHostile) {
        EngineParts parts;
        c.change(parts);
        KeepAsFuzzSeed(std::string("hostile ") + c.name, EngineBytes(parts));
        // Each hostile case must load as null.
        EXPECT_EQ(LoadObject(EngineBytes(parts)).Get(), nullptr) << c.name;
    }
}

// The stream sets the loaded relaxation, not the class default of 0.7 seen in the registry test,
// so 0.25 comes back.
TEST(PhysicsStream, LoadedJointFixedTakesItsRelaxationFromTheStream)
{
    Core::RefPtr<JointFixed> joint(new JointFixed(0.25f));
    // Both bodies are set, so the saved joint carries two body records; the hostile case without a
    // second body fails to load.
    joint->SetBodies(new RigidBody(), new RigidBody());
    Core::RefPtr<Core::Object> loaded = LoadObject(SaveObject(joint.Get()));
    ASSERT_NE(loaded.Get(), nullptr);
    EXPECT_EQ(static_cast<JointFixed*>(loaded.Get())->GetErrorReduction(), 0.25f);
}

} // namespace
