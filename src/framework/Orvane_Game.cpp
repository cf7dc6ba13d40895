/*
 * Runs the framework's application: the constructor starts decoding the first level's pictures
 * before the base class makes the window, then builds the engines and opens the sound device in
 * the background. Frame builds the first level on its first call and turns the clock's measured
 * milliseconds into the dt that RunFrame passes, in a fixed order, to input, hooks, level passes,
 * physics, collision, network and drawing. Navigation calls only set m_pendingLevelIndex and
 * m_levelChangePending, which ChangeLevel acts on at the next frame after TearDownLevel has let go
 * of the old level. OnContactList turns each body's collision results into physics contacts,
 * asking OnCollisionContact for every point. Static network and contact callbacks reach the game
 * through GetGame or their user data.
 */
#include "framework/Orvane_Game.h"
#include "script/Lua_ScriptEngine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_MainCollisionObject.h"
#include "collision2d/Collision_Results.h"
#include "core/Core_Random.h"
#include "engine/scene/Engine_RenderQueue.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_LevelFactory.h"
#include "framework/Orvane_PicturesAhead.h"
#include "framework/net/Orvane_NetMessage.h"
#include "framework/net/Orvane_NetWire.h"
#include "gui/GUI_HUD.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_FileSystem.h"
#include "physics2d/Physics_PhysicsEngine.h"
#include "sound/Sound_Engine.h"

namespace Orvane {

// Wraps the platform layer's directory in a Core::String; each call asks the platform layer again.
Core::String GetDirectory()
{
    return Core::String(PAL::GetExecutableDirectory());
}

// ---------------------------------------------------------------------------------------
// Construction and shutdown

namespace {
// The first screen's pictures start decoding before the window and its context are made
// (the base class makes them): that is most of a launch, on one core.
const Engine::ApplicationSettings& DecodeFirstPictures(LevelFactory* factory, uint32_t startLevelIndex,
                                                       const Engine::ApplicationSettings& settings)
{
    // With no factory nothing is decoded; a start index out of range decodes level 0's pictures,
    // as the constructor later falls back to 0 (3 levels, index 5: level 0).
    if (factory != nullptr)
        DecodePicturesBeforeDevice(
            factory->GetPictureFiles(startLevelIndex < factory->GetLevelsCount() ? startLevelIndex : 0));
    // The settings pass through unchanged, so this call can sit in the base-class initializer and
    // run before the base constructor.
    return settings;
}
} // namespace

Game::Game(LevelFactory* factory, const Engine::ApplicationSettings& settings, uint32_t startLevelIndex)
    : Engine::RenderingApplication(DecodeFirstPictures(factory, startLevelIndex, settings)),
      m_context(GameScope::NewContext()), m_clock(new RealClock())
{
    m_hud.reset(new OwnedHUD());
    // From here GetGame can find this game, which the engines built below may rely on.
    GameScope::Made(this);
    m_factory = factory;
    m_lastTime = m_clock->Now();
    // Zero elapsed time makes the first Frame call skip RunFrame: that call only builds the first
    // level and starts the measure.
    m_elapsedTime = 0.0;
    m_sceneGraph =
        Core::RefPtr<Engine::SceneGraph>(new ("Orvane_Game", __LINE__) Engine::SceneGraph(GetRenderer().Get()));
    m_startLevelIndex = startLevelIndex;
    // Example: a factory of 3 levels and start index 3 gives 0, as does a null factory.
    if (!m_factory || m_startLevelIndex >= m_factory->GetLevelsCount())
        m_startLevelIndex = 0;
    m_currentLevelIndex = m_startLevelIndex;
    m_collisionEngine = new Collision2D::CollisionEngine();
    m_physicsEngine = Core::RefPtr<Physics2D::PhysicsEngine>(new ("Orvane_Game", __LINE__) Physics2D::PhysicsEngine());
    // The callback is static; the user data set next is how OnContactList finds this game.
    m_physicsEngine->SetContactListUpdate(&Game::OnContactList);
    m_physicsEngine->SetContactListUpdateData(this);
    // The first screen's pictures are decoded side by side on the renderer's workers while
    // the rest of the start-up runs; its build then finds them made or being made.
    if (m_factory)
        PreparePicturesLargestFirst(m_factory->GetPictureFiles(m_startLevelIndex));
    m_soundEngine = new SoundEngine();
    // The device opens while the first screen is built and drawn; the engine waits for it
    // only where a sound is loaded or played.
    const auto opened = [](bool ok) {
        if (ok)
            return;
        // Every sound then stays silent and the game goes on; the sound libraries' own
        // diagnosis is kept off the terminal, so this is the player's one word on it. A
        // program that makes several games says it once.
        static std::atomic<bool> said(false);
        if (!said.exchange(true)) {
            std::fprintf(stderr, "%s: no sound device: the game runs without sound\n", PAL::GetExecutableName());
            std::fflush(stderr);
        }
    };
    // When the background open cannot be started, the blocking Init is tried and its result goes
    // through the same one-time report.
    if (!m_soundEngine->InitInBackground(-1, 30, opened))
        opened(m_soundEngine->Init(-1, 30));
    m_soundEngine->SetDistanceModel(2);
    m_network = new OrvNet();
    m_width = settings.width;
    m_height = settings.height;
    m_randomState = Core::Random::GetState();
}

Game::~Game()
{
    // Makes this the current game while it is torn down, so code reaching GetGame during teardown
    // finds it.
    GameScope scope(this);
    m_hud.reset();
    // A game released without Shutdown still gives back its level and engines.
    if (m_currentLevel)
        EndCurrentLevel(false);
    // After Shutdown every engine pointer is already null or released, so this second pass deletes
    // nothing twice.
    ClearCollisionActors();
    m_factory.Release();
    delete m_network;
    m_network = nullptr;
    delete m_soundEngine;
    m_soundEngine = nullptr;
    m_physicsEngine.Release();
    delete m_collisionEngine;
    m_collisionEngine = nullptr;
    m_managed.clear();
    m_managedNames.clear();
    m_sceneGraph.Release();
    // Gone reports whether no game remains; only then may the shared script state close.
    const bool last = GameScope::Gone(this);
    // The shared script state goes with the last game once every script has been given back.
    if (last && ScriptEngine::GetMainState() != nullptr)
        ScriptEngine::CloseMainState();
}

int Game::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "Game");
}

// The caller must have a current level. The local reference keeps the level alive through its
// hooks and cleanup until it is released at the end. The order is objects ended, level OnEnd, game
// OnEnd when asked, then cleanup.
void Game::EndCurrentLevel(bool withGameHook)
{
    Core::RefPtr<Level> level = m_currentLevel;
    level->EndObjects();
    level->OnEnd();
    if (withGameHook)
        OnEnd();
    level->Cleanup();
    m_currentLevel.Release();
}

// Unlike the destructor, this closes the network session first, calls the game's OnEnd hook, shuts
// the sound engine down before deleting it and clears the replay.
void Game::Shutdown()
{
    GameScope scope(this);
    m_hud.reset();
    if (m_network != nullptr)
        m_network->CloseSession();
    if (m_currentLevel)
        EndCurrentLevel(true);
    ClearCollisionActors();
    m_factory.Release();
    delete m_network;
    m_network = nullptr;
    if (m_soundEngine != nullptr)
        m_soundEngine->Shutdown();
    delete m_soundEngine;
    m_soundEngine = nullptr;
    m_physicsEngine.Release();
    delete m_collisionEngine;
    m_collisionEngine = nullptr;
    m_replay.Clear();
    m_managed.clear();
    m_managedNames.clear();
}

// ---------------------------------------------------------------------------------------
// The frame

void Game::Frame()
{
    GameScope scope(this);
    // OnStart runs even when the factory built no level; only a built level gets its own OnStart.
    if (!m_currentLevel && m_factory) {
        m_currentLevel = m_factory->CreateLevel(m_currentLevelIndex);
        OnStart();
        if (m_currentLevel)
            m_currentLevel->OnStart();
        // Restarts the measure so the level's build time is not counted in the next frame's dt.
        m_lastTime = m_clock->Now();
    }
    // Milliseconds to seconds: 16.0 ms gives dt 0.016. A zero dt, as after construction or
    // SetClock, runs nothing that frame.
    const float dt = static_cast<float>(m_elapsedTime / 1000.0);
    if (dt != 0.0f)
        RunFrame(dt);
    // The elapsed time is taken after the frame is done, so each call's dt is the previous call's
    // full duration.
    m_clock->FrameDone();
    const double now = m_clock->Now();
    m_elapsedTime = now - m_lastTime;
    m_lastTime = now;
}

void Game::RunFrame(float dt)
{
    ServeRequests();

    ChangeLevel();

    if (!m_playing && GetMouse())
        GetMouse()->Update();
    if (GetKeyboard())
        GetKeyboard()->Update();
    // PlaybackStep takes dt by reference, so a replay can change the dt every later step of this
    // frame uses.
    if (m_playing)
        PlaybackStep(dt);
    if (m_hud)
        m_hud->Update(dt);
    // Recording is skipped while a replay plays, so playback frames are not recorded again.
    if (m_recording && !m_playing)
        RecordingStep(dt);

    Update(dt);

    Level* level = m_currentLevel.Get();
    if (level != nullptr) {
        level->UpdatePass(dt);
        level->PreUpdatePass(dt);
        level->PrePhysicsUpdatePass(dt);
    }

    // The collision update below fills the objects' results that the physics post-collision step
    // turns into contacts through OnContactList; moving either call breaks that hand-off.
    m_physicsEngine->Update(dt);
    m_collisionEngine->Update(dt);
    PostCollisionUpdate(dt);
    m_physicsEngine->PostCollisionUpdate(dt);

    m_network->Update(dt);
    m_network->SyncUpdate(dt);
    RefreshOnlineSessions();

    // A level hook may have ended the level in between (nothing else replaces it mid-frame).
    level = m_currentLevel.Get();
    if (level != nullptr)
        level->TransformPass();
    m_sceneGraph->UpdateScene(dt);
    if (!m_drawing) {
        // The GUI queues its screen objects as it updates and drawing lets go of them; a
        // frame not drawn drops them, or the next drawn frame would show every one since.
        if (Engine::RenderQueue* queue = Engine::RenderQueue::GetInstance())
            queue->ClearScreenObjects();
        return;
    }
    // The clear color is read as four floats and passed in that order to Renderer::Color.
    if (level != nullptr && level->GetClearBackBuffer()) {
        const float* c = level->GetClearColor();
        m_sceneGraph->ClearScreen(Renderer::Color(c[0], c[1], c[2], c[3]));
    }
    if (level != nullptr)
        level->RenderPass(dt);
    if (m_hud)
        m_hud->Render();
}

void Game::RefreshOnlineSessions()
{
    // Rebuilt from nothing every frame, so a session that stops announcing drops out and an index
    // into the list is only good within one frame.
    m_onlineSessions.clear();
    // Only this game's sessions: those announcing the identifier NetworkStart was given.
    const Core::String& id = m_network->GetNetworkId();
    for (const OrvBroadcast& session : m_network->GetAnnouncedSessions()) {
        if (session.GetNetworkId() == id)
            m_onlineSessions.push_back(session);
    }
}

void Game::ChangeLevel()
{
    if (!m_levelChangePending)
        return;
    // The old level is torn down before the index changes, so its hooks still see their own index.
    TearDownLevel();
    m_currentLevelIndex = m_pendingLevelIndex;
    // Network templates are cleared only in a network game, before the new level is built.
    if (m_network->IsNetworkGame())
        m_network->ClearNetworkTemplates();
    if (m_factory)
        m_currentLevel = m_factory->CreateLevel(m_currentLevelIndex);
    // Only the level's OnStart runs here; the game's OnStart runs once, for the first level Frame
    // builds.
    if (m_currentLevel)
        m_currentLevel->OnStart();
    // A level request made while the new level starts is not carried out.
    m_levelChangePending = false;
    // A client tells the server its local player id once its new level is up; the server sends
    // nothing.
    if (m_network->IsNetworkGame() && !m_network->IsServer()) {
        std::vector<uint8_t> payload;
        NetWire::EncodePlayerId(static_cast<int32_t>(m_network->GetLocalPlayerId()), payload);
        m_network->Send(NetWire::LevelChanged, payload.data(), static_cast<uint32_t>(payload.size()), true);
    }
    // As in Frame, the new level's build time is kept out of the next dt.
    m_lastTime = m_clock->Now();
}

void Game::TearDownLevel()
{
    if (m_hud)
        m_hud->Clear();
    // Without a current level only the engines, input, actors, factory objects and counters are
    // reset.
    if (m_currentLevel) {
        // A level read from a damaged stream may claim to be cleaned up already, and so
        // would keep its layers' groups in the scene graph: they leave it here in any case.
        for (uint32_t i = 0; i < m_currentLevel->GetLayersCount(); ++i)
            m_sceneGraph->RemoveChild(m_currentLevel->GetLayer(i)->GetSceneGroupRef());
        EndCurrentLevel(false);
    }
    m_collisionEngine->Reset();
    m_physicsEngine->Reset();
    m_soundEngine->StopAll();
    if (GetKeyboard())
        GetKeyboard()->Reset();
    if (GetMouse())
        GetMouse()->Reset();
    ClearCollisionActors();
    if (m_factory)
        m_factory->ResetObjects();
    // Identifiers restart at 0, so the next level's objects are numbered as if the game had just
    // begun.
    GameObject::SetIdentifierCounter(0);
    // Any pending change is dropped too, so ClearForLoad also cancels a level request.
    m_levelChangePending = false;
}

void Game::SetClock(std::unique_ptr<GameClock> clock)
{
    // Zero elapsed time means the frame after the swap runs no RunFrame; the new clock's measure
    // starts there.
    m_clock = clock ? std::move(clock) : std::unique_ptr<GameClock>(new RealClock());
    m_lastTime = m_clock->Now();
    m_elapsedTime = 0.0;
}

// ---------------------------------------------------------------------------------------
// Contacts from collision results

bool Game::OnCollisionContact(GameObject* object, GameObject* other, float* coefficientA, float* coefficientB)
{
    *coefficientA = 0.3f;
    *coefficientB = 0.5f;
    // The default accepts every contact and leaves the one-way flag as it found it.
    return true;
}

void Game::SetOneWayCollision(bool on)
{
    // Static, so it acts on the context of whichever game is current, not on a particular
    // instance.
    CurrentContext().oneWayCollision = on;
}

bool Game::GetOneWayCollision()
{
    return CurrentContext().oneWayCollision;
}

namespace {

// An owner given in the result wins; otherwise only an id of the dynamic-object kind is looked up
// in the current game's collision engine, and any other kind gives no partner.
GameObject* PartnerObject(void* partnerOwner, Collision2D::CollisionId id)
{
    if (partnerOwner != nullptr)
        return GameObject::FromOwner(partnerOwner);
    Game* game = GetGame();
    Collision2D::CollisionEngine* collision = game ? game->GetCollisionEngine() : nullptr;
    const int32_t kind = Collision2D::DecodeCollisionId(id).kind;
    if (collision == nullptr || kind != Collision2D::KindDynamicObject)
        return nullptr;
    Collision2D::MainCollisionObject* proxy = collision->GetObject(id);
    return proxy ? GameObject::FromOwner(proxy->GetOwner()) : nullptr;
}

// Clamps a record's claimed count to the entries really present: count 7 with 4 entries gives 4;
// count -2 gives 0.
int32_t CountOf(int32_t count, std::size_t size)
{
    return std::max(0, std::min(count, static_cast<int32_t>(size)));
}

// One contact per intersected point of a record, each asked of the hook first.
void AddRecordContacts(Game& game, Physics2D::PhysicsEngine& physics, int bodyId, GameObject* object, GameObject* other,
                       const Collision2D::SHAPE_C& record, const Math::Vector2D& reference1,
                       const Math::Vector2D& reference2, uint8_t flag)
{
    // A record's count is clamped to 0..4 as well, however many points it claims.
    const int32_t points = std::max(0, std::min(record.numberOfIntersectedPoints, 4));
    for (int32_t j = 0; j < points; ++j) {
        float a = 0.3f;
        float b = 0.5f;
        // Cleared before each hook call, so a SetOneWayCollision from an earlier point does not
        // carry over to this one.
        bool& oneWay = game.GetContext().oneWayCollision;
        oneWay = false;
        if (!game.OnCollisionContact(object, other, &a, &b))
            continue;
        int secondId = 0;
        // A one-way contact, or one with no partner, keeps id 0 and is made against the static
        // body.
        if (other != nullptr && !oneWay) {
            const uint32_t id = other->GetPhysicsId();
            // An id above the largest int becomes 0 instead of a negative body id: 0x80000000
            // gives 0.
            secondId = id <= 0x7FFFFFFFu ? static_cast<int>(id) : 0;
        }
        // The contact carries the record's point and normal for index j, the record's penetration,
        // the hook's coefficients and the flag; the reference keeps it alive through AddContact.
        Core::RefPtr<Physics2D::Contact> contact(new ("Orvane_Game", __LINE__) Physics2D::Contact(
            record.contactPoint[j], record.normal[j], reference1, reference2, record.penetrationDistance, a, b, flag));
        physics.AddContact(bodyId, secondId, contact.Get());
    }
}

} // namespace

void Game::OnContactList(Physics2D::PhysicsEngine* engine, void* userData)
{
    // Returns quietly when either pointer is null.
    Game* game = static_cast<Game*>(userData);
    if (game == nullptr || engine == nullptr)
        return;
    const int slots = engine->GetRigidBodySlotCount();
    // Body ids run from 1 to the slot count inclusive; empty slots and bodies without a game
    // object are skipped.
    for (int bodyId = 1; bodyId <= slots; ++bodyId) {
        Physics2D::RigidBody* body = engine->GetRigidBody(bodyId);
        if (body == nullptr)
            continue;
        GameObject* object = GameObject::FromOwner(body->GetUserData());
        if (object == nullptr)
            continue;
        const Collision2D::CollisionResults* results = object->GetCollisionResults();
        if (results == nullptr)
            continue;

        // Object-to-object results come first; their contacts carry flag 1 and the partner object.
        const int32_t geometric = CountOf(results->geometryCount, results->geometryResults.size());
        for (int32_t g = 0; g < geometric; ++g) {
            const Collision2D::DGEO_C& result = results->geometryResults[static_cast<std::size_t>(g)];
            GameObject* other = PartnerObject(result.partnerOwner, result.id);
            // A partner that is gone has nothing to push against.
            if (other == nullptr)
                continue;
            const Math::Vector2D partnerPosition = result.contactPosition;
            Math::Vector2D reference = other->GetPosition();
            // The reference point defaults to the partner's position; if the partner's own results
            // point back at this object, that result's contact position is used instead, and the
            // last match wins.
            if (const Collision2D::CollisionResults* theirs = other->GetCollisionResults()) {
                const int32_t n = CountOf(theirs->geometryCount, theirs->geometryResults.size());
                for (int32_t k = 0; k < n; ++k) {
                    const Collision2D::DGEO_C& back = theirs->geometryResults[static_cast<std::size_t>(k)];
                    if (PartnerObject(back.partnerOwner, back.id) == object)
                        reference = back.contactPosition;
                }
            }
            // Circle records come before line-segment records; both use the same two reference
            // points.
            const int32_t circles = CountOf(result.currentCirclesNumber, result.circles.size());
            for (int32_t c = 0; c < circles; ++c)
                AddRecordContacts(*game, *engine, bodyId, object, other, result.circles[static_cast<std::size_t>(c)],
                                  partnerPosition, reference, 1);
            const int32_t segments = CountOf(result.currentLineSegmentsNumber, result.lineSegments.size());
            for (int32_t s = 0; s < segments; ++s)
                AddRecordContacts(*game, *engine, bodyId, object, other,
                                  result.lineSegments[static_cast<std::size_t>(s)], partnerPosition, reference, 1);
        }

        // Results against static line segments and circles have no partner, so the hook sees a
        // null other, and they use flag 0 and a zero second reference.
        const int32_t segments = CountOf(results->lineSegmentCount, results->lineSegmentResults.size());
        for (int32_t s = 0; s < segments; ++s) {
            const Collision2D::LNS_C& record = results->lineSegmentResults[static_cast<std::size_t>(s)];
            AddRecordContacts(*game, *engine, bodyId, object, nullptr, record, record.contactPosition,
                              Math::Vector2D(0.0f, 0.0f), 0);
        }
        const int32_t circles = CountOf(results->circleCount, results->circleResults.size());
        for (int32_t c = 0; c < circles; ++c) {
            const Collision2D::CIR_C& record = results->circleResults[static_cast<std::size_t>(c)];
            AddRecordContacts(*game, *engine, bodyId, object, nullptr, record, record.contactPosition,
                              Math::Vector2D(0.0f, 0.0f), 0);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Network sessions

namespace {

// Every session of the game: events within 5 ms a frame (3 ms idle), 60 sends a second,
// announcements on port 3000, the host's port chosen by the system.
constexpr int32_t kEventBudgetMs = 5;
constexpr int32_t kEventIdleMs = 3;
constexpr int32_t kSendsPerSecond = 60;
constexpr uint16_t kDiscoveryPort = 3000;
constexpr uint16_t kHostPort = 0;
constexpr int32_t kAnnouncementAddressKind = 1;
constexpr float kAnnouncementPeriod = 0.25f;

} // namespace

// The search is started in client mode with an empty session name and password; the identifier is
// only replaced when the start succeeds.
bool Game::NetworkStart(const Core::String& networkId)
{
    m_network->CloseSession();
    if (!m_network->Start(false, &Game::OnNetworkEvent, "", "", kEventBudgetMs, kEventIdleMs, kSendsPerSecond,
                          kDiscoveryPort, kHostPort))
        return false;
    m_network->SetNetworkId(networkId);
    return true;
}

bool Game::HostNetworkGame(const Core::String& sessionName, const Core::String& playerName,
                           const Core::String& password, int32_t maxPlayers)
{
    // Hosting needs no earlier session: whatever runs is ended first.
    m_network->CloseSession();
    if (!m_network->Start(true, &Game::OnNetworkEvent, sessionName, password, kEventBudgetMs, kEventIdleMs,
                          kSendsPerSecond, kDiscoveryPort, kHostPort))
        return false;
    // Hosting announces with the kind and period constants above.
    if (m_network->HostSession(playerName, maxPlayers, kAnnouncementAddressKind, kAnnouncementPeriod))
        return true;
    // A start that succeeded but could not host is closed again, so no half-open session is left.
    m_network->CloseSession();
    return false;
}

bool Game::JoinNetworkGame(const Core::String& playerName, const OrvBroadcast& session, const Core::String& password)
{
    // Closes nothing first: it relies on the search that NetworkStart started and on the session's
    // announced address.
    return m_network->JoinSession(playerName, session.GetAddress(), password);
}

bool Game::NetworkShutdown()
{
    return m_network->CloseSession();
}

bool Game::GetOnlineSession(uint32_t index, OrvBroadcast& out) const
{
    if (index >= m_onlineSessions.size())
        return false;
    out = m_onlineSessions[index];
    return true;
}

// ---------------------------------------------------------------------------------------
// Network events

bool Game::OnNetworkEvent(NetMessage* message)
{
    // Events go to whichever game is current; with none, or with no message, the event is answered
    // false.
    Game* game = GetGame();
    if (game == nullptr || message == nullptr)
        return false;
    switch (message->GetKind()) {
    case NetMessage::SessionHosted:
        game->OnSessionHosted();
        return true;
    case NetMessage::SessionJoined:
        game->OnSessionJoined();
        return true;
    case NetMessage::PlayerJoinRequest:
        return game->OnPlayerJoinRequest(message->GetPlayer());
    case NetMessage::JoinAnswer: {
        int32_t code = 0;
        const std::vector<uint8_t>& data = message->GetData();
        // The code is read from the first four bytes, in this machine's byte order, only when that
        // many are present; otherwise it stays 0.
        if (data.size() >= sizeof(code))
            std::memcpy(&code, data.data(), sizeof(code));
        // A positive code is reported as 0, so the hook sees only 0 or negative codes: 3 gives 0,
        // -2 stays -2.
        game->OnJoinAnswer(code > 0 ? 0 : code);
        return true;
    }
    case NetMessage::PlayerAdded:
        game->OnPlayerAdded(message->GetPlayer());
        return true;
    case NetMessage::PlayerRemoved:
        game->OnPlayerRemoved(message->GetPlayer());
        return true;
    case NetMessage::TextMessage:
        game->OnTextMessage(message->GetSender(), message->GetText());
        return true;
    case NetMessage::DataMessage:
        game->OnDataMessage(message->GetSender(), message->GetValue(), static_cast<uint32_t>(message->GetData().size()),
                            message->GetDataPointer());
        return true;
    case NetMessage::SessionClosed: {
        OrvNet* network = game->GetNetworkEngine();
        // A client drops every network object before the hook and restarts discovery after it, so
        // the hook sees the objects gone; a server keeps its objects.
        const bool client = network != nullptr && !network->IsServer();
        if (client)
            network->RemoveAllNetworkObjects();
        game->OnSessionClosed();
        if (client)
            network->RestartSessionDiscovery();
        return true;
    }
    // Kinds not handled above are still answered true.
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------------------
// Accessors

Engine::SceneGraph* Game::GetSceneGraph() const
{
    return m_sceneGraph.Get();
}

LevelFactory* Game::GetLevelFactory() const
{
    return m_factory.Get();
}

Level* Game::GetCurrentLevel() const
{
    return m_currentLevel.Get();
}

uint32_t Game::GetLevelsCount() const
{
    return m_factory ? m_factory->GetLevelsCount() : 0;
}

void Game::SetMasterVolume(float volume)
{
    // Not-a-number counts as silence.
    if (!(volume >= 0.0f))
        volume = 0.0f;
    // Example: -1 becomes 0, 12 becomes 10, 7.5 stays.
    if (volume > 10.0f)
        volume = 10.0f;
    // With no sound engine the value is dropped, and GetMasterVolume answers 0.
    if (m_soundEngine != nullptr)
        m_soundEngine->SetMasterVolume(volume);
}

float Game::GetMasterVolume() const
{
    return m_soundEngine != nullptr ? m_soundEngine->GetMasterVolume() : 0.0f;
}

void Game::SetTitle(const Core::String& title)
{
    GetWindow().SetTitle(title.c_str());
}

Core::String Game::GetTitle()
{
    return GetWindow().GetTitle();
}

void Game::SetIcon(const Core::String& path)
{
    GetWindow().SetIcon(path.c_str());
}

Core::String Game::GetIcon()
{
    return GetWindow().GetIcon();
}

Core::String Game::GetExecutableName()
{
    return Core::String(PAL::GetExecutableName());
}

Core::String Game::GetExecutableNameNoExtension()
{
    Core::String name = GetExecutableName();
    // Only the four-character suffix is cut: "game.exe" gives "game", other names stay whole.
    if (Core::EndsWith(name, ".exe"))
        name.erase(name.size() - 4);
    return name;
}

// ---------------------------------------------------------------------------------------
// Level navigation

bool Game::RequestLevel(uint32_t index)
{
    // Rejected indices change nothing, including any pending request.
    if (index >= GetLevelsCount())
        return false;
    // The pictures the build will load and that are not kept ahead start decoding on the
    // renderer's workers now, side by side, while the current level finishes its frame and is
    // taken down.
    if (m_factory && (!m_levelChangePending || m_pendingLevelIndex != index))
        PreparePicturesLargestFirst(m_factory->GetPictureFiles(index));
    // A later request in the same frame overwrites this one; the picture decoding above starts
    // only when the index differs from the one already pending.
    m_pendingLevelIndex = index;
    m_levelChangePending = true;
    return true;
}

void Game::GoToLevel(const Core::String& name)
{
    uint32_t index = 0;
    if (m_factory && m_factory->GetLevelIndex(name, index))
        RequestLevel(index);
}

void Game::GoToLevel(uint32_t index)
{
    RequestLevel(index);
}

void Game::GoToNextLevel()
{
    // On the last level the index equals the count and is rejected: with 3 levels, current 2 asks
    // for 3.
    RequestLevel(m_currentLevelIndex + 1);
}

void Game::GoToPreviousLevel()
{
    // At level 0 nothing is asked, so the index never wraps below 0.
    if (m_currentLevelIndex != 0)
        RequestLevel(m_currentLevelIndex - 1);
}

void Game::GoToLastLevel()
{
    // With no levels the index -1, taken unsigned, is not below 0.
    RequestLevel(GetLevelsCount() - 1u);
}

void Game::GoToFirstLevel()
{
    RequestLevel(0);
}

void Game::GoToStartingLevel()
{
    RequestLevel(m_startLevelIndex);
}

void Game::RestartLevel()
{
    // The same index still goes through a full teardown and a fresh build at the next frame.
    RequestLevel(m_currentLevelIndex);
}

// ---------------------------------------------------------------------------------------
// Collision actors and managed objects

void Game::AddCollisionAssets(Collision2D::CollisionActor* actor)
{
    // Null actors are ignored; the game deletes each stored actor in ClearCollisionActors.
    if (actor != nullptr)
        m_collisionActors.push_back(actor);
}

void Game::GetCollisionAssets(std::vector<Collision2D::CollisionActor*>& actors) const
{
    // Copies the pointers only; the actors stay owned by the game and die at the next clear.
    actors = m_collisionActors;
}

Collision2D::CollisionActor* Game::GetCollisionAsset(uint32_t index) const
{
    return index < m_collisionActors.size() ? m_collisionActors[index] : nullptr;
}

void Game::ClearCollisionActors()
{
    for (Collision2D::CollisionActor* actor : m_collisionActors) {
        // Each actor's contents are deleted before the actor itself.
        actor->DeleteContents();
        delete actor;
    }
    m_collisionActors.clear();
}

void Game::AddManagedObject(Core::Object* object, const Core::String& name)
{
    // Object and name sit at the same index of the two vectors, which are always cleared together.
    m_managed.push_back(Core::RefPtr<Core::Object>(object));
    m_managedNames.push_back(name);
}

} // namespace Orvane
