/*
 * Support code for save/load tests: it builds a fixed, seeded game world, turns saves into byte
 * vectors and splits those bytes into sections. PopulatedFactory fills level 0 with a camera and
 * viewport, a tile map, colliding bees and boxes that have physics bodies, a mounted rider, text,
 * particles, shapes, a sound and a HUD form; any other index gives a bare level. World owns a
 * SavesGame that runs on a fixed-step clock with drawing off, so frames replay the same way each
 * run. SectionStarts measures each saved part again against the live game, so it must run while
 * the game is still in the state the bytes were saved from.
 */
#include "SavesTestSupport.h"

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "core/Core_Random.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Circle.h"
#include "framework/Orvane_CircleEmitter.h"
#include "framework/Orvane_GameClock.h"
#include "framework/Orvane_GameContext.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Line.h"
#include "framework/Orvane_ParticleSystem.h"
#include "framework/Orvane_Sound.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "framework/Orvane_Text.h"
#include "framework/Orvane_TileBank.h"
#include "framework/Orvane_TileMap.h"
#include "framework/Orvane_Viewport.h"
#include "gui/GUI_Button.h"
#include "gui/GUI_Form.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "physics2d/Physics_MassProperties.h"
#include "physics2d/Physics_PhysicsEngine.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace SavesTest {

namespace {

using namespace Orvane;

// Joins the game directory, "/Resources/" and the relative path into an engine string.
Core::String Resource(const std::string& relative)
{
    return GetDirectory() + "/Resources/" + relative.c_str();
}

// Builds a collision actor with one animation of one frame, holding a single circle of the given
// radius centred on the origin.
Collision2D::CollisionActor* CircleActor(float radius)
{
    auto* actor = new Collision2D::CollisionActor();
    auto* animation = new Collision2D::CollisionAnimation();
    auto* frame = new Collision2D::CollisionFrame();
    frame->SetBoundingRectangle(Collision2D::OrvRect(radius, -radius, radius, -radius), false);
    frame->AddCircle(Math::Vector2D(0.0f, 0.0f), radius, 1, false);
    animation->AddCollisionFrame(frame);
    actor->AddCollisionAnimation(animation);
    return actor;
}

// Creates a playing sprite at (x, y) on the layer, with one "walk" animation of eight 0.1-second
// frames from a 3 by 3 sheet, a collision proxy and an Euler-integrated body of mass 1. The proxy
// uses collision asset 0, so that asset must be registered before the first call.
Sprite* Bee(Layer* layer, const std::string& name, float x, float y)
{
    Core::RefPtr<SpriteAnimation> walk(
        new SpriteAnimation(Resource("Animations/GUARD_WALK.png"), 3, 3, std::vector<float>(8, 0.1f)));
    walk->SetName("walk");
    Sprite* bee = new Sprite({walk});
    bee->SetName(name.c_str());
    bee->SetPosition(Math::Vector2D(x, y));
    bee->Play(true);
    bee->SetCollisionActorIndex(0);
    auto* proxy = new Collision2D::DynamicObject();
    // Asset 0 is the circle actor that CreateLevel registers just before it makes any bee.
    proxy->SetCollisionActor(GetGame()->GetCollisionAsset(0), 0, 0);
    proxy->SetCollisionType(1);
    proxy->SetCanCollid(0, true);
    bee->AttachCollisionObject(proxy, layer->GetCollisionId());
    bee->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 100.0f, Math::Vector2D(0.0f, 0.0f)),
                               Physics2D::IntegratorEuler);
    layer->AddGameObject(bee);
    return bee;
}

} // namespace

// Index 0 gives the populated level. Any other index stops after the single ground layer and
// returns the "Bare" level.
Orvane::Level* PopulatedFactory::CreateLevel(uint32_t index)
{
    Level* level = new Level();
    level->SetName(index == 0 ? "Populated" : "Bare");
    Layer* ground = new Layer(0.0f);
    ground->SetName("layer1");
    level->AddLayer(ground);
    if (index != 0)
        return level;
    Layer* air = new Layer(5.0f);
    air->SetName("layer2");
    level->AddLayer(air);
    // Registered before the bees are made, because Bee binds each proxy to this asset.
    GetGame()->AddCollisionAssets(CircleActor(12.0f));

    Camera* camera = new Camera(45.0f);
    camera->SetName("camera01");
    camera->SetPosition(Math::Vector2D(160, 120));
    camera->SetZOrder(300.0f);
    ground->AddGameObject(camera);
    camera->MakeActiveListener();
    Viewport* view = new Viewport(0, 0, 320, 240);
    view->SetName("main");
    view->SetCamera(camera);
    level->AddViewport(view);

    Core::RefPtr<TileBank> bank(new TileBank(Resource("TileMaps/Level01/map1696/tileBank_map.png")));
    TileMap* map = new TileMap(8, 8, bank, Resource("TileMaps/Level01/map1696/rendering_map.txt"));
    map->SetName("map");
    ground->AddGameObject(map);

    // Bees in overlapping pairs, moving towards each other.
    for (int i = 0; i < bees; ++i) {
        // Together, paired bees start 18 units apart, which is less than the 24-unit sum of two
        // 12-unit radii, so each pair overlaps. For example, i=2 gives x=90 and i=3 gives x=108.
        // With apart set, bees are 300 units apart and do not animate.
        const float x = apart ? 40.0f + 300.0f * static_cast<float>(i)
                              : 40.0f + 50.0f * static_cast<float>(i / 2) + (i % 2 == 0 ? 0.0f : 18.0f);
        // y cycles through 60, 67 and 74, following i % 3.
        Sprite* bee = Bee(ground, "bee" + std::to_string(i), x, 60.0f + 7.0f * static_cast<float>(i % 3));
        if (apart)
            bee->Play(false);
        Physics2D::PhysicsEngine* physics = GetGame()->GetPhysicsEngine();
        // Even bees move right and odd bees move left at 20, with a vertical speed of 0, 3, 6 or 9
        // following i % 4.
        physics->SetRigidBodyVelocity(static_cast<int>(bee->GetPhysicsId()),
                                      Math::Vector2D(i % 2 == 0 ? 20.0f : -20.0f, 3.0f * static_cast<float>(i % 4)));
    }
    // Two slow boxes tested by their rectangles, overlapping: their results name each
    // other through the rectangle list.
    for (int i = 0; i < 2; ++i) {
        // The boxes sit at x=40 and x=50 and y=220, so their circles overlap from the start.
        Sprite* box = Bee(ground, "box" + std::to_string(i), 40.0f + 10.0f * static_cast<float>(i), 220.0f);
        box->Play(false);
        // Type 0 replaces the type 1 that Bee set, so these proxies take the rectangle test.
        box->GetDynamicObject()->SetCollisionType(0);
        // Idle proxies are not tested: the boxes creep.
        GetGame()->GetPhysicsEngine()->SetRigidBodyVelocity(static_cast<int>(box->GetPhysicsId()),
                                                            Math::Vector2D(0.0f, i == 0 ? 0.5f : -0.5f));
    }
    // A rider mounted on the first bee.
    Sprite* rider = new Sprite();
    rider->SetName("rider");
    rider->SetPosition(Math::Vector2D(40.0f, 80.0f));
    air->AddGameObject(rider);
    std::vector<GameObject*> first;
    // When bees is 0 no "bee0" exists, and the rider stays unmounted.
    ground->GetGameObjectsByName("bee0", first);
    if (!first.empty())
        first[0]->Mount(rider);

    Text* text = new Text("SAVED", Resource("Fonts/DefaultFont/DefaultFont"));
    text->SetName("title");
    text->SetPosition(Math::Vector2D(10, 200));
    air->AddGameObject(text);

    ParticleSystem* sparks =
        new ParticleSystem(Resource("ParticleSystems/flare10.png"), 60, 8.0f, Math::Vector2D(0, -30));
    sparks->SetName("sparks");
    sparks->SetEmitter(Core::RefPtr<ParticleEmitter>(new CircleEmitter(Math::Vector2D(0, 0), 30.0f)));
    sparks->SetParticleSpeed(10.0f, 40.0f);
    sparks->SetParticleLifeTime(0.5f, 1.2f);
    sparks->SetEmissionRate(40.0f, 80.0f);
    sparks->SetPosition(Math::Vector2D(200, 150));
    air->AddGameObject(sparks);

    Circle* ring = new Circle(30.0f);
    ring->SetName("ring");
    ring->SetPosition(Math::Vector2D(250, 60));
    air->AddGameObject(ring);
    Line* line = new Line(Math::Vector2D(-40, -10), Math::Vector2D(40, 10));
    line->SetName("line");
    line->SetPosition(Math::Vector2D(250, 60));
    air->AddGameObject(line);

    Sound* hum = new Sound(Resource("Sounds/Bee/NormalMode/Swarm(mid).ogg"), 0, 10.0f, true, 0.0f, false);
    hum->SetName("hum");
    air->AddGameObject(hum);

    // The form and button are held by RefPtr while the HUD is given their raw pointers.
    Core::RefPtr<GUI::Form> form(new GUI::Form());
    form->SetPosition(20, 20);
    Core::RefPtr<GUI::Button> button(new GUI::Button());
    button->SetSize(80, 30);
    button->SetPosition(10, 10);
    form->AddControl(button.Get());
    GetGame()->GetHUD()->AddForm(form.Get());
    return level;
}

// Each frame steers bee0 from input, then calls the test hook if one is set.
void SavesGame::Update(float dt)
{
    std::vector<Orvane::GameObject*> bees;
    Orvane::FindGameObjectsByName("bee0", bees);
    Physics2D::PhysicsEngine* physics = GetPhysicsEngine();
    // A physics id of 0 is treated as having no body, so no steering happens.
    if (!bees.empty() && bees[0]->GetPhysicsId() != 0) {
        const int id = static_cast<int>(bees[0]->GetPhysicsId());
        Math::Vector2D v;
        physics->GetRigidBodyVelocity(id, v);
        Input::Mouse* mouse = GetMouse().Get();
        if (mouse != nullptr && mouse->IsPressed(Input::Mouse::kLeft)) {
            const Math::Vector2D to = mouse->GetPosition() - bees[0]->GetPosition();
            // The pull grows with distance: a cursor 100 units to the right adds 5 to v.x.
            v += to * 0.05f;
        }
        Input::Keyboard* keyboard = GetKeyboard().Get();
        if (keyboard != nullptr) {
            // Engine key codes of the left (virtual key 37) and right (39) arrows.
            if (keyboard->IsPressed(32))
                v.x -= 5.0f;
            if (keyboard->IsPressed(34))
                v.x += 5.0f;
        }
        // The velocity is written back only when bee0 has a body, even if no input changed it.
        physics->SetRigidBodyVelocity(id, v);
    }
    if (onUpdate)
        onUpdate(*this);
}

// Seeding Core::Random with 7 and using a fixed 1000/60 step keeps saves from separate runs
// comparable.
World::World() : factory(new PopulatedFactory())
{
    Core::Random::Seed(7);
    Engine::ApplicationSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.verticalSync = false;
    game = new SavesGame(factory.Get(), settings, 0);
    game->SetClock(std::unique_ptr<Orvane::GameClock>(new Orvane::FixedStepClock(1000.0 / 60.0)));
    game->SetDrawing(false);
}

World::~World()
{
    // Shutdown runs before the game pointer is released.
    game->Shutdown();
    game.Release();
}

void World::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        game->Frame();
}

// Saves the whole game into memory and copies the bytes out.
Bytes SaveBytes(Orvane::Game& game)
{
    Core::MemoryFile file;
    game.SaveToFile(file);
    return Bytes(file.GetData(), file.GetData() + file.GetSize());
}

// Returns whatever LoadSavedGame reports.
bool LoadBytes(Orvane::Game& game, const Bytes& bytes)
{
    Core::MemoryFile file(bytes.data(), bytes.size());
    return game.LoadSavedGame(file);
}

namespace {

// Finds how many bytes a writer emits by running it into a scratch memory file.
template <class Write> std::size_t SizeOf(Write write)
{
    Core::MemoryFile file;
    write(file);
    return static_cast<std::size_t>(file.GetSize());
}

} // namespace

// Returns 14 offsets. s[0..6] are the file start, the collision engine, the level, the time (8
// bytes), five 4-byte values, three bytes and the HUD, all counted forward from the start.
// s[7..13] are the title, listener, counter, flags, physics, random and end, all counted backward
// from the end. The HUD section is whatever lies between the two.
std::vector<std::size_t> SectionStarts(Orvane::Game& game, const Bytes& bytes)
{
    std::vector<std::size_t> s;
    std::vector<Collision2D::CollisionActor*> actors;
    game.GetCollisionAssets(actors);
    std::size_t at = 0;
    s.push_back(at);
    // The 4 bytes at the start come before the collision actors.
    at += 4;
    for (Collision2D::CollisionActor* actor : actors)
        at += SizeOf([&](Core::File& f) { actor->Save(f); });
    s.push_back(at);
    at += SizeOf([&](Core::File& f) { game.GetCollisionEngine()->Save(f); });
    s.push_back(at);
    at += SizeOf([&](Core::File& f) { f.WriteObject(game.GetCurrentLevel()); });
    s.push_back(at);      // time
    s.push_back(at + 8);  // five values
    s.push_back(at + 28); // three bytes
    s.push_back(at + 31); // HUD
    std::size_t end = bytes.size();
    const std::size_t random = end - 4;
    const std::size_t physics = random - SizeOf([&](Core::File& f) { f.WriteObject(game.GetPhysicsEngine()); });
    const std::size_t flags = physics - 8;
    const std::size_t counter = flags - 4;
    const std::size_t listener =
        counter - (Orvane::Camera::GetActiveListener() ? 1 + 4 + std::string("Orvane::Camera").size() + 4 : 1);
    // The title is a 4-byte length plus its characters, so a five-character title takes 9 bytes.
    const std::size_t title = listener - (4 + game.GetTitle().size());
    for (std::size_t v : {title, listener, counter, flags, physics, random, end})
        s.push_back(v);
    return s;
}

// Joins the collision engine, level, counter, physics and random sections (each s[i] up to
// s[i+1]), leaving out the header, time, HUD, title, listener and flags.
Bytes PlaySections(Orvane::Game& game, const Bytes& bytes)
{
    const std::vector<std::size_t> s = SectionStarts(game, bytes);
    Bytes out;
    for (std::size_t i : {1, 2, 9, 11, 12})
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(s[i]),
                   bytes.begin() + static_cast<std::ptrdiff_t>(s[i + 1]));
    return out;
}

void WriteSeed(const std::string& name, const Bytes& bytes)
{
    // Does nothing unless VELMORA_WRITE_SEEDS names a folder. A file that fails to open is skipped
    // without any error.
    const char* folder = std::getenv("VELMORA_WRITE_SEEDS");
    if (folder == nullptr || *folder == 0)
        return;
    if (std::FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

std::string UniqueName(const std::string& stem)
{
    // The process id keeps names from separate test processes apart.
    return stem + "_" + std::to_string(static_cast<long>(getpid()));
}

std::string SavesFolder()
{
    return std::string(Orvane::GetDirectory().c_str()) + "/Saves";
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the file in binary. If the file cannot be opened, the result is an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RunLevelScript(World& world, const std::string& script)
{
    // The scope ties the world's game to this call while the script is set and run.
    Orvane::GameScope scope(world.game.Get());
    Orvane::Level* level = world->GetCurrentLevel();
    level->SetScript(script.c_str());
    level->RunScript();
}

// Writes three Lua scripts under Resources/Scripts and returns their file names in the same order.
// The first adds layer 0 as a managed object. The second clones the rider, manages the clone and
// mounts the rider on it. The third, on update, switches the level script to a file that was never
// written.
std::vector<std::string> WriteUnsaveableScripts()
{
    const std::string missing = UniqueName("not_there") + ".lua";
    const std::string texts[] = {
        "function Constructor() self:AddManagedObject(self:GetLayer(0), 'ground') end\n",
        "function Constructor()\n"
        "  local rider = self:GetGameObjectsByName('rider')[1]\n"
        "  store = rider:Clone() store:SetName('mountedstore')\n"
        "  self:AddManagedObject(store, 'store')\n"
        "  rider:Mount(store)\n"
        "end\n",
        "function Update(dt) self:SetScript('" + missing + "') end\n",
    };
    std::vector<std::string> names;
    for (const std::string& text : texts) {
        // names.size() before the push numbers the files 0, 1 and 2.
        names.push_back(UniqueName("unsaveable_" + std::to_string(names.size())) + ".lua");
        std::ofstream(std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + names.back()) << text;
    }
    return names;
}

} // namespace SavesTest
