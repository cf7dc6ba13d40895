// The game's saved games and replays: the requests, the saved-game stream and its load,
// the recording and playback steps, and the listing of the Saves folder.
//
// Saved-game stream, in order:
//    int32 collision-actor count, then each actor; the collision engine;
//    the current level (object record: layers, viewports, jukebox, and through the layers
//    every game object); double elapsed time (ms); int32 width, height; uint32 current,
//    start and pending level index; bytes level change pending, one-way collision flag,
//    recording; the HUD; the window title; the listener camera (object record); uint32
//    identifier counter; int32 1 when the physics engine calls OnContactList, int32 1 when
//    it hands this game to it; the physics engine (object record); uint32 the random
//    generator's state (so a replay repeats the draws). A derived game's sections follow.
//
// A saved game is outside input: a player can be handed one. Its loaders act on the live
// engines (layers join the scene graph, sounds start), so a load cannot be parsed aside;
// instead the running game is first saved into memory, and when the file turns out to be
// damaged the game is cleared again and read back from that copy.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_Engine.h"
#include "core/Core_File.h"
#include "core/Core_MemoryFile.h"
#include "core/Core_Random.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_LevelFactory.h"
#include "framework/Orvane_ManagedObjects.h"
#include "framework/Orvane_Viewport.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_FileSystem.h"
#include "physics2d/Physics_PhysicsEngine.h"
#include "renderer/Renderer_Texture.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"
#include "sound/Sound_Engine.h"

namespace Orvane {

namespace {

// More actors than any game makes; each takes bytes of its own besides.
constexpr int32_t kMaxCollisionActors = 65536;
constexpr int32_t kMaxResolution = 16384;
// The longest frame time a stream may carry, in milliseconds.
constexpr double kMaxElapsedMs = 60000.0;

const char kGameSavedSuffix[] = "_gameSaved";
const char kReplayDataSuffix[] = "_replayData";
const char kOnReplayStart[] = "gameSaved_OnReplayStart";

Core::String Upper(const Core::String& text)
{
    Core::String upper = text;
    Core::MakeUpper(upper);
    return upper;
}

bool EndsWithUpper(const Core::String& upperName, const char* suffix)
{
    return Core::EndsWith(upperName, Upper(Core::String(suffix)));
}

// The end of a line that says a saved game was not written: the reason a refusal kept, or
// nothing.
std::string Because(const std::string& refusal)
{
    return refusal.empty() ? std::string() : ": " + refusal;
}

// Every game object the level's layers hold (live and queued), each once, with the layer
// that holds it; false when one is held twice.
bool CollectHeldObjects(Level& level, std::unordered_map<GameObject*, Layer*>& held)
{
    for (uint32_t i = 0; i < level.GetLayersCount(); ++i) {
        Layer* layer = level.GetLayer(i);
        std::vector<GameObject*> live;
        layer->GetGameObjects(live);
        for (GameObject* object : live) {
            // The identifier map's key must be the object's own identifier.
            if (layer->FindGameObject(object->GetID()) != object || !held.emplace(object, layer).second)
                return false;
        }
        for (const Core::RefPtr<GameObject>& object : layer->GetPendingAdditions()) {
            if (!held.emplace(object.Get(), layer).second)
                return false;
        }
        // A queued removal is one of the layer's live objects.
        for (const Core::RefPtr<GameObject>& object : layer->GetPendingRemovals()) {
            auto found = held.find(object.Get());
            if (found == held.end() || found->second != layer)
                return false;
        }
    }
    return true;
}

bool ValidCollisionId(uint32_t id, const Collision2D::CollisionEngine& collision)
{
    if (id == 0)
        return true;
    const Collision2D::DecodedCollisionId d = Collision2D::DecodeCollisionId(id);
    const bool ownKind = d.kind == Collision2D::KindDynamicObject || d.kind == Collision2D::KindTileMap;
    return ownKind && d.slot > 0 && d.layer < collision.GetLayerCount();
}

// The groups that links between numbered objects make, joined link by link (union by
// size, with path halving), so that every group's size is known as it grows.
class LinkedGroups {
public:
    explicit LinkedGroups(std::size_t count) : m_leader(count), m_size(count, 1)
    {
        for (std::size_t i = 0; i < count; ++i)
            m_leader[i] = i;
    }
    // Joins the groups of a and b; answers the size of the group they are in now.
    std::size_t Join(std::size_t a, std::size_t b)
    {
        a = Leader(a);
        b = Leader(b);
        if (a == b)
            return m_size[a];
        if (m_size[a] < m_size[b])
            std::swap(a, b);
        m_leader[b] = a;
        m_size[a] += m_size[b];
        return m_size[a];
    }

private:
    std::size_t Leader(std::size_t i)
    {
        while (m_leader[i] != i) {
            m_leader[i] = m_leader[m_leader[i]];
            i = m_leader[i];
        }
        return i;
    }
    std::vector<std::size_t> m_leader;
    std::vector<std::size_t> m_size;
};

// Mounts are plain pointers both ways. An object may sit on several parents (each lists
// it; its own mount names the one it was mounted on last), but every link must have its
// other end: a mount must list the object, and an object listed must be mounted somewhere,
// so whichever object goes first unlinks the other. A parent lists a child once, the links
// make no loop (moving an object moves everything it lists, and their lists), and the
// objects they link, either way, make groups no larger than Mount makes. A file may list
// any number of objects: each check looks at every object and every link a bounded number
// of times.
bool MountsAreSound(const std::vector<GameObject*>& objects)
{
    const std::size_t count = objects.size();
    std::unordered_map<const GameObject*, std::size_t> place;
    place.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        place.emplace(objects[i], i);
    const auto placeOf = [&place, count](const GameObject* object) {
        const auto found = place.find(object);
        return found != place.end() ? found->second : count;
    };

    // Every list once: each entry known, mounted somewhere and listed once by this parent;
    // an entry whose mount is this parent is the one its support lists.
    std::vector<std::size_t> lastListedBy(count, count);
    std::vector<bool> listedBySupport(count, false);
    LinkedGroups groups(count);
    for (std::size_t p = 0; p < count; ++p) {
        GameObject* parent = objects[p];
        for (uint32_t i = 0; i < parent->GetMountsCount(); ++i) {
            GameObject* mounted = parent->GetMount(i);
            const std::size_t c = placeOf(mounted);
            if (c == count || mounted == parent || mounted->GetMountSupport() == nullptr || lastListedBy[c] == p)
                return false;
            lastListedBy[c] = p;
            if (mounted->GetMountSupport() == parent)
                listedBySupport[c] = true;
            if (groups.Join(p, c) > GameObject::kMaxMountGroup)
                return false;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        GameObject* support = objects[i]->GetMountSupport();
        if (support != nullptr && (support == objects[i] || placeOf(support) == count || !listedBySupport[i]))
            return false;
    }

    // No loop along the lists: a depth-first walk that meets an object still on its path.
    enum Mark : uint8_t { kNone = 0, kOnPath = 1, kDone = 2 };
    std::vector<uint8_t> marks(count, kNone);
    for (std::size_t root = 0; root < count; ++root) {
        if (marks[root] != kNone)
            continue;
        std::vector<std::pair<std::size_t, uint32_t>> path {{root, 0}};
        marks[root] = kOnPath;
        while (!path.empty()) {
            GameObject* at = objects[path.back().first];
            const uint32_t next = path.back().second++;
            if (next >= at->GetMountsCount()) {
                marks[path.back().first] = kDone;
                path.pop_back();
                continue;
            }
            const std::size_t child = placeOf(at->GetMount(next));
            if (marks[child] == kOnPath)
                return false;
            if (marks[child] == kNone) {
                marks[child] = kOnPath;
                path.emplace_back(child, 0);
            }
        }
    }
    return true;
}

// The scripts of the running game while a load replaces it. The game read in starts its
// scripts from the files as they are now: no script that was there before the load (the
// running game's, and copies only they held, which linger until the collector takes them)
// lends its compiled chunk meanwhile. Only reading the running game back after a refused
// file borrows the chunks it ran (Lend), taken before it was cleared: it starts its level's
// and its objects' scripts again, and must not depend on their files still being there.
class KeptScripts {
public:
    KeptScripts()
    {
        // A program without scripts never reaches into the script layer.
        if (ScriptEngine::GetMainState() == nullptr)
            return;
        std::unordered_set<std::string> paths;
        for (LuaScript* script : ScriptEngine::GetScripts())
            if (script->LendsChunk() && paths.insert(script->GetPath().c_str()).second)
                m_chunks.emplace_back(script->GetPath(), script->GetChunk());
        WithholdListed();
    }
    // From now on the chunks taken are lent, each by a listed script of its own that never
    // starts, and none of the scripts the refused file started.
    void Lend()
    {
        if (ScriptEngine::GetMainState() == nullptr)
            return;
        WithholdListed();
        for (const auto& kept : m_chunks) {
            LuaScript* keeper = ScriptEngine::CreateScript();
            keeper->KeepChunk(kept.first, kept.second);
            m_keepers.push_back(keeper);
        }
        m_chunks.clear();
    }
    ~KeptScripts()
    {
        if (ScriptEngine::GetMainState() == nullptr)
            return;
        for (LuaScript* keeper : m_keepers)
            ScriptEngine::DestroyScript(keeper);
        // The copies that only the cleared game's scripts held go now, with their scripts;
        // those still there (objects the game keeps beside its level) lend again.
        ScriptEngine::CollectUnheld();
        const std::unordered_set<LuaScript*> withheld(m_withheld.begin(), m_withheld.end());
        for (LuaScript* script : ScriptEngine::GetScripts())
            if (withheld.count(script) != 0)
                script->SetLendsChunk(true);
    }
    KeptScripts(const KeptScripts&) = delete;
    KeptScripts& operator=(const KeptScripts&) = delete;

private:
    void WithholdListed()
    {
        for (LuaScript* script : ScriptEngine::GetScripts()) {
            if (!script->LendsChunk())
                continue;
            script->SetLendsChunk(false);
            m_withheld.push_back(script);
        }
    }

    std::vector<std::pair<Core::String, std::vector<std::uint8_t>>> m_chunks;
    std::vector<LuaScript*> m_keepers;
    std::vector<LuaScript*> m_withheld;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Requests

bool Game::IsValidSaveName(const Core::String& name)
{
    if (name.empty() || name.size() > kMaxSaveNameLength)
        return false;
    for (char c : name) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

Core::String Game::GetSavesDirectory()
{
    return GetDirectory() + "/Saves";
}

void Game::Save(const Core::String& name)
{
    if (m_network->IsNetworkGame() || !IsValidSaveName(name))
        return;
    m_pendingRequest = Request::kSave;
    m_savePath = GetSavesDirectory() + "/" + name;
}

void Game::Load(const Core::String& name)
{
    if (m_network->IsNetworkGame() || !IsValidSaveName(name))
        return;
    m_pendingRequest = Request::kLoad;
    m_loadPath = GetSavesDirectory() + "/" + name;
}

void Game::ReplayRecordingStart(const Core::String& name)
{
    // The name must also make a valid file name with the longer suffix.
    if (m_playing || !IsValidSaveName(name) || !IsValidSaveName(name + kReplayDataSuffix))
        return;
    m_recording = true;
    m_replay.Clear();
    m_replayPath = name;
    Save(name + kGameSavedSuffix);
    m_recordingStartPath = m_savePath;
}

void Game::ReplayRecordingStop()
{
    if (!m_recording || m_playing)
        return;
    m_recording = false;
    if (m_network->IsNetworkGame())
        return;
    m_pendingRequest = Request::kWriteReplay;
    m_replayPath = GetSavesDirectory() + "/" + m_replayPath + kReplayDataSuffix;
}

void Game::ReplayStart(const Core::String& name)
{
    if (m_network->IsNetworkGame() || !IsValidSaveName(name) || !IsValidSaveName(name + kReplayDataSuffix))
        return;
    m_playing = true;
    m_replay.Clear();
    Save(kOnReplayStart);
    Load(name + kGameSavedSuffix);
    m_pendingRequest = Request::kPlayReplay;
    m_replayPath = GetSavesDirectory() + "/" + name + kReplayDataSuffix;
    m_playbackIndex = 0;
}

void Game::ReplayStop()
{
    if (!m_playing)
        return;
    m_playing = false;
    Load(kOnReplayStart);
}

void Game::ServeRequests()
{
    if (m_pendingRequest == Request::kWriteReplay) {
        Core::DiskFile out(m_replayPath, Core::DiskFile::kWrite);
        if (out.IsOpen()) {
            m_replay.Write(out);
            out.Flush();
            if (out.Failed())
                std::fprintf(stderr, "Velmora: the replay %s could not be written\n", m_replayPath.c_str());
        }
    }
    if (m_pendingRequest == Request::kPlayReplay) {
        Core::DiskFile in(m_replayPath, Core::DiskFile::kRead);
        if (!in.IsOpen()) {
            m_pendingRequest = Request::kNone;
            m_playing = false;
        } else if (!m_replay.Read(in)) {
            std::fprintf(stderr, "Velmora: the replay %s is damaged and was not played\n", m_replayPath.c_str());
            m_pendingRequest = Request::kNone;
            m_playing = false;
        }
    }
    if (m_pendingRequest == Request::kSave) {
        // A recording is played back over the game saved as it began: when that game is not
        // written, the frames would be paired with an earlier file of the name, or none.
        const bool recordingStart = m_recording && m_savePath == m_recordingStartPath;
        const SavedGameWrite written = WriteSavedGameFile(m_savePath);
        // (A file that cannot be opened is passed over without a word, as by every request.)
        const bool said = written == SavedGameWrite::kRefused || written == SavedGameWrite::kNotWritten;
        if (recordingStart && written != SavedGameWrite::kWritten) {
            m_recording = false;
            m_replay.Clear();
            if (said)
                std::fprintf(
                    stderr,
                    "Velmora: the replay %s was not recorded: the game it starts from could not be saved in %s%s\n",
                    m_replayPath.c_str(), m_savePath.c_str(), Because(m_saveRefusal).c_str());
        } else if (said) {
            std::fprintf(stderr, "Velmora: the saved game %s could not be written%s\n", m_savePath.c_str(),
                         Because(m_saveRefusal).c_str());
        }
        m_savePath.clear();
    } else if (m_pendingRequest == Request::kLoad) {
        LoadSavedGameFile(m_loadPath);
        m_loadPath.clear();
    } else if (m_pendingRequest == Request::kPlayReplay) {
        // Every playback ends by reading back the game it replaced: one that was not set
        // aside would be lost, so the playback does not start and the game goes on.
        const SavedGameWrite setAside = WriteSavedGameFile(m_savePath);
        if (setAside == SavedGameWrite::kWritten && LoadSavedGameFile(m_loadPath)) {
            m_recording = false;
        } else {
            if (setAside == SavedGameWrite::kRefused || setAside == SavedGameWrite::kNotWritten)
                std::fprintf(stderr,
                             "Velmora: the replay %s was not played: the running game could not be set aside in %s%s\n",
                             m_replayPath.c_str(), m_savePath.c_str(), Because(m_saveRefusal).c_str());
            m_playing = false;
            m_replay.Clear();
        }
        m_savePath.clear();
        m_loadPath.clear();
    }
    m_recordingStartPath.clear();
    m_pendingRequest = Request::kNone;
}

Game::SavedGameWrite Game::WriteSavedGameFile(const Core::String& path)
{
    Core::MemoryFile stream;
    SaveToFile(stream);
    if (stream.Failed())
        return SavedGameWrite::kRefused;
    Core::DiskFile out(path, Core::DiskFile::kWrite);
    if (!out.IsOpen())
        return SavedGameWrite::kNotOpened;
    out.Write(stream.GetData(), static_cast<std::size_t>(stream.GetSize()));
    // Taken for written, a file whose last bytes never reached it would be trusted: as a
    // playback's set-aside, the game it replaced could not come back.
    out.Flush();
    return out.Failed() ? SavedGameWrite::kNotWritten : SavedGameWrite::kWritten;
}

bool Game::LoadSavedGameFile(const Core::String& path)
{
    std::unique_ptr<Core::DiskFile> in(new Core::DiskFile(path, Core::DiskFile::kRead));
    // A file that cannot be opened leaves everything as it is, without a word.
    if (!in->IsOpen())
        return false;
    return LoadSavedGame(*in, path);
}

// ---------------------------------------------------------------------------------------
// Loading in place of the running game

bool Game::LoadSavedGame(Core::File& file)
{
    return LoadSavedGame(file, Core::String("a saved game"));
}

bool Game::LoadSavedGame(Core::File& file, const Core::String& source)
{
    GameScope scope(this);
    // Before the first frame there is no game to fall back on.
    if (!m_currentLevel)
        return false;
    // What is read in mostly shows the pictures the running game shows: their textures are
    // held through the clearing, so the load finds them on the device instead of making
    // them again. Those the loaded game does not use go when this returns.
    const std::vector<Core::RefPtr<Renderer::ITexture>> shown = Renderer::HoldLiveTextures();
    Core::MemoryFile running;
    SaveToFile(running);
    // A running game that cannot be written cannot be read back either: nothing is cleared.
    if (running.Failed()) {
        std::fprintf(stderr,
                     "Velmora: %s was not loaded: the running game could not be set aside%s%s; it goes on as it was\n",
                     source.c_str(), m_saveRefusal.empty() ? "" : " (", m_saveRefusal.empty() ? "" : m_saveRefusal.c_str());
        return false;
    }
    KeptScripts kept;

    ClearForLoad();
    LoadFromFile(file);
    if (!file.Failed()) {
        m_lastTime = m_clock->Now();
        return true;
    }

    ClearForLoad();
    // What the damaged stream made and nothing took in (objects of a layer cut short, of a
    // level that claimed to be cleaned up already) is cleaned up now, against the emptied
    // engines: freed with the stream later, it must not reach the game read back below.
    ClearStreamObjects(file);
    ClearForLoad();

    Core::MemoryFile restore(running.GetData(), static_cast<std::size_t>(running.GetSize()));
    kept.Lend();
    LoadFromFile(restore);
    if (!restore.Failed()) {
        std::fprintf(stderr, "Velmora: %s is damaged and was not loaded; the game goes on as it was\n",
                     source.c_str());
        m_lastTime = m_clock->Now();
        return false;
    }
    // The running game read back from its own copy must never be refused; should it be, what
    // it left is no game to go on with: the start level is built afresh instead.
    std::fprintf(stderr,
                 "Velmora: %s is damaged and was not loaded, and the game it would have replaced could not be "
                 "restored; the game starts again from its start level\n",
                 source.c_str());
    ClearForLoad();
    ClearStreamObjects(restore);
    ClearForLoad();
    m_pendingLevelIndex = m_startLevelIndex;
    m_levelChangePending = true;
    ChangeLevel();
    OnRestoreFailed();
    return false;
}

void Game::ClearStreamObjects(Core::File& file)
{
    std::vector<Core::Object*> made;
    file.GetReadObjects(made);
    for (Core::Object* object : made) {
        GameObject* gameObject = dynamic_cast<GameObject*>(object);
        if (gameObject == nullptr || gameObject->IsCleanedUp())
            continue;
        gameObject->Cleanup();
        // A kind that read its own cleanup as done skips the object's part; the object's
        // destructor would run it later.
        if (!gameObject->IsCleanedUp())
            gameObject->GameObject::Cleanup();
    }
}

void Game::ClearForLoad()
{
    TearDownLevel();
    m_lastTime = m_clock->Now();
}

// ---------------------------------------------------------------------------------------
// The saved-game stream

void Game::SaveToFile(Core::File& file)
{
    GameScope scope(this);
    // What the reader would refuse is not written (nor its hooks run): a load of the copy
    // the running game sets aside would fail with the game already cleared. The game is
    // checked as the save finds it, as its layers are written as they were when it began.
    // A reason kept by an earlier record written outside a save is no reason of this one.
    TakeSaveRefusal();
    const char* refusal = SaveRefusal();
    m_saveRefusal = refusal != nullptr ? refusal : "";
    if (refusal != nullptr) {
        file.MarkFailed();
        return;
    }
    WriteSavedGame(file);
    // What the records found while they were written (a managed object the reader could not
    // make again, a script that is not there).
    if (file.Failed())
        m_saveRefusal = TakeSaveRefusal();
}

void Game::WriteSavedGame(Core::File& file)
{
    GameScope scope(this);
    file.WriteInt32(static_cast<int32_t>(m_collisionActors.size()));
    for (Collision2D::CollisionActor* actor : m_collisionActors)
        actor->Save(file);
    m_collisionEngine->Save(file);
    file.WriteObject(m_currentLevel.Get());
    file.Write(&m_elapsedTime, sizeof(m_elapsedTime));
    file.WriteInt32(m_width);
    file.WriteInt32(m_height);
    file.WriteUInt32(m_currentLevelIndex);
    file.WriteUInt32(m_startLevelIndex);
    file.WriteUInt32(m_pendingLevelIndex);
    file.WriteBool(m_levelChangePending);
    file.WriteBool(GetOneWayCollision());
    file.WriteBool(m_recording);
    m_hud->Save(file);
    Core::WriteString(file, GetTitle());
    Camera::SaveActiveListener(file);
    file.WriteUInt32(GameObject::GetIdentifierCounter());
    file.WriteInt32(m_physicsEngine->GetContactListUpdate() == &Game::OnContactList ? 1 : 0);
    file.WriteInt32(m_physicsEngine->GetContactListUpdateData() == this ? 1 : 0);
    file.WriteObject(m_physicsEngine.Get());
    file.WriteUInt32(Core::Random::GetState());
}

void Game::SaveToFileAtOnce(Core::File& file)
{
    Core::MemoryFile stream;
    SaveToFile(stream);
    if (stream.Failed()) {
        file.MarkFailed();
        return;
    }
    file.Write(stream.GetData(), static_cast<std::size_t>(stream.GetSize()));
}

void Game::LoadFromFile(Core::File& file)
{
    GameScope scope(this);
    const Layer::ReadingSavedGame reading;
    // 1. Collision actors: made empty and listed first, then each reads its frames.
    const int32_t actors = file.ReadInt32();
    if (file.Failed() || actors < 0 || actors > kMaxCollisionActors ||
        static_cast<std::size_t>(actors) > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    for (int32_t i = 0; i < actors; ++i)
        m_collisionActors.push_back(new Collision2D::CollisionActor());
    for (Collision2D::CollisionActor* actor : m_collisionActors) {
        if (!actor->Load(file)) {
            file.MarkFailed();
            return;
        }
    }
    // 2. The collision engine, before the objects that find their proxies in it.
    if (!m_collisionEngine->Load(file)) {
        file.MarkFailed();
        return;
    }
    // 3. The level: its layers join the scene graph as they are read. It is not started
    // again.
    Core::Object* record = file.ReadObject();
    Level* level = dynamic_cast<Level*>(record);
    if (level == nullptr || file.Failed()) {
        // Held all the same, so the clearing after a failure ends it and takes its layers
        // out of the scene graph.
        m_currentLevel = level;
        file.MarkFailed();
        return;
    }
    m_currentLevel = level;

    // 4. Time, the five values and the three bytes.
    double elapsed = 0.0;
    file.Read(&elapsed, sizeof(elapsed));
    const int32_t width = file.ReadInt32();
    const int32_t height = file.ReadInt32();
    const uint32_t current = file.ReadUInt32();
    const uint32_t start = file.ReadUInt32();
    const uint32_t pending = file.ReadUInt32();
    const bool changePending = file.ReadBool();
    const bool oneWay = file.ReadBool();
    const bool recording = file.ReadBool();
    const uint32_t levels = GetLevelsCount();
    const bool indicesKnown = levels == 0 || (current < levels && start < levels && pending < levels);
    if (file.Failed() || !std::isfinite(elapsed) || elapsed < 0.0 || elapsed > kMaxElapsedMs || width <= 0 ||
        height <= 0 || width > kMaxResolution || height > kMaxResolution || !indicesKnown) {
        file.MarkFailed();
        return;
    }
    m_elapsedTime = elapsed;
    m_width = width;
    m_height = height;
    m_currentLevelIndex = current;
    m_startLevelIndex = start;
    m_pendingLevelIndex = pending;
    m_levelChangePending = changePending;
    SetOneWayCollision(oneWay);
    m_recording = recording;

    // 5. The HUD (its binder attaches the program's handlers again).
    m_hud->Load(file);
    if (file.Failed())
        return;
    // 6. The title.
    Core::String title;
    Core::ReadString(file, title);
    if (file.Failed())
        return;
    SetTitle(title);
    // 7. The listener camera.
    record = file.ReadObject();
    Camera* listener = dynamic_cast<Camera*>(record);
    if (file.Failed() || (record != nullptr && listener == nullptr)) {
        file.MarkFailed();
        return;
    }
    // (A camera made by the stream may have taken the empty place meanwhile.)
    if (listener != nullptr)
        listener->MakeActiveListener();
    else
        Camera::ClearActiveListener();
    // 8. The identifier counter, 9. the two callback flags.
    const uint32_t counter = file.ReadUInt32();
    const int32_t ownCallback = file.ReadInt32();
    const int32_t ownData = file.ReadInt32();
    if (file.Failed() || (ownCallback != 0 && ownCallback != 1) || (ownData != 0 && ownData != 1)) {
        file.MarkFailed();
        return;
    }
    // 10. The physics engine replaces the running one.
    record = file.ReadObject();
    Physics2D::PhysicsEngine* physics = dynamic_cast<Physics2D::PhysicsEngine*>(record);
    if (physics == nullptr || file.Failed()) {
        file.MarkFailed();
        return;
    }
    m_physicsEngine = physics;
    if (ownCallback == 1)
        m_physicsEngine->SetContactListUpdate(&Game::OnContactList);
    if (ownData == 1)
        m_physicsEngine->SetContactListUpdateData(this);
    const uint32_t randomState = file.ReadUInt32();
    if (file.Failed())
        return;

    if (!CheckLoadedGraph(file, counter)) {
        file.MarkFailed();
        return;
    }
    // 11. Pose callbacks on every body, 12. each body's user data back to the object that
    // names it (queued objects too; a body no object names keeps none).
    std::vector<Physics2D::RigidBody*> bodies;
    for (int32_t id = 1; id <= m_physicsEngine->GetRigidBodySlotCount(); ++id) {
        if (Physics2D::RigidBody* body = m_physicsEngine->GetRigidBody(id))
            bodies.push_back(body);
    }
    GameObject::InstallPoseCallbacks(bodies);
    std::unordered_map<GameObject*, Layer*> held;
    CollectHeldObjects(*m_currentLevel, held);
    for (const auto& entry : held) {
        GameObject* object = entry.first;
        if (object->GetPhysicsId() != 0)
            m_physicsEngine->GetRigidBody(static_cast<int>(object->GetPhysicsId()))->SetUserData(object->AsOwner());
    }
    Core::Random::SetState(randomState);
}

// The links a stream's objects make with plain pointers and identifiers, checked while the
// stream still keeps every object it made alive. Sets the identifier counter.
bool Game::CheckLoadedGraph(Core::File& file, uint32_t savedCounter)
{
    std::vector<Core::Object*> made;
    file.GetReadObjects(made);
    std::vector<GameObject*> objects;
    for (Core::Object* object : made) {
        if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
            objects.push_back(gameObject);
    }
    uint32_t next = savedCounter;
    if (GraphRefusal(objects, next) != nullptr)
        return false;
    GameObject::SetIdentifierCounter(next);
    return true;
}

const char* Game::GraphRefusal(const std::vector<GameObject*>& objects, uint32_t& next)
{
    Level& level = *m_currentLevel;
    // A running level is never cleaned up; one that says so would keep its layers in the
    // scene graph past its end.
    if (level.IsCleaned())
        return "the level is cleaned up";
    std::unordered_map<GameObject*, Layer*> held;
    if (!CollectHeldObjects(level, held))
        return "an object is held twice";
    if (!MountsAreSound(objects))
        return "its mounts do not make sound groups";

    std::unordered_set<Layer*> layers;
    for (uint32_t i = 0; i < level.GetLayersCount(); ++i)
        layers.insert(level.GetLayer(i));
    for (GameObject* object : objects) {
        auto found = held.find(object);
        Layer* layer = object->GetLayer();
        if (found != held.end()) {
            if (layer != nullptr && layer != found->second)
                return "an object names a layer other than the one holding it";
        } else {
            if (layer != nullptr && layers.count(layer) == 0)
                return "an object names a layer the level has not";
            // An object nothing in the level holds goes with the stream, and its cleanup
            // would take out whatever proxy or body its identifiers name in the loaded
            // engines: such an object may name none.
            if (!object->IsCleanedUp() && (object->GetCollisionId() != 0 || object->GetPhysicsId() != 0))
                return "an object no layer holds (mounted) has a collision proxy or a rigid body";
        }
    }

    Camera* listener = Camera::GetActiveListener();
    if (listener != nullptr && held.count(listener) == 0)
        return "the listening camera is held by no layer";

    std::unordered_set<uint32_t> ids;
    std::unordered_set<uint32_t> bodies;
    for (const auto& entry : held) {
        GameObject* object = entry.first;
        if (!ids.insert(object->GetID()).second)
            return "two objects share an identifier";
        if (object->GetID() != UINT32_MAX)
            next = std::max(next, object->GetID() + 1);
        if (!ValidCollisionId(object->GetCollisionId(), *m_collisionEngine))
            return "an object names an unknown collision proxy";
        const uint32_t body = object->GetPhysicsId();
        if (body != 0) {
            if (body > static_cast<uint32_t>(m_physicsEngine->GetRigidBodySlotCount()) ||
                m_physicsEngine->GetRigidBody(static_cast<int>(body)) == nullptr || !bodies.insert(body).second)
                return "an object names an unknown or shared rigid body";
        }
    }
    return nullptr;
}

const char* Game::SaveRefusal()
{
    if (!m_currentLevel)
        return nullptr;
    // The game objects the stream names, as the reader will list them: those the layers
    // hold, the listening camera, the viewports' cameras, and whatever these reach through
    // mounts.
    std::unordered_map<GameObject*, Layer*> held;
    CollectHeldObjects(*m_currentLevel, held);
    std::vector<GameObject*> objects;
    std::unordered_set<GameObject*> seen;
    const auto reach = [&objects, &seen](GameObject* object) {
        if (object != nullptr && seen.insert(object).second)
            objects.push_back(object);
    };
    for (const auto& entry : held)
        reach(entry.first);
    reach(Camera::GetActiveListener());
    for (uint32_t i = 0; i < m_currentLevel->GetViewportsCount(); ++i)
        if (Viewport* view = m_currentLevel->GetViewport(i))
            reach(view->GetCamera());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        GameObject* object = objects[i];
        for (uint32_t m = 0; m < object->GetMountsCount(); ++m)
            reach(object->GetMount(m));
        reach(object->GetMountSupport());
    }
    uint32_t next = 0;
    return GraphRefusal(objects, next);
}

// ---------------------------------------------------------------------------------------
// Recording and playback

void Game::RecordingStep(float dt)
{
    ReplayFrame frame;
    if (Input::Keyboard* keyboard = GetKeyboard().Get())
        frame.keyboardChanged = keyboard->GetChanges(frame.keyboard.indices, frame.keyboard.records);
    if (Input::Mouse* mouse = GetMouse().Get())
        frame.mouseChanged = mouse->GetChanges(frame.mouse, frame.buttons.indices, frame.buttons.records);
    if (!frame.keyboardChanged) {
        frame.keyboard.indices.clear();
        frame.keyboard.records.clear();
    }
    if (!frame.mouseChanged) {
        frame.buttons.indices.clear();
        frame.buttons.records.clear();
    }
    frame.dt = dt;
    m_replay.Append(std::move(frame));
}

bool Game::PlaybackStep(float& dt)
{
    Input::Keyboard* keyboard = GetKeyboard().Get();
    Input::Mouse* mouse = GetMouse().Get();
    if (keyboard != nullptr && keyboard->IsTriggered(keyboard->GetEscapeKey())) {
        m_playing = false;
        Load(kOnReplayStart);
        keyboard->Reset();
        keyboard->EndSettle();
        return false;
    }
    // The index is checked before a record is read: a replay without records ends at once.
    if (m_playbackIndex < 0 || static_cast<std::size_t>(m_playbackIndex) >= m_replay.GetCount()) {
        ReplayStop();
        return false;
    }
    const ReplayFrame& frame = m_replay.Get(static_cast<std::size_t>(m_playbackIndex));
    if (keyboard != nullptr) {
        if (frame.keyboardChanged) {
            keyboard->SetState(frame.keyboard.indices, frame.keyboard.records);
        } else {
            keyboard->Reset();
            keyboard->EndSettle();
        }
    }
    if (mouse != nullptr) {
        if (frame.mouseChanged)
            mouse->SetState(frame.mouse, frame.buttons.indices, frame.buttons.records);
        else
            mouse->SetState(frame.mouse, std::vector<uint8_t>(), std::vector<Input::KeyRecord>());
    }
    dt = frame.dt;
    ++m_playbackIndex;
    if (static_cast<std::size_t>(m_playbackIndex) >= m_replay.GetCount())
        ReplayStop();
    return true;
}

// ---------------------------------------------------------------------------------------
// The Saves folder

void Game::ListSaves(std::vector<Core::String>& names)
{
    const Core::String folder = GetSavesDirectory();
    std::vector<Core::String> entries;
    PAL::ListDirectory(folder.c_str(), entries);
    for (const Core::String& name : entries) {
        const Core::String path = folder + "/" + name;
        if (!PAL::IsDirectory(path.c_str()) && !PAL::IsSystemFile(path.c_str()))
            names.push_back(name);
    }
}

void Game::GetSavedGames(std::vector<Core::String>& names)
{
    names.clear();
    std::vector<Core::String> all;
    ListSaves(all);
    for (const Core::String& name : all) {
        const Core::String upper = Upper(name);
        if (!EndsWithUpper(upper, kGameSavedSuffix) && !EndsWithUpper(upper, kReplayDataSuffix))
            names.push_back(name);
    }
}

void Game::GetReplayFiles(std::vector<Core::String>& names)
{
    names.clear();
    std::vector<Core::String> all;
    ListSaves(all);
    const Core::String suffix = Upper(Core::String(kReplayDataSuffix));
    for (const Core::String& name : all) {
        const Core::String upper = Upper(name);
        if (!Core::EndsWith(upper, suffix))
            continue;
        Core::String replay = name;
        replay.erase(upper.rfind(suffix), suffix.size());
        names.push_back(replay);
    }
}

} // namespace Orvane
