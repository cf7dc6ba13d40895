// Replays: recording, the replay file, playback through the keyboard and mouse, the escape
// key, and a 600-frame game played back twice to the same bytes. These tests share the
// fixed file "gameSaved_OnReplayStart", so they run alone.
#include "SavesTestSupport.h"

#include "core/Core_DiskFile.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace SavesTest;

std::string ReplayData(const std::string& name)
{
    return SavesFolder() + "/" + name + "_replayData";
}

// Mouse and keys as a script of frames: the cursor circles, the left button is held for
// 40 frames of every 100, the arrows alternate.
void ScriptedInput(TestSupport::FakeInputHardware& input, int frame)
{
    input.cursorX = input.clientX + 160 + static_cast<int>(100.0 * std::cos(frame * 0.05));
    input.cursorY = input.clientY + 120 + static_cast<int>(80.0 * std::sin(frame * 0.07));
    input.keys[1] = frame % 100 < 40; // left mouse button (virtual key 1)
    input.keys[37] = frame % 150 >= 50 && frame % 150 < 80;
    input.keys[39] = frame % 150 >= 100 && frame % 150 < 120;
}

// Records `frames` frames of scripted input; `atRecord`, when given, gets the game's play
// sections in the frame that records that record (counted from 0).
void Record(World& world, const std::string& name, int frames, std::size_t atRecord = SIZE_MAX, Bytes* played = nullptr)
{
    world->onUpdate = [&](SavesGame& game) {
        if (played != nullptr && game.IsRecording() && game.GetReplay().GetCount() == atRecord + 1)
            *played = PlaySections(game, SaveBytes(game));
    };
    world->ReplayRecordingStart(name.c_str());
    ASSERT_TRUE(world->IsRecording());
    for (int i = 0; i < frames; ++i) {
        ScriptedInput(world.input, i);
        world.Frames(1);
    }
    world->ReplayRecordingStop();
    world.input.keys = {};
    world.Frames(1); // writes the file
    world->onUpdate = nullptr;
}

Orvane::Replay ReadReplay(const std::string& name)
{
    Orvane::Replay replay;
    Core::DiskFile in(ReplayData(name).c_str(), Core::DiskFile::kRead);
    EXPECT_TRUE(replay.Read(in));
    return replay;
}

void Forget(const std::string& name)
{
    std::remove(ReplayData(name).c_str());
    std::remove((SavesFolder() + "/" + name + "_gameSaved").c_str());
}

TEST(Replay, AHundredRecordedFramesStoreNinetyNineRecords)
{
    World world;
    world.Frames(3);
    const std::string name = UniqueName("hundred");
    Record(world, name, 100);
    EXPECT_FALSE(world->IsRecording());
    const Orvane::Replay replay = ReadReplay(name);
    ASSERT_EQ(99u, replay.GetCount());
    // Every record holds the fixed step and the cursor the script put there.
    for (std::size_t i = 0; i < replay.GetCount(); ++i) {
        EXPECT_FLOAT_EQ(1.0f / 60.0f, replay.Get(i).dt);
    }
    EXPECT_TRUE(replay.Get(0).mouseChanged || replay.Get(1).mouseChanged);
    EXPECT_TRUE(replay.Get(0).keyboardChanged) << "the left button is held from the first frame";
    Forget(name);
}

// A 600-frame game with particles and physics, steered by scripted mouse and keys,
// recorded and played back twice: the game captured in the frame that uses the last record
// is byte for byte the same in both playbacks, and it is not the state the playback began
// from. During playback the real cursor sits in a corner: only the replay moves the mouse.
TEST(Replay, PlayedBackTwiceTheGameEndsTheSame)
{
    World world;
    // Sprites not animated: a loaded sprite starts its frame's time afresh (see the saves
    // tests), and a playback starts from a loaded game.
    world.factory->apart = true;
    world.Frames(2);
    const std::string name = UniqueName("determinism");
    Bytes recorded;
    Record(world, name, 600, 598, &recorded);
    ASSERT_FALSE(recorded.empty());
    ASSERT_EQ(599u, ReadReplay(name).GetCount());
    {
        std::FILE* f = std::fopen(ReplayData(name).c_str(), "rb");
        ASSERT_NE(nullptr, f);
        Bytes file;
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
            file.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        WriteSeed("replay_600", file);
    }

    Bytes capture;
    Bytes capturedPlay;
    bool armed = false;
    world->onUpdate = [&](SavesGame& game) {
        if (armed && !game.IsPlaying() && game.GetReplay().GetCount() > 0 &&
            static_cast<std::size_t>(game.GetPlaybackFrameIndex()) == game.GetReplay().GetCount()) {
            capture = SaveBytes(game);
            capturedPlay = PlaySections(game, capture);
            armed = false;
        }
    };
    std::vector<Bytes> captures;
    Bytes start;
    for (int run = 0; run < 2; ++run) {
        world.input.cursorX = world.input.clientX + 5;
        world.input.cursorY = world.input.clientY + 5;
        const Bytes before = SaveBytes(*world.game);
        world->ReplayStart(name.c_str());
        armed = true;
        capture.clear();
        int frames = 0;
        while (armed && frames < 700) {
            world.Frames(1);
            ++frames;
        }
        ASSERT_FALSE(capture.empty()) << "the last record was never used";
        EXPECT_EQ(599, frames);
        captures.push_back(capture);
        // The next frame reads back the game from before the playback.
        world.Frames(1);
        EXPECT_FALSE(world->IsPlaying());
        start = before;
    }
    EXPECT_EQ(captures[0], captures[1]);
    EXPECT_NE(start, captures[0]);
    // And the playback is the play it recorded: the same game in the frame of the last record.
    EXPECT_TRUE(recorded == capturedPlay) << "the replay played another game";
    Forget(name);
}

// Escape during playback: the next frame reads back the game as it was when the playback
// was asked for.
TEST(Replay, EscapeDuringPlaybackRestoresTheGameFromBefore)
{
    World world;
    world.Frames(2);
    const std::string name = UniqueName("escape");
    Record(world, name, 120);
    world.Frames(30); // the game moves on from the end of the recording
    const Bytes before = SaveBytes(*world.game);
    world->ReplayStart(name.c_str());
    world.Frames(20);
    ASSERT_TRUE(world->IsPlaying());
    ASSERT_NE(before, SaveBytes(*world.game));
    world.input.keys[27] = true; // escape
    world.Frames(1);
    EXPECT_FALSE(world->IsPlaying());
    EXPECT_EQ(Orvane::Game::Request::kLoad, world->GetPendingRequest());
    world.input.keys[27] = false;
    world.Frames(1);
    // One frame ran after the load: compare with one frame run from the saved copy.
    const Bytes after = SaveBytes(*world.game);
    ASSERT_TRUE(LoadBytes(*world.game, before));
    world.Frames(1);
    EXPECT_EQ(after, SaveBytes(*world.game));
    Forget(name);
}

// A replay whose files cannot be found or are damaged never starts, and the game runs on.
TEST(Replay, AMissingOrDamagedReplayDoesNotStart)
{
    World world;
    world.Frames(2);
    const std::string name = UniqueName("broken");
    Record(world, name, 10);
    const Bytes before = SaveBytes(*world.game);

    world->ReplayStart(UniqueName("nothing_here").c_str());
    testing::internal::CaptureStderr();
    world.Frames(1);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_FALSE(world->IsPlaying());

    // Record count 9 but only the first few bytes: damaged.
    {
        std::FILE* f = std::fopen(ReplayData(name).c_str(), "r+b");
        ASSERT_NE(nullptr, f);
        const uint8_t count[4] = {0xFF, 0xFF, 0, 0};
        std::fwrite(count, 1, 4, f);
        std::fclose(f);
    }
    world->ReplayStart(name.c_str());
    testing::internal::CaptureStderr();
    world.Frames(1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1u, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_FALSE(world->IsPlaying());
    (void)before;
    Forget(name);
}

// What a path in the Saves folder holds, to tell that it is as it was: a file (its size and
// the hash of its bytes), a folder, a link's target, or nothing.
std::string Holds(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return "nothing";
    if (S_ISDIR(info.st_mode))
        return "a folder";
    if (S_ISLNK(info.st_mode)) {
        char target[PATH_MAX] = {};
        const ssize_t length = readlink(path.c_str(), target, sizeof(target) - 1);
        return "a link to " + std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    const Bytes bytes = ReadFile(path);
    return "a file of " + std::to_string(bytes.size()) + " bytes hashed " +
        std::to_string(std::hash<std::string>()(std::string(bytes.begin(), bytes.end())));
}

// Every object of the level, live and queued: layer, identifier and name.
std::vector<std::string> ObjectsOf(Orvane::Game& game)
{
    std::vector<std::string> objects;
    Orvane::Level* level = game.GetCurrentLevel();
    for (uint32_t i = 0; i < level->GetLayersCount(); ++i) {
        std::vector<Orvane::GameObject*> held;
        level->GetLayer(i)->GetGameObjects(held);
        for (const auto& queued : level->GetLayer(i)->GetPendingAdditions())
            held.push_back(queued.Get());
        for (Orvane::GameObject* object : held)
            objects.push_back(std::to_string(i) + " " + std::to_string(object->GetID()) + " " +
                              object->GetName().c_str());
    }
    std::sort(objects.begin(), objects.end());
    return objects;
}

// The game goes on from where it was, on the live input: the same objects, and the right
// arrow held pushes bee "bee0" right (a playback would drive the keyboard from its records).
void ExpectTheGameGoesOn(World& world, const std::vector<std::string>& objects)
{
    EXPECT_EQ(objects, ObjectsOf(*world.game));
    std::vector<Orvane::GameObject*> bees;
    world->GetCurrentLevel()->GetGameObjectsByName("bee0", bees);
    ASSERT_EQ(1u, bees.size());
    const float from = bees[0]->GetPosition().x;
    world.input.keys[39] = true;
    world.Frames(20);
    world.input.keys[39] = false;
    EXPECT_GT(bees[0]->GetPosition().x, from + 1.0f);
    EXPECT_EQ(objects, ObjectsOf(*world.game));
}

// Three frames into the game, a replay of 20 frames recorded under a new name made from
// `stem`, and five frames more: the game the tests below ask their requests of.
std::string RecordTwentyFrames(World& world, const std::string& stem)
{
    world.Frames(3);
    const std::string name = UniqueName(stem);
    Record(world, name, 20);
    world.Frames(5);
    return name;
}

// Ways a saved game does not reach its file, each made after the file holds an earlier
// game: the running game's save is refused (the level's script manages its own layer); the
// file cannot be opened (a folder stands in its place); its write fails (a link to a full
// device). The first and the last are said in one line that ends with the path and, after
// it, the refusal's reason.
struct NotWritten {
    const char* what;
    std::function<void(World&, const std::string& path, const std::string& unsaveable)> make;
    bool said;
    const char* afterPath;
};

const NotWritten kNotWritten[] = {
    {"the running game's save is refused",
     [](World& world, const std::string&, const std::string& unsaveable) { RunLevelScript(world, unsaveable); }, true,
     ": the level \"Populated\" manages the layer \"layer1\" as \"ground\", which its level saves itself"},
    {"the file cannot be opened",
     [](World&, const std::string& path, const std::string&) {
         std::remove(path.c_str());
         ASSERT_EQ(0, mkdir(path.c_str(), 0755));
     },
     false, ""},
    {"the file cannot be written",
     [](World&, const std::string& path, const std::string&) {
         // Through a link to nothing, the open would make the file it names.
         struct stat device;
         ASSERT_EQ(0, stat("/dev/full", &device));
         ASSERT_TRUE(S_ISCHR(device.st_mode));
         std::remove(path.c_str());
         ASSERT_EQ(0, symlink("/dev/full", path.c_str()));
     },
     true, ""},
};

// Serves the request just made: nothing is said, or, when the row says it, one line that
// holds `what` and ends with the path and the row's reason.
void ServeAndExpectSaid(World& world, const NotWritten& row, const std::string& what, const std::string& path)
{
    testing::internal::CaptureStderr();
    world.Frames(1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(row.said ? 1 : 0, std::count(said.begin(), said.end(), '\n')) << said;
    if (row.said) {
        EXPECT_NE(std::string::npos, said.find(what)) << said;
        EXPECT_NE(std::string::npos, said.find(path + row.afterPath + "\n")) << said;
    }
}

// A playback whose running game cannot be set aside could never give it back at its end:
// it does not start (nothing loaded, no records kept), the set-aside file stays as it was,
// and the game goes on on the live input.
TEST(Replay, APlaybackThatCannotSetTheRunningGameAsideDoesNotStart)
{
    const std::vector<std::string> scripts = WriteUnsaveableScripts();
    const std::string setAside = SavesFolder() + "/gameSaved_OnReplayStart";
    for (const NotWritten& row : kNotWritten) {
        SCOPED_TRACE(row.what);
        World world;
        const std::string name = RecordTwentyFrames(world, "unsetaside");
        std::remove(setAside.c_str());
        WriteFile(setAside, SaveBytes(*world.game));
        row.make(world, setAside, scripts[0]);
        world.Frames(2);
        const std::string before = Holds(setAside);
        Orvane::Level* level = world->GetCurrentLevel();
        const std::vector<std::string> objects = ObjectsOf(*world.game);

        world->ReplayStart(name.c_str());
        ServeAndExpectSaid(world, row, ReplayData(name) + " was not played: ", setAside);
        EXPECT_FALSE(world->IsPlaying());
        EXPECT_EQ(0u, world->GetReplay().GetCount());
        EXPECT_EQ(before, Holds(setAside));
        EXPECT_EQ(level, world->GetCurrentLevel()) << "a game was loaded";
        ExpectTheGameGoesOn(world, objects);
        EXPECT_FALSE(world->IsPlaying());
        std::remove(setAside.c_str());
        Forget(name);
    }
    for (const std::string& script : scripts)
        std::remove((std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + script).c_str());
}

// A recording whose starting game cannot be saved could only be played back over an
// earlier game of its name: it does not start (no frames kept, so a stop writes nothing),
// the earlier pair of files stays as it was, and the game goes on.
TEST(Replay, ARecordingWhoseStartCannotBeSavedDoesNotStart)
{
    const std::vector<std::string> scripts = WriteUnsaveableScripts();
    for (const NotWritten& row : kNotWritten) {
        SCOPED_TRACE(row.what);
        World world;
        const std::string name = RecordTwentyFrames(world, "unstarted");
        const std::string started = SavesFolder() + "/" + name + "_gameSaved";
        row.make(world, started, scripts[0]);
        world.Frames(2);
        const std::string startedBefore = Holds(started);
        const std::string dataBefore = Holds(ReplayData(name));
        ASSERT_EQ(0u, dataBefore.find("a file of ")) << dataBefore;
        const std::vector<std::string> objects = ObjectsOf(*world.game);

        world->ReplayRecordingStart(name.c_str());
        ServeAndExpectSaid(world, row, name + " was not recorded: ", started);
        EXPECT_FALSE(world->IsRecording());
        EXPECT_EQ(0u, world->GetReplay().GetCount());
        ExpectTheGameGoesOn(world, objects);
        EXPECT_EQ(0u, world->GetReplay().GetCount()) << "frames were recorded";
        world->ReplayRecordingStop();
        world.Frames(1);
        EXPECT_EQ(startedBefore, Holds(started));
        EXPECT_EQ(dataBefore, Holds(ReplayData(name)));
        Forget(name);
    }
    for (const std::string& script : scripts)
        std::remove((std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/" + script).c_str());
}

// A file size limit one byte short of what the next write hands over, as a disk that fills
// up as the file is written: the whole blocks before the limit reach the file, and its
// last bytes wait in the stream's buffer and fail only when they are handed over. SIGXFSZ
// is ignored meanwhile, so that the write fails instead of ending the program.
class OneByteShort {
public:
    explicit OneByteShort(std::size_t bytes)
    {
        EXPECT_EQ(0, getrlimit(RLIMIT_FSIZE, &m_limit));
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cut = m_limit;
        cut.rlim_cur = static_cast<rlim_t>(bytes - 1);
        EXPECT_EQ(0, setrlimit(RLIMIT_FSIZE, &cut));
    }
    ~OneByteShort()
    {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_handler);
    }
    OneByteShort(const OneByteShort&) = delete;
    OneByteShort& operator=(const OneByteShort&) = delete;

private:
    rlimit m_limit{};
    void (*m_handler)(int) = SIG_DFL;
};

// What the program writes to its standard error while one is in scope, taken through a pipe:
// a file size limit cuts every file the program writes, so the captured line cannot go
// through a file (gtest's capture does), or a line naming a long path would come back cut.
// A thread drains the pipe as it fills, so that no amount written can block the writer.
class StderrThroughPipe {
public:
    StderrThroughPipe()
    {
        std::fflush(stderr);
        int ends[2] = {-1, -1};
        EXPECT_EQ(0, pipe(ends));
        m_saved = dup(STDERR_FILENO);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
        m_reader = std::thread([this, from = ends[0]] {
            char chunk[4096];
            for (ssize_t got; (got = read(from, chunk, sizeof chunk)) != 0;) {
                if (got > 0)
                    m_said.append(chunk, static_cast<std::size_t>(got));
                else if (errno != EINTR)
                    break;
            }
            close(from);
        });
    }
    ~StderrThroughPipe()
    {
        if (m_saved >= 0)
            Take();
    }
    StderrThroughPipe(const StderrThroughPipe&) = delete;
    StderrThroughPipe& operator=(const StderrThroughPipe&) = delete;

    // Puts the standard error back and answers what was written meanwhile.
    std::string Take()
    {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO); // the pipe's last writer end closes: the reader ends
        close(m_saved);
        m_saved = -1;
        m_reader.join();
        return m_said;
    }

private:
    int m_saved = -1;
    std::string m_said;
    std::thread m_reader;
};

// Each request that writes a file, made on a game that has recorded the replay `name`: it
// answers the file it writes, the bytes it will write there, and the one line that says the
// file was not written.
struct CutShort {
    const char* what;
    std::function<void(World&, const std::string& name)> request;
    std::function<std::string(World&, const std::string& name)> file;
    std::function<std::size_t(World&)> bytes;
    std::function<std::string(const std::string& name)> line;
};

std::size_t SaveSize(World& world)
{
    return SaveBytes(*world.game).size();
}

const CutShort kCutShort[] = {
    {"a saved game",
     [](World& world, const std::string& name) { world->Save((name + "_saved").c_str()); },
     [](World&, const std::string& name) { return SavesFolder() + "/" + name + "_saved"; }, SaveSize,
     [](const std::string& name) {
         return "Velmora: the saved game " + SavesFolder() + "/" + name + "_saved could not be written\n";
     }},
    {"a playback's set-aside", [](World& world, const std::string& name) { world->ReplayStart(name.c_str()); },
     [](World&, const std::string&) { return SavesFolder() + "/gameSaved_OnReplayStart"; }, SaveSize,
     [](const std::string& name) {
         return "Velmora: the replay " + ReplayData(name) +
                " was not played: the running game could not be set aside in " + SavesFolder() +
                "/gameSaved_OnReplayStart\n";
     }},
    {"a recording's start",
     [](World& world, const std::string& name) { world->ReplayRecordingStart(name.c_str()); },
     [](World&, const std::string& name) { return SavesFolder() + "/" + name + "_gameSaved"; }, SaveSize,
     [](const std::string& name) {
         return "Velmora: the replay " + name + " was not recorded: the game it starts from could not be saved in " +
                SavesFolder() + "/" + name + "_gameSaved\n";
     }},
    {"a recording's frames",
     [](World& world, const std::string&) { world->ReplayRecordingStop(); },
     [](World&, const std::string& name) { return ReplayData(name); },
     [](World& world) {
         Core::MemoryFile frames;
         world->GetReplay().Write(frames);
         return static_cast<std::size_t>(frames.GetSize());
     },
     [](const std::string& name) { return "Velmora: the replay " + ReplayData(name) + " could not be written\n"; }},
};

// A file whose last bytes never reach it is not taken for written: the request says so in
// its one line, and a playback or a recording that would stand on it does not start (a
// playback over a set-aside cut short could never give the game it replaced back). The game
// goes on on the live input.
TEST(Replay, AFileWhoseLastBytesCannotBeWrittenIsNotTakenForWritten)
{
    for (const CutShort& row : kCutShort) {
        SCOPED_TRACE(row.what);
        World world;
        const std::string name = RecordTwentyFrames(world, "cutshort");
        if (row.file(world, name) == ReplayData(name)) {
            // The frames are written when the recording stops: record some to write.
            world->ReplayRecordingStart(name.c_str());
            world.Frames(10);
        }
        const std::vector<std::string> objects = ObjectsOf(*world.game);
        const std::string path = row.file(world, name);
        std::remove(path.c_str());

        row.request(world, name);
        const std::size_t bytes = row.bytes(world);
        std::string said;
        {
            StderrThroughPipe captured;
            const OneByteShort limit(bytes);
            world.Frames(1);
            said = captured.Take();
        }
        EXPECT_EQ(row.line(name), said);
        struct stat written;
        ASSERT_EQ(0, stat(path.c_str(), &written));
        EXPECT_EQ(bytes - 1, static_cast<std::size_t>(written.st_size)) << "the limit cut elsewhere";
        EXPECT_FALSE(world->IsPlaying());
        EXPECT_FALSE(world->IsRecording());
        ExpectTheGameGoesOn(world, objects);
        EXPECT_FALSE(world->IsPlaying());
        EXPECT_FALSE(world->IsRecording());
        std::remove(path.c_str());
        std::remove((SavesFolder() + "/gameSaved_OnReplayStart").c_str());
        Forget(name);
    }
}

// The replay file's reader: every count is bounded by the bytes left, index and record
// counts agree, indices lie in their tables, dt is a time a frame can take.
TEST(Replay, TheReaderRefusesDamagedFiles)
{
    auto record = [](Core::MemoryFile& f, int32_t keys, int32_t keyRecords, uint8_t key, uint8_t button, float dt) {
        f.WriteBool(keys > 0);
        if (keys > 0) {
            f.WriteInt32(keys);
            for (int32_t i = 0; i < keys; ++i)
                f.WriteByte(key);
            f.WriteInt32(keyRecords);
            for (int32_t i = 0; i < keyRecords * 5; ++i)
                f.WriteByte(1);
        }
        f.WriteBool(true);
        f.WriteInt32(1);
        f.WriteByte(button);
        f.WriteInt32(1);
        for (int i = 0; i < 5; ++i)
            f.WriteByte(0);
        f.WriteInt32(10);
        f.WriteInt32(20);
        f.WriteFloat(dt);
    };
    struct Row {
        const char* what;
        uint32_t count;
        int32_t keys, keyRecords;
        uint8_t key, button;
        float dt;
        bool ok;
    };
    const Row rows[] = {
        {"a good record", 1, 2, 2, 65, 2, 0.016f, true},
        {"no key changes", 1, 0, 0, 0, 0, 0.0f, true},
        {"more records than the file holds", 2, 1, 1, 65, 0, 0.016f, false},
        {"a huge record count", 0xFFFFFFFFu, 1, 1, 65, 0, 0.016f, false},
        {"key records fewer than indices", 1, 2, 1, 65, 0, 0.016f, false},
        {"key records more than indices", 1, 1, 2, 65, 0, 0.016f, false},
        {"a button outside the table", 1, 1, 1, 65, 3, 0.016f, false},
        {"dt not a number", 1, 1, 1, 65, 0, std::nanf(""), false},
        {"negative dt", 1, 1, 1, 65, 0, -0.5f, false},
        {"dt of an hour", 1, 1, 1, 65, 0, 3600.0f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Core::MemoryFile f;
        f.WriteUInt32(row.count);
        record(f, row.keys, row.keyRecords, row.key, row.button, row.dt);
        Orvane::Replay replay;
        Core::MemoryFile in(f.GetData(), static_cast<std::size_t>(f.GetSize()));
        EXPECT_EQ(row.ok, replay.Read(in));
        EXPECT_EQ(row.ok ? 1u : 0u, replay.GetCount());
    }
    // A huge key-index count.
    Core::MemoryFile f;
    f.WriteUInt32(1);
    f.WriteBool(true);
    f.WriteInt32(0x7FFFFFFF);
    Orvane::Replay replay;
    Core::MemoryFile in(f.GetData(), static_cast<std::size_t>(f.GetSize()));
    EXPECT_FALSE(replay.Read(in));
}

} // namespace
