#pragma once
// Orvane::Game: the framework's application. It owns the engines of the game (HUD,
// collision, physics, sound, network layer), holds the level factory and the current
// level, and runs one frame per pass of the main loop. The game derives its own class and
// overrides the hooks (OnStart, OnEnd, Update, OnCollisionContact, PostCollisionUpdate and
// the network events).
//
// Frame(): the first call builds the level of the current index and starts it; every
// later call runs RunFrame with the time the clock measured since the previous frame.
// RunFrame, in this order:
//    1-4  pending requests (replay file, replay start, save/load), then none pending
//    5    a pending level change
//    6-9  mouse (unless a replay plays) and keyboard, replay step, HUD update, recording
//   10    the game's Update hook
//   11-13 level passes: update, pre-update, pre-physics
//   14-17 physics update, collision update, PostCollisionUpdate hook, physics post-collision
//         (which calls OnContactList: collision results become physics contacts)
//   18-19 network update and sync, online-session list
//   20    level transform pass
//   21-24 scene-graph update, clear, viewports draw, HUD draws (steps 22-24 only while
//         drawing is on)
//
// Level requests (GoToLevel and the other navigation calls) only store the index; the
// change happens at step 5 of the next frame.
//
// Time: the game reads a GameClock (the real clock by default). Give it a FixedStepClock
// for tests, the headless runner and replays: every frame after the first then runs with
// exactly the clock's step.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/app/Engine_RenderingApplication.h"
#include "framework/Orvane_GameClock.h"
#include "framework/Orvane_GameContext.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/Orvane_Replay.h"
#include "gui/GUI_HUD.h"

class SoundEngine;

namespace Collision2D {
class CollisionActor;
class CollisionEngine;
} // namespace Collision2D

namespace Engine {
class SceneGraph;
} // namespace Engine

namespace Physics2D {
class PhysicsEngine;
} // namespace Physics2D

namespace Orvane {

class GameObject;
class Level;
class LevelFactory;
class NetMessage;
class OrvPlayer;

class Game : public Engine::RenderingApplication {
public:
    // Builds the window and renderer (the rendering application), the HUD, the scene
    // graph, the collision, physics and sound engines and the network layer; publishes
    // the game (GetGame). A start index not below the factory's level count becomes 0.
    Game(LevelFactory* factory, const Engine::ApplicationSettings& settings, uint32_t startLevelIndex);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() override;

    const char* GetClassName() const override { return "Orvane::Game"; }
    std::size_t GetClassSize() const override { return sizeof(Game); }
    int PushToScript(lua_State* state) override; // metatable "Game"

    // ---- the application's operations ----------------------------------------------------
    void Frame() override;
    // After the main loop: HUD, network session, level (ended, cleaned up), collision
    // actors, factory, then the engines; then the managed objects.
    void Shutdown() override;

    // ---- hooks -------------------------------------------------------------------------------
    virtual void OnStart() { }        // once, after the first level was built, before it starts
    virtual void OnEnd() { }          // at shutdown, between the level's OnEnd and its cleanup
    virtual void Update(float dt) { } // after input and HUD, before the level passes
    // For each contact point of an object with a rigid body; other is null for a static
    // shape. Writes the two contact coefficients (0.3 and 0.5 here) and answers whether the
    // contact is made; SetOneWayCollision(true) inside it makes the contact against the
    // static body.
    virtual bool OnCollisionContact(GameObject* object, GameObject* other, float* coefficientA, float* coefficientB);
    virtual void PostCollisionUpdate(float dt) { }
    virtual bool OnPlayerJoinRequest(OrvPlayer* player) { return true; }
    virtual void OnJoinAnswer(int32_t code) { }
    virtual void OnSessionJoined() { }
    virtual void OnSessionHosted() { }
    virtual void OnSessionClosed() { }
    virtual void OnPlayerAdded(OrvPlayer* player) { }
    virtual void OnPlayerRemoved(OrvPlayer* player) { }
    virtual void OnTextMessage(OrvPlayer* sender, const Core::String& text) { }
    virtual void OnDataMessage(OrvPlayer* sender, int32_t value, uint32_t size, const void* data) { }
    // After a refused load whose running game could not be read back from its own copy
    // either: the start level has just been built afresh; a game moves its flow there.
    virtual void OnRestoreFailed() { }

    // ---- the frame ----------------------------------------------------------------------------
    void RunFrame(float dt);
    // Makes a pending level change; nothing when none is pending.
    void ChangeLevel();
    // The network layer's event callback: dispatches to the hooks by the message's kind.
    static bool OnNetworkEvent(NetMessage* message);
    // The physics engine's contact-list callback (user data: the game).
    static void OnContactList(Physics2D::PhysicsEngine* engine, void* userData);

    // ---- time -------------------------------------------------------------------------------
    // Replaces the clock (the game owns it) and restarts the measure on it. Null restores
    // the real clock.
    void SetClock(std::unique_ptr<GameClock> clock);
    GameClock& GetClock() { return *m_clock; }
    double GetElapsedTime() const { return m_elapsedTime; } // ms, the next frame's dt
    // Drawing (clear, viewports, HUD) on or off; off for headless runs and benchmarks.
    void SetDrawing(bool on) { m_drawing = on; }
    bool IsDrawing() const { return m_drawing; }

    // ---- accessors ----------------------------------------------------------------------------
    Collision2D::CollisionEngine* GetCollisionEngine() const { return m_collisionEngine; }
    Physics2D::PhysicsEngine* GetPhysicsEngine() const { return m_physicsEngine.Get(); }
    SoundEngine* GetSoundEngine() const { return m_soundEngine; }
    OrvNet* GetNetworkEngine() const { return m_network; }
    Engine::SceneGraph* GetSceneGraph() const;
    GUI::HUD* GetHUD() const { return m_hud.get(); }
    LevelFactory* GetLevelFactory() const;
    Level* GetCurrentLevel() const;
    uint32_t GetCurrentLevelIndex() const { return m_currentLevelIndex; }
    uint32_t GetStartLevelIndex() const { return m_startLevelIndex; }
    uint32_t GetPendingLevelIndex() const { return m_pendingLevelIndex; }
    bool IsLevelChangePending() const { return m_levelChangePending; }
    uint32_t GetLevelsCount() const;
    int32_t GetResolutionWidth() const { return m_width; }
    int32_t GetResolutionHeight() const { return m_height; }

    // Clamped to 0..10, then set on the sound engine.
    void SetMasterVolume(float volume);
    float GetMasterVolume() const;
    void SetTitle(const Core::String& title);
    Core::String GetTitle();
    void SetIcon(const Core::String& path);
    Core::String GetIcon();
    static Core::String GetExecutableName();
    static Core::String GetExecutableNameNoExtension();

    // ---- level navigation: each stores a pending index below the level count, else nothing --
    void GoToLevel(const Core::String& name);
    void GoToLevel(uint32_t index);
    void GoToNextLevel();
    void GoToPreviousLevel();
    void GoToLastLevel();
    void GoToFirstLevel();
    void GoToStartingLevel();
    void RestartLevel();

    // ---- collision actors and managed objects (the game owns them) ---------------------------
    void AddCollisionAssets(Collision2D::CollisionActor* actor);
    void GetCollisionAssets(std::vector<Collision2D::CollisionActor*>& actors) const;
    Collision2D::CollisionActor* GetCollisionAsset(uint32_t index) const;
    void ClearCollisionActors();
    void AddManagedObject(Core::Object* object, const Core::String& name);

    // ---- network sessions ------------------------------------------------------------------
    // Ends any session, then searches for sessions announcing `networkId` (the online
    // sessions, refreshed every frame). False when the search cannot start.
    bool NetworkStart(const Core::String& networkId);
    // Ends any session, then hosts one (this side is player 1) announced every 0.25 s.
    bool HostNetworkGame(const Core::String& sessionName, const Core::String& playerName, const Core::String& password,
                         int32_t maxPlayers);
    // Joins an online session (after NetworkStart); waits a bounded time for the answer.
    bool JoinNetworkGame(const Core::String& playerName, const OrvBroadcast& session, const Core::String& password);
    // Ends the session; false when none ran.
    bool NetworkShutdown();
    bool IsNetworkGame() const { return m_network != nullptr && m_network->IsNetworkGame(); }
    bool IsServer() const { return m_network != nullptr && m_network->IsServer(); }
    const std::vector<OrvBroadcast>& GetOnlineSessions() const { return m_onlineSessions; }
    uint32_t GetOnlineSessionsCount() const { return static_cast<uint32_t>(m_onlineSessions.size()); }
    // Copies session i into `out`; false when i is not below the count.
    bool GetOnlineSession(uint32_t index, OrvBroadcast& out) const;

    // ---- saved games and replays -----------------------------------------------------------
    // Files live in GetDirectory() + "/Saves". Every request only records what was asked;
    // the next frame serves it before anything else (the last request of a frame wins).
    // None works in a network game. A name is one file name of letters, digits, '_' and
    // '-' (at most kMaxSaveNameLength characters); any other name is refused, so no
    // request reaches outside the folder.
    static constexpr std::size_t kMaxSaveNameLength = 200;
    void Save(const Core::String& name);
    void Load(const Core::String& name);
    // Starts recording now and saves the game as name + "_gameSaved".
    void ReplayRecordingStart(const Core::String& name);
    // The next frame writes name + "_replayData" (every frame but the stopping one).
    void ReplayRecordingStop();
    // Saves the game as "gameSaved_OnReplayStart", loads name + "_gameSaved" and plays
    // name + "_replayData" over it; the escape key or the last record ends the playback
    // and loads the game from before it.
    void ReplayStart(const Core::String& name);
    void ReplayStop();
    // Every entry of the Saves folder that is neither a directory nor a system file.
    static void ListSaves(std::vector<Core::String>& names);
    // The saved games (names not ending in "_gameSaved" or "_replayData", in any case).
    static void GetSavedGames(std::vector<Core::String>& names);
    // The replays: the "_replayData" files' names (any case) without the suffix.
    static void GetReplayFiles(std::vector<Core::String>& names);
    static Core::String GetSavesDirectory();
    static bool IsValidSaveName(const Core::String& name);

    // What the frame's end will do with the saves folder; the numbers are those the
    // requests have always had.
    enum class Request : int32_t { kNone = 0, kSave = 1, kLoad = 2, kWriteReplay = 3, kPlayReplay = 4 };

    bool IsRecording() const { return m_recording; }
    bool IsPlaying() const { return m_playing; }
    Request GetPendingRequest() const { return m_pendingRequest; }
    const Replay& GetReplay() const { return m_replay; }
    int32_t GetPlaybackFrameIndex() const { return m_playbackIndex; }

    // The saved-game stream. A derived game appends its sections after the framework's
    // and reads them back after them, calling these first.
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // The same stream made in memory and handed to the file in one write, as a save request
    // writes it (many small writes to a file cost several times the writing itself).
    void SaveToFileAtOnce(Core::File& file);
    // Puts the game in the stream in place of the running one. A damaged or hostile stream
    // is reported once on stderr and leaves the running game as it was (it is kept in
    // memory and read back); answers whether the stream's game now runs. Nothing is
    // loaded before the first frame has built a level.
    bool LoadSavedGame(Core::File& file);
    // The same; the report names the source.
    bool LoadSavedGame(Core::File& file, const Core::String& source);
    // A level change without a new level: everything TearDownLevel lets go of, and the
    // frame clock starts again; nothing is current afterwards.
    void ClearForLoad();
    // What a level leaves behind, let go of in one order whether the next level comes from
    // the factory or from a saved game: HUD, level (its layers out of the scene graph),
    // engines, sounds, input, collision actors, the factory's objects, identifiers.
    void TearDownLevel();

    // ---- the one-way collision flag (cleared before every OnCollisionContact) ----------------
    // The current game's.
    static void SetOneWayCollision(bool on);
    static bool GetOneWayCollision();

    // What this game keeps for the code that reaches it without a handle (GameContext).
    GameContext& GetContext() const { return *m_context; }

protected:
    // The saved-game stream of the running game, written without asking whether its reader
    // would take it (SaveToFile asks first).
    void WriteSavedGame(Core::File& file);

private:
    friend class GameScope;
    friend std::shared_ptr<GameContext> CurrentContextRef();

    bool RequestLevel(uint32_t index);
    void ServeRequests();
    bool PlaybackStep(float& dt);
    void RecordingStep(float dt);
    bool LoadSavedGameFile(const Core::String& path);
    // How the running game's saved game reached a file: made in memory first, so one its
    // reader would refuse (the reason in m_saveRefusal) never touches the file.
    enum class SavedGameWrite { kWritten, kRefused, kNotOpened, kNotWritten };
    SavedGameWrite WriteSavedGameFile(const Core::String& path);
    bool CheckLoadedGraph(Core::File& file, uint32_t savedCounter);
    // Why the reader would refuse the game objects of a stream (null when it would not);
    // raises `next` past every identifier the layers hold.
    const char* GraphRefusal(const std::vector<GameObject*>& objects, uint32_t& next);
    // The same of the running game, before a save writes what its reader would refuse.
    const char* SaveRefusal();
    // Cleans up what a refused stream made and nothing took in, against the emptied engines.
    void ClearStreamObjects(Core::File& file);
    void RefreshOnlineSessions();
    void EndCurrentLevel(bool withGameHook);

    std::shared_ptr<GameContext> m_context;
    // The generator's state while another game draws from it (GameScope).
    uint32_t m_randomState = 0;
    std::vector<Core::RefPtr<Core::Object>> m_managed;
    std::vector<Core::String> m_managedNames;
    Core::RefPtr<LevelFactory> m_factory;
    std::vector<OrvBroadcast> m_onlineSessions;
    Core::RefPtr<Engine::SceneGraph> m_sceneGraph;
    Collision2D::CollisionEngine* m_collisionEngine = nullptr;
    Core::RefPtr<Physics2D::PhysicsEngine> m_physicsEngine;
    SoundEngine* m_soundEngine = nullptr;
    OrvNet* m_network = nullptr;
    Core::RefPtr<Level> m_currentLevel;
    double m_lastTime = 0.0;
    double m_elapsedTime = 0.0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_currentLevelIndex = 0;
    uint32_t m_startLevelIndex = 0;
    uint32_t m_pendingLevelIndex = 0;
    bool m_levelChangePending = false;
    Request m_pendingRequest = Request::kNone;
    Core::String m_savePath;
    // The save a recording asked for its start state in this frame (empty when none did).
    Core::String m_recordingStartPath;
    // Why the last save was refused (empty when it was not, or when no reason was kept).
    std::string m_saveRefusal;
    Core::String m_loadPath;
    std::vector<Collision2D::CollisionActor*> m_collisionActors;
    bool m_recording = false;
    bool m_playing = false;
    Replay m_replay;
    Core::String m_replayPath;
    int32_t m_playbackIndex = 0;
    // Final, so the game may delete it: the HUD's destructor is not virtual.
    struct OwnedHUD final : GUI::HUD { };
    std::unique_ptr<OwnedHUD> m_hud;
    std::unique_ptr<GameClock> m_clock;
    bool m_drawing = true;
};

// The current game (GameScope); null before one is built and after it is gone.
Game* GetGame();
// The executable's directory: every resource path is built on it.
Core::String GetDirectory();

} // namespace Orvane
