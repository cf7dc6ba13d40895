// Camera (listener, field of view, keyboard flight), viewport (rectangle, camera that goes
// away), circle and line, and the saved forms of every kind that needs no device.
#include "KindsTestSupport.h"

#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Circle.h"
#include "framework/Orvane_CircleEmitter.h"
#include "framework/Orvane_DiskEmitter.h"
#include "framework/Orvane_FilledRectangleEmitter.h"
#include "framework/Orvane_LineEmitter.h"
#include "framework/Orvane_Line.h"
#include "framework/Orvane_ParticleSystemBase.h"
#include "framework/Orvane_PointEmitter.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_RectangleEmitter.h"
#include "framework/Orvane_Viewport.h"
#include "input/Input_Keyboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using namespace Orvane;

namespace {

// Clears the class-wide listener between tests.
struct ListenerReset {
    // Loading the listener from a stream that holds only a null object reference leaves no camera
    // listening, so each test starts with the class-wide listener empty. The first test below
    // shows that a camera made at that point takes the role, so a listener left over from an
    // earlier test would break these checks.
    ListenerReset() { Camera::LoadActiveListener(*EmptyNullReference()); }
    static Core::File* EmptyNullReference()
    {
        // The file is static so the pointer returned below stays valid after the call. ClearBuffer
        // comes first so that repeated resets do not stack bytes from earlier calls in front of
        // the null reference.
        static Core::MemoryFile file;
        file.ClearBuffer();
        file.WriteObject(nullptr);
        return &file;
    }
};

} // namespace

TEST(CameraListener, FirstCameraListensUntilItIsCleanedUp)
{
    ListenerReset reset;
    // Made while no listener is set, this camera becomes the listener; the second one, made after
    // it, does not take over.
    Core::RefPtr<Camera> first(new Camera(45.0f));
    Core::RefPtr<Camera> second(new Camera(60.0f));
    EXPECT_TRUE(first->IsActiveListener());
    EXPECT_FALSE(second->IsActiveListener());
    // A copy never takes over, even of the listener.
    Core::RefPtr<Camera> copy(static_cast<Camera*>(first->Clone()));
    EXPECT_EQ(first.Get(), Camera::GetActiveListener());
    // Clone carries the field of view across, 45 degrees here.
    EXPECT_EQ(45.0f, copy->GetFOV());
    // Cleaning up the listener clears the class-wide slot rather than passing it to the other live
    // camera; a camera becomes listener again only through an explicit MakeActiveListener.
    first->Cleanup();
    EXPECT_EQ(nullptr, Camera::GetActiveListener());
    EXPECT_FALSE(second->IsActiveListener());
    second->MakeActiveListener();
    EXPECT_TRUE(second->IsActiveListener());
    // Letting go of the test's reference to the listener clears the slot, as Cleanup did above.
    second.Release();
    EXPECT_EQ(nullptr, Camera::GetActiveListener());
}

TEST(CameraListener, SavedFieldOfViewReachesTheSceneCamera)
{
    ListenerReset reset;
    Core::RefPtr<Camera> camera(new Camera(45.0f));
    camera->SetFOV(60.0f);
    // The field of view is changed after construction, so this checks that the saved value is
    // restored onto the loaded object and also pushed into its scene camera, rather than the
    // constructor's 45 being kept.
    Core::RefPtr<Camera> loaded(dynamic_cast<Camera*>(KindsTest::Load(KindsTest::Save(camera.Get())).Get()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(60.0f, loaded->GetFOV());
    EXPECT_EQ(60.0f, loaded->GetSceneCamera()->GetFOV());
}

TEST(CameraListener, ListenerTravelsInTheSavedGameAsAReference)
{
    ListenerReset reset;
    Core::RefPtr<Camera> a(new Camera(45.0f));
    Core::RefPtr<Camera> b(new Camera(50.0f));
    b->MakeActiveListener();
    Core::MemoryFile file;
    // Both cameras are written before the listener, so SaveActiveListener can store the listener
    // as a reference to an object already in the stream; reading follows the same order.
    file.WriteObject(a.Get());
    file.WriteObject(b.Get());
    Camera::SaveActiveListener(file);
    Core::MemoryFile in(file.GetData(), static_cast<size_t>(file.GetSize()));
    Core::RefPtr<Camera> readA(dynamic_cast<Camera*>(in.ReadObject()));
    Core::RefPtr<Camera> readB(dynamic_cast<Camera*>(in.ReadObject()));
    // Loading the listener after both objects are read lets the reference resolve to readB itself,
    // the second object read, rather than to a new camera.
    Camera::LoadActiveListener(in);
    ASSERT_FALSE(in.Failed());
    EXPECT_EQ(readB.Get(), Camera::GetActiveListener());
    EXPECT_EQ(50.0f, readB->GetFOV());
}

namespace {

// A keyboard whose held keys the test chooses (engine key codes).
class HeldKeys : public Input::Keyboard {
public:
    // Only IsPressed and AnyKey report the chosen codes; every other query returns false or
    // nothing, so the camera sees held keys and never a trigger or a release.
    std::set<int> held;
    void Update() override {}
    bool IsPressed(int code) const override { return held.count(code) != 0; }
    bool IsTriggered(int) const override { return false; }
    bool IsDown(int) const override { return false; }
    bool IsUp(int) const override { return false; }
    bool AnyKey() const override { return !held.empty(); }
    bool GetPressed(int&) const override { return false; }
    bool GetTriggered(int&) const override { return false; }
    int GetKeyAsChar(int) const override { return 0; }
    void Reset() override {}
    void EndSettle() override {}
    void LoadState(const void*, int) override {}
    void SaveState(const std::uint8_t*& address, int& size) override
    {
        address = nullptr;
        size = 0;
    }
    bool GetChanges(std::vector<std::uint8_t>&, std::vector<Input::KeyRecord>&) const override { return false; }
    void SetState(const std::vector<std::uint8_t>&, const std::vector<Input::KeyRecord>&) override {}
    void SetEscapeKey(int) override {}
    int GetEscapeKey() const override { return 22; }
};

// Reads the translation from the fourth column of the first three rows of the node's 4x4 matrix.
Math::Vector3D Translation(const Math::Matrix4& m)
{
    return Math::Vector3D(m.At(0, 3), m.At(1, 3), m.At(2, 3));
}

} // namespace

TEST(CameraFlight, UpFliesForwardAlongMinusZAndRResets)
{
    ListenerReset reset;
    Core::RefPtr<Camera> camera(new Camera(45.0f));
    Core::RefPtr<HeldKeys> keys(new HeldKeys());
    keys->held = {70}; // R: start from the rest state whatever earlier tests did
    camera->UpdateFromKeyboard(keys.Get());
    keys->held = {33}; // up arrow
    // Two calls with up held leave z at -8, so each call moves the camera 4 units along its
    // forward direction, which at rest is -z.
    camera->UpdateFromKeyboard(keys.Get());
    camera->UpdateFromKeyboard(keys.Get());
    Math::Vector3D t = Translation(camera->GetSceneNode()->GetMatrix());
    EXPECT_NEAR(0.0f, t.x, 1e-5f);
    EXPECT_NEAR(0.0f, t.y, 1e-5f);
    EXPECT_NEAR(-8.0f, t.z, 1e-5f);
    // A turn shows from the next call: right arrow turns about up, then up flies along
    // the turned forward (no longer straight down -z).
    keys->held = {34};
    // Right alone turns without moving: z stays at -8 after this call.
    camera->UpdateFromKeyboard(keys.Get());
    EXPECT_NEAR(-8.0f, Translation(camera->GetSceneNode()->GetMatrix()).z, 1e-5f);
    keys->held = {33};
    camera->UpdateFromKeyboard(keys.Get());
    t = Translation(camera->GetSceneNode()->GetMatrix());
    EXPECT_GT(std::fabs(t.x), 0.1f);
    // The fly after one right-arrow call moves 4 units along a forward turned by 4 degrees
    // (0.017453292 converts degrees to radians): z gains -4 × cos 4°, about -3.990, giving about
    // -11.990, and the sideways part shows up in x.
    EXPECT_NEAR(-8.0f - 4.0f * std::cos(4.0f * 0.017453292f), t.z, 1e-3f);
    keys->held = {70};
    camera->UpdateFromKeyboard(keys.Get());
    // After R, a call with nothing held must leave the node matrix at identity: no turn or offset
    // from the flight above remains.
    keys->held = {};
    camera->UpdateFromKeyboard(keys.Get());
    const Math::Matrix4& m = camera->GetSceneNode()->GetMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(r == c ? 1.0f : 0.0f, m.At(r, c), 1e-6f) << r << "," << c;
}

TEST(Viewport, RectangleSettersKeepWidthAndHeightNonNegative)
{
    // Each case gives the constructor and Set arguments and what they must yield. A negative width
    // or height becomes 0, a positive one is kept, and the position, negative or not, passes
    // through unchanged; for example (-3, 7, 4, -1) gives (-3, 7) and 4 by 0.
    struct Case { int32_t x, y, w, h, ex, ey, ew, eh; } cases[] = {
        {10, 20, -5, 300, 10, 20, 0, 300},
        {0, 0, 1024, 768, 0, 0, 1024, 768},
        {-3, 7, 4, -1, -3, 7, 4, 0},
    };
    for (const Case& c : cases) {
        Viewport viewport(c.x, c.y, c.w, c.h);
        EXPECT_EQ(c.ew, viewport.GetWidth());
        EXPECT_EQ(c.eh, viewport.GetHeight());
        viewport.Set(c.x, c.y, c.w, c.h);
        EXPECT_EQ(Math::Vector2D(static_cast<float>(c.ex), static_cast<float>(c.ey)), viewport.GetPosition());
        EXPECT_EQ(c.ew, viewport.GetWidth());
        EXPECT_EQ(c.eh, viewport.GetHeight());
    }
    // A default-made viewport, as the class registry makes it by name, is 800 by 600.
    Viewport byFactory;
    EXPECT_EQ(800, byFactory.GetWidth());
    EXPECT_EQ(600, byFactory.GetHeight());
}

TEST(Viewport, DropsItsCameraWhenTheCameraIsCleanedUpOrGone)
{
    ListenerReset reset;
    Core::RefPtr<Viewport> left(new Viewport(0, 0, 512, 768));
    Core::RefPtr<Viewport> right(new Viewport(512, 0, 512, 768));
    Core::RefPtr<Camera> camera(new Camera(45.0f));
    Core::RefPtr<Camera> other(new Camera(45.0f));
    left->SetCamera(camera.Get());
    right->SetCamera(other.Get());
    // Cleaning up one camera clears only the viewport that showed it; the right viewport still
    // holds the other camera.
    camera->Cleanup();
    EXPECT_EQ(nullptr, left->GetCamera());
    EXPECT_EQ(other.Get(), right->GetCamera());
    other.Release(); // the last holder lets go: the destructor runs the cleanup
    EXPECT_EQ(nullptr, right->GetCamera());
    // Without a camera nothing is drawn (and no scene graph is needed to find that out).
    left->Render(0.016f);
}

TEST(Viewport, ABackgroundNameThatLeavesResourcesFailsTheLoad)
{
    // A hand-made record: name, no camera, rectangle, colour, level name, background name.
    auto record = [](const char* level, const char* file) {
        // The fields are a presence byte, the class name, an int32 1, the object name, a null
        // camera reference, the rectangle's x, y, width and height, the colour's r, g, b and a,
        // then the level and background names.
        Core::MemoryFile out;
        out.WriteByte(1);
        Core::WriteString(out, "Orvane::Viewport");
        out.WriteInt32(1);
        Core::WriteString(out, "main");
        out.WriteObject(nullptr);
        // Height -2 is written on purpose: the loaded viewport must come back with height 0, as
        // the setters clamp it.
        for (int32_t v : {0, 0, 64, -2})
            out.WriteInt32(v);
        for (float v : {0.1f, 0.2f, 0.3f, 1.0f})
            out.WriteFloat(v);
        Core::WriteString(out, level);
        Core::WriteString(out, file);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
    };
    // Only the empty background name loads. A level name of "..", a background climbing with
    // "..\\", or an absolute level path each make the load return no object.
    struct Case { const char* level; const char* file; bool loads; } cases[] = {
        {"Level01", "", true},
        {"..", "passwd", false},
        {"Level01", "..\\..\\..\\secret.png", false},
        {"/etc", "passwd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.file);
        Core::RefPtr<Viewport> loaded(dynamic_cast<Viewport*>(KindsTest::Load(record(c.level, c.file)).Get()));
        EXPECT_EQ(c.loads, loaded.Get() != nullptr);
        if (loaded) {
            EXPECT_EQ(Core::String("main"), loaded->GetName());
            EXPECT_EQ(0, loaded->GetHeight());
            EXPECT_EQ(0.2f, loaded->GetClearColor().g);
            // In the one case that loads, the background was empty and is kept empty.
            EXPECT_TRUE(loaded->GetBackground().empty());
        }
    }
}

TEST(CircleAndLine, NodesFollowTheObject)
{
    Core::RefPtr<Circle> circle(new Circle(10.0f));
    // Every 5 degrees round the circle: 72 segments of two points each (at least).
    EXPECT_GE(circle->GetSceneCircle()->GetPoints().size() / 2, 72u);
    for (const Math::Vector3D& p : circle->GetSceneCircle()->GetPoints())
        EXPECT_NEAR(10.0f, std::sqrt(p.x * p.x + p.y * p.y), 1e-4f);
    // Setting the radius rebuilds the scene circle, so every point then sits 20 from the centre.
    circle->SetRadius(20.0f);
    for (const Math::Vector3D& p : circle->GetSceneCircle()->GetPoints())
        EXPECT_NEAR(20.0f, std::sqrt(p.x * p.x + p.y * p.y), 1e-4f);

    Core::RefPtr<Line> line(new Line(Math::Vector2D(1, 2), Math::Vector2D(3, 4)));
    line->SetModulationColor(1, 0, 0, 1);
    line->SetOpacity(0.5f);
    // The colour and opacity reach the scene lines through this Update and are checked just after
    // it.
    line->Update(0.016f);
    EXPECT_EQ(Renderer::Color(1, 0, 0, 1), line->GetSceneLines()->color);
    EXPECT_EQ(0.5f, line->GetSceneLines()->opacity);
    // Moving point B leaves point A where it was.
    line->SetPointB(Math::Vector2D(7, 8));
    EXPECT_EQ(Math::Vector2D(1, 2), line->GetPointA());
    EXPECT_EQ(Math::Vector2D(7, 8), line->GetPointB());
}

TEST(CircleAndLine, SavedShapesComeBackWithTheirGeometryAndVisibility)
{
    Core::RefPtr<Circle> circle(new Circle(10.0f));
    circle->SetVisible(false);
    // Visibility is saved with the shape. Loading also rebuilds the scene circle's points from the
    // saved radius, so the circle is present and not empty.
    Core::RefPtr<Circle> loadedCircle(dynamic_cast<Circle*>(KindsTest::Load(KindsTest::Save(circle.Get())).Get()));
    ASSERT_TRUE(loadedCircle);
    EXPECT_EQ(10.0f, loadedCircle->GetRadius());
    EXPECT_FALSE(loadedCircle->GetVisible());
    ASSERT_TRUE(loadedCircle->GetSceneCircle());
    EXPECT_FALSE(loadedCircle->GetSceneCircle()->GetPoints().empty());

    Core::RefPtr<Line> line(new Line(Math::Vector2D(1, 2), Math::Vector2D(3, 4)));
    Core::RefPtr<Line> loadedLine(dynamic_cast<Line*>(KindsTest::Load(KindsTest::Save(line.Get())).Get()));
    ASSERT_TRUE(loadedLine);
    EXPECT_EQ(Math::Vector2D(1, 2), loadedLine->GetPointA());
    EXPECT_EQ(Math::Vector2D(3, 4), loadedLine->GetPointB());
    // The line never had its colour set, so the loaded one carries white at full alpha.
    EXPECT_EQ(Renderer::Color(1, 1, 1, 1), loadedLine->GetSceneLines()->color);
}

// Save, load, save: the two saves are the same bytes, for every kind that needs neither a
// window nor a sound device (the others: KindsGLTest.cpp and JukeBoxTest.cpp).
TEST(SavedForms, SaveLoadSaveGivesTheSameBytes)
{
    // Several cases below make cameras, so the listener is cleared first.
    ListenerReset reset;
    struct Case { const char* name; std::function<Core::Object*()> make; };
    const Case cases[] = {
        {"camera", [] {
             Camera* c = new Camera(75.0f);
             c->SetPosition(Math::Vector2D(12, -3));
             c->SetName("eye");
             c->SetZOrder(400.0f);
             return c;
         }},
        {"viewport with a camera", [] {
             Viewport* v = new Viewport(16, 32, 480, 360);
             v->SetName("left");
             v->SetClearColor(Renderer::Color(0.25f, 0.5f, 0.75f, 1.0f));
             Camera* c = new Camera(45.0f);
             c->SetRotationAngle(30.0f);
             v->SetCamera(c);
             // The viewport does not hold its camera, so a static reference keeps the camera alive
             // for the save after the lambda returns. Assigning again on a later call lets go of
             // the earlier camera.
             static Core::RefPtr<Camera> keep;
             keep = c;
             return v;
         }},
        {"circle", [] {
             Circle* c = new Circle(33.0f);
             c->SetModulationColor(0.5f, 1, 0, 1);
             c->SetLifeTime(4.0f);
             return c;
         }},
        {"line", [] {
             Line* l = new Line(Math::Vector2D(-1, -2), Math::Vector2D(5, 6));
             l->SetScale(2.0f, 3.0f);
             l->SetCenter(Math::Vector2D(1, 1));
             return l;
         }},
        {"line with a mounted circle", [] {
             Line* l = new Line(Math::Vector2D(0, 0), Math::Vector2D(1, 0));
             Circle* c = new Circle(2.0f);
             // The line's mount does not hold the circle either, so a static reference keeps it
             // alive in the same way.
             static Core::RefPtr<Circle> keep;
             keep = c;
             l->Mount(c);
             return l;
         }},
        {"emitter", [] { return new ParticleEmitter(); }},
        {"point emitter", [] { return new PointEmitter(Math::Vector2D(1, 2), 10.0f, 20.0f); }},
        {"line emitter", [] { return new LineEmitter(Math::Vector2D(1, 2), Math::Vector2D(3, 4)); }},
        {"circle emitter", [] { return new CircleEmitter(Math::Vector2D(1, 2), 3.0f); }},
        {"disk emitter", [] { return new DiskEmitter(Math::Vector2D(-1, 2), 30.0f); }},
        {"rectangle emitter", [] { return new RectangleEmitter(1, 2, 30, 40); }},
        {"filled rectangle emitter", [] { return new FilledRectangleEmitter(5, 6, 7, 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::RefPtr<Core::Object> original(c.make());
        const std::vector<uint8_t> first = KindsTest::Save(original.Get());
        // The stream is kept alive next to the loaded object, and the objects it made for a camera
        // or mounts are held below before saving again.
        const std::unique_ptr<KindsTest::LoadedStream> stream = KindsTest::LoadKeepingStream(first);
        Core::RefPtr<Core::Object> loaded(stream->object);
        ASSERT_TRUE(loaded);
        // Viewports and mounts point at objects without holding them (a level's layers
        // hold them in a game): the test holds what the stream made.
        std::vector<Core::RefPtr<Core::Object>> held;
        if (Viewport* v = dynamic_cast<Viewport*>(loaded.Get()))
            held.emplace_back(v->GetCamera());
        if (GameObject* g = dynamic_cast<GameObject*>(loaded.Get()))
            for (uint32_t i = 0; i < g->GetMountsCount(); ++i)
                held.emplace_back(g->GetMount(i));
        EXPECT_STREQ(original->GetClassName(), loaded->GetClassName());
        // The save from the loaded object must match the first save byte for byte, so a field that
        // is written but not read back, or read in another order, shows up here.
        EXPECT_EQ(first, KindsTest::Save(loaded.Get()));
    }
}

TEST(SavedForms, EveryKindIsRegisteredButTheAnimationAndTileBank)
{
    const char* registered[] = {"Orvane::Camera", "Orvane::Viewport", "Orvane::Sprite", "Orvane::TileMap",
                                "Orvane::Text", "Orvane::Sound", "Orvane::ParticleSystem",
                                "Orvane::ParticleSystemBase", "Orvane::ParticleEmitter", "Orvane::PointEmitter",
                                "Orvane::LineEmitter", "Orvane::CircleEmitter", "Orvane::DiskEmitter",
                                "Orvane::RectangleEmitter", "Orvane::FilledRectangleEmitter", "Orvane::Circle",
                                "Orvane::Line", "Orvane::Playlist", "Orvane::JukeBox"};
    for (const char* name : registered) {
        SCOPED_TRACE(name);
        // Each name must make an object through the registry whose class name matches the one
        // asked for.
        Core::RefPtr<Core::Object> object(Core::ClassRegistry::GetInstance().CreateObject(name));
        ASSERT_TRUE(object);
        EXPECT_STREQ(name, object->GetClassName());
    }
    // SpriteAnimation and TileBank are not in the registry, so asking for them gives null.
    EXPECT_EQ(nullptr, Core::ClassRegistry::GetInstance().CreateObject("Orvane::SpriteAnimation"));
    EXPECT_EQ(nullptr, Core::ClassRegistry::GetInstance().CreateObject("Orvane::TileBank"));
}

TEST(SavedForms, AZeroLengthNameClearsThePreviousOne)
{
    Core::RefPtr<Line> named(new Line(Math::Vector2D(0, 0), Math::Vector2D(1, 1)));
    named->SetName("old");
    Core::RefPtr<Line> unnamed(new Line(Math::Vector2D(0, 0), Math::Vector2D(1, 1)));
    Core::MemoryFile out;
    // The record of an unnamed line is loaded into a named one.
    unnamed->SaveToFile(out);
    Core::MemoryFile in(out.GetData(), static_cast<size_t>(out.GetSize()));
    named->LoadFromFile(in);
    ASSERT_FALSE(in.Failed());
    // The empty name in the record overwrites "old" rather than being skipped.
    EXPECT_TRUE(named->GetName().empty());
}

TEST(SavedForms, CountsBeyondTheBytesLeftFailTheLoad)
{
    Core::RefPtr<Line> line(new Line(Math::Vector2D(0, 0), Math::Vector2D(1, 1)));
    Core::MemoryFile out;
    line->SaveToFile(out);
    std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
    // The mounted-object count follows position, centre and angle (20 bytes).
    bytes[20] = 0xFF;
    bytes[21] = 0xFF;
    bytes[22] = 0xFF;
    bytes[23] = 0x7F;
    Core::MemoryFile in(bytes.data(), bytes.size());
    Core::RefPtr<Line> target(new Line());
    target->LoadFromFile(in);
    EXPECT_TRUE(in.Failed());
    // The load fails before any mount is made, so the count stays 0.
    EXPECT_EQ(0u, target->GetMountsCount());
}

TEST(SavedForms, AGameObjectRecordIsLaidOutFieldByField)
{
    Core::RefPtr<Line> line(new Line(Math::Vector2D(0, 0), Math::Vector2D(1, 1)));
    Core::RefPtr<Circle> mounted(new Circle(1.0f));
    line->Mount(mounted.Get());
    line->SetName("ab");
    Core::MemoryFile out;
    // The qualified call writes only the GameObject part, without the Line's own fields, which
    // keeps the offsets below fixed.
    line->GameObject::SaveToFile(out);
    const std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
    // Position and centre (16 bytes of zeros), the angle 0, the mounted count 1.
    ASSERT_GT(bytes.size(), 30u);
    // The first 20 bytes are position x and y, centre x and y, and the angle, all four-byte values
    // and all 0 for this line.
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(0, bytes[i]) << i;
    // The mount count 1 is stored as a little-endian int32.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0}), std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 24));
    // Then the mounted circle as an object reference: presence byte and class name.
    EXPECT_EQ(1, bytes[24]);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(std::string::npos, text.find("Orvane::Circle"));
    // The tail: identifier, collision id, rigid-body id, the four flags (transform enabled
    // set), script enabled, an empty script name, script cloned, script loaded.
    const std::vector<uint8_t> tail(bytes.end() - 23, bytes.end());
    const uint32_t id = line->GetID();
    // The identifier is stored little-endian, lowest byte first.
    const std::vector<uint8_t> expected = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                                           static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24),
                                           0, 0, 0, 0, 0, 0, 0, 0,   // collision and rigid-body ids
                                           0, 0, 1, 0,               // removed, destroyed, transform, cleaned
                                           0, 0, 0, 0, 0, 0, 0};     // script: enabled, name, cloned, loaded
    EXPECT_EQ(expected, std::vector<uint8_t>(tail.begin(), tail.end()));
    // A mounted object written before is written again as a back-reference only.
    Core::MemoryFile alone;
    alone.WriteObject(mounted.Get());
    Core::MemoryFile both;
    both.WriteObject(line.Get());
    // Only the bytes added by the second write are compared. The circle was already written as the
    // line's mount, so this write is a back-reference of less than half the size of a full record
    // of the circle.
    const int32_t afterLine = both.GetSize();
    both.WriteObject(mounted.Get());
    EXPECT_LT(both.GetSize() - afterLine, alone.GetSize() / 2);
}

// Counts in records are checked against the bytes left before anything is made: a record
// whose count claims more than the stream holds fails the load.
TEST(SavedForms, HugeCountsInKindRecordsFailTheLoad)
{
    // Measures the GameObject part alone, so that each case's offset can be counted from where the
    // kind's own fields begin.
    auto gameObjectPartSize = [](GameObject& object) {
        Core::MemoryFile out;
        object.GameObject::SaveToFile(out);
        return static_cast<size_t>(out.GetSize());
    };
    struct Case {
        const char* name;
        std::function<Core::RefPtr<GameObject>()> make;
        // Where the count sits, counted from the end of the game-object part.
        size_t offset;
    };
    const Case cases[] = {
        {"sprite animations", [] {
             // With offset 0, the animation count is the first field after the GameObject part.
             Core::RefPtr<SpriteAnimation> a(new SpriteAnimation(KindsTest::Texture(64, 64), 1, 1, {0.1f}));
             return Core::RefPtr<GameObject>(new Sprite({a}));
         }, 0},
        {"particle records", [] {
             return Core::RefPtr<GameObject>(new ParticleSystemBase(KindsTest::Texture(8, 8, "/x/p.png"), 4, 2.0f));
         }, 4 + 5}, // after the image name "p.png"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::RefPtr<GameObject> object = c.make();
        Core::MemoryFile out;
        object->SaveToFile(out);
        std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
        const size_t at = gameObjectPartSize(*object) + c.offset;
        // The four bytes to change must lie inside the record.
        ASSERT_LT(at + 4, bytes.size());
        // These four bytes write 0x0FFFFFFF, which is 268435455, as a little-endian int32.
        bytes[at] = 0xFF;
        bytes[at + 1] = 0xFF;
        bytes[at + 2] = 0xFF;
        bytes[at + 3] = 0x0F;
        Core::MemoryFile in(bytes.data(), bytes.size());
        // A fresh object of the same class from the registry receives the damaged record, so
        // nothing left from the original's state can hide the failure.
        Core::RefPtr<Core::Object> target(Core::ClassRegistry::GetInstance().CreateObject(object->GetClassName()));
        target->LoadFromFile(in);
        EXPECT_TRUE(in.Failed());
    }
}
