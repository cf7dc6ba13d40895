// The jukebox and the sound object on OpenAL's null device, which plays in real time: the
// tests step the jukebox with the wall clock's elapsed time.
#include "KindsTestSupport.h"
#include "SoundTestFiles.h"

#include "core/Core_MemoryFile.h"
#include "core/Core_Random.h"
#include "framework/Internal_KindsServices.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_JukeBox.h"
#include "framework/Orvane_Sound.h"
#include "sound/Sound_Data.h"
#include "sound/Sound_Engine.h"
#include "sound/Sound_Source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

using namespace Orvane;

namespace {

const uint32_t kRate = 22050;

void WriteFile(const std::string& path, const SoundTest::Bytes& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class JukeBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.Init(-1, 30));
        Kinds::SetSoundEngine(&engine);
        directory = KindsTest::ScratchDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
        Kinds::SetDirectory(directory);
    }
    void TearDown() override
    {
        jukebox.Release();
        engine.Shutdown();
        Kinds::SetSoundEngine(nullptr);
        Kinds::SetDirectory("");
    }

    // A mono tone of that length under Resources/Sounds/Music; its path.
    std::string Tone(const std::string& name, double seconds, double hz)
    {
        const std::string path = directory + "/Resources/Sounds/Music/" + name;
        const uint32_t frames = static_cast<uint32_t>(seconds * kRate);
        WriteFile(path, SoundTest::Wav16(1, kRate, SoundTest::Tone16(kRate, frames, {hz}, {6000})));
        return path;
    }

    std::vector<Core::String> Tracks(int count, double seconds)
    {
        std::vector<Core::String> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(Core::String(Tone("track" + std::to_string(i) + ".wav", seconds, 300.0 + 100 * i).c_str()));
        return paths;
    }

    // Played flags set in the current playlist: each track that ends is marked, and a new
    // round clears them, so the count changes whenever another track starts.
    size_t PlayedCount() const
    {
        size_t count = 0;
        if (const Playlist* list = jukebox->GetCurrentPlaylist())
            for (size_t i = 0; i < list->GetTracksCount(); ++i)
                count += list->GetTrack(i).played ? 1 : 0;
        return count;
    }

    // Steps the jukebox with the wall clock until `until` says stop or the time runs out
    // (a deadline generous enough for a busy machine: a passing run stops at `until`);
    // answers the track index at every start of a track (also a repeated one). The state
    // is read after every step, and every step starts at most one track, so a start is
    // any change a start makes: a new track index, a new play count (a repeat), a new
    // count of played tracks, or the playing time going back. The playing time alone would
    // miss a repeat on a busy machine: a track whose whole play falls between two steps
    // never shows a playing time above 0.
    std::vector<int32_t> Run(double maxSeconds, const std::function<bool(const std::vector<int32_t>&)>& until)
    {
        std::vector<int32_t> starts;
        auto previous = std::chrono::steady_clock::now();
        const auto start = previous;
        bool sounding = false;
        int32_t lastTrack = -1;
        int32_t lastPlays = 0;
        size_t lastPlayed = 0;
        float lastElapsed = 0.0f;
        for (;;) {
            const bool now = jukebox->GetCurrentSource() != nullptr;
            if (now &&
                (!sounding || jukebox->GetCurrentTrack() != lastTrack || jukebox->GetPlays() != lastPlays ||
                 PlayedCount() != lastPlayed || jukebox->GetElapsed() < lastElapsed))
                starts.push_back(jukebox->GetCurrentTrack());
            sounding = now;
            lastTrack = jukebox->GetCurrentTrack();
            lastPlays = jukebox->GetPlays();
            lastPlayed = PlayedCount();
            lastElapsed = jukebox->GetElapsed();
            if (until(starts) || std::chrono::steady_clock::now() - start > std::chrono::duration<double>(maxSeconds))
                return starts;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto wall = std::chrono::steady_clock::now();
            jukebox->Update(std::chrono::duration<float>(wall - previous).count());
            previous = wall;
        }
    }

    SoundEngine engine;
    std::string directory;
    Core::RefPtr<JukeBox> jukebox{new JukeBox()};
};

bool Silent(const JukeBox& j)
{
    return !j.GetCurrentSource() && !j.GetFadingSource();
}

} // namespace

TEST_F(JukeBoxTest, TracksPlayInOrderAndTheMusicEndsAfterTheLast)
{
    jukebox->SetTracks(Tracks(3, 0.25));
    ASSERT_EQ(3u, jukebox->GetTracksCount());
    ASSERT_TRUE(jukebox->PlayMusic(-1));
    const std::vector<int32_t> starts = Run(30.0, [this](const std::vector<int32_t>& s) {
        return s.size() >= 3 && Silent(*jukebox);
    });
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), starts);
    EXPECT_TRUE(Silent(*jukebox));
    EXPECT_FALSE(jukebox->IsPlaying());
}

TEST_F(JukeBoxTest, RepeatStartsThePlaylistAgain)
{
    jukebox->SetTracks(Tracks(3, 0.2));
    jukebox->SetRepeat(true);
    ASSERT_TRUE(jukebox->PlayMusic(0));
    const std::vector<int32_t> starts = Run(30.0, [](const std::vector<int32_t>& s) { return s.size() >= 5; });
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 1}), starts);
    jukebox->StopMusic();
    EXPECT_EQ(-1, jukebox->GetCurrentTrack());
}

TEST_F(JukeBoxTest, ShufflePlaysEveryTrackOnceBeforeAnyTwice)
{
    Core::Random::Seed(2024);
    jukebox->SetTracks(Tracks(4, 0.15));
    jukebox->SetShuffle(true);
    jukebox->SetRepeat(true);
    ASSERT_TRUE(jukebox->PlayMusic(-1));
    const std::vector<int32_t> starts = Run(30.0, [](const std::vector<int32_t>& s) { return s.size() >= 8; });
    ASSERT_GE(starts.size(), 8u);
    for (size_t round = 0; round < 2; ++round) {
        const std::set<int32_t> distinct(starts.begin() + static_cast<long>(4 * round),
                                         starts.begin() + static_cast<long>(4 * round + 4));
        EXPECT_EQ(4u, distinct.size()) << "round " << round;
    }
}

// Shuffle chooses the next track and stands in for an index that names none; an index a
// script or a saved game names is the track that plays.
TEST_F(JukeBoxTest, WithShuffleAValidIndexPlaysItsTrackAndOnlyAnOutOfRangeOneIsDrawn)
{
    Core::Random::Seed(7);
    jukebox->SetTracks(Tracks(4, 1.0));
    jukebox->SetShuffle(true);
    const int32_t valid[] = {2, 0, 3, 1, 2};
    for (int32_t index : valid) {
        ASSERT_TRUE(jukebox->PlayMusic(index)) << index;
        EXPECT_EQ(index, jukebox->GetCurrentTrack());
    }
    std::set<int32_t> drawn;
    for (int32_t index : {-1, 4, 99, -7, 4, 4, 4, 4}) {
        ASSERT_TRUE(jukebox->PlayMusic(index)) << index;
        const int32_t track = jukebox->GetCurrentTrack();
        EXPECT_TRUE(track >= 0 && track < 4) << index << " gave " << track;
        drawn.insert(track);
    }
    EXPECT_GT(drawn.size(), 1u) << "an out-of-range index is drawn, not always made 0";
}

TEST_F(JukeBoxTest, ARepeatedTrackPlaysItsRepeatsBeforeTheNext)
{
    std::vector<Core::String> paths = Tracks(2, 0.2);
    jukebox->SetTracks(paths);
    Playlist* list = jukebox->AddPlaylist("twice");
    list->AddTrack(paths[0], jukebox->FindTrackData(paths[0]), 2);
    list->AddTrack(paths[1], jukebox->FindTrackData(paths[1]), 0);
    ASSERT_TRUE(jukebox->SetCurrentPlaylist("twice"));
    jukebox->SetFadeTime(0.1f);
    ASSERT_TRUE(jukebox->PlayMusic(0));
    const std::vector<int32_t> starts = Run(30.0, [this](const std::vector<int32_t>& s) {
        return s.size() >= 4 && Silent(*jukebox);
    });
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 1}), starts);
}

TEST_F(JukeBoxTest, PlaylistChoicesAndVolumeWithoutATrack)
{
    jukebox->SetTracks(Tracks(3, 1.0));
    // Volume without a sounding track: nothing stored.
    jukebox->SetMusicVolume(0.3f, 0.0f);
    EXPECT_EQ(1.0f, jukebox->GetMusicVolume());
    // An index past the end plays track 0.
    ASSERT_TRUE(jukebox->PlayMusic(7));
    EXPECT_EQ(0, jukebox->GetCurrentTrack());
    // With no fade time the old track goes at once, not after a division by zero.
    ASSERT_TRUE(jukebox->PlayMusic(2));
    EXPECT_EQ(2, jukebox->GetCurrentTrack());
    EXPECT_EQ(nullptr, jukebox->GetFadingSource());
    jukebox->Update(0.01f);
    EXPECT_EQ(1.0f, jukebox->GetCurrentSource()->GetGain());
    EXPECT_FALSE(jukebox->SetCurrentPlaylist("none"));
    EXPECT_TRUE(jukebox->SetCurrentPlaylist("Default"));
    EXPECT_EQ(-1, jukebox->GetCurrentTrack());
}

TEST_F(JukeBoxTest, SaveLoadSaveKeepsTheBytesThePlaylistsAndTheStoppedState)
{
    std::vector<Core::String> paths = Tracks(2, 1.0);
    jukebox->SetTracks(paths);
    Playlist* battle = jukebox->AddPlaylist("Battle");
    battle->AddTrack(paths[1], jukebox->FindTrackData(paths[1]), 3);
    jukebox->SetFadeTime(0.5f);
    jukebox->SetRepeat(true);
    const std::vector<uint8_t> first = KindsTest::Save(jukebox.Get());
    Core::RefPtr<JukeBox> loaded(dynamic_cast<JukeBox*>(KindsTest::Load(first).Get()));
    ASSERT_TRUE(loaded);
    // No fresh "Default" list on top of the saved ones, and still silent.
    EXPECT_EQ(2u, loaded->GetPlaylistsCount());
    EXPECT_EQ(Core::String("Battle"), loaded->GetPlaylist(1)->GetName());
    ASSERT_EQ(1u, loaded->GetPlaylist(1)->GetTracksCount());
    EXPECT_EQ(3, loaded->GetPlaylist(1)->GetTrack(0).repeatCount);
    EXPECT_FALSE(loaded->IsPlaying());
    EXPECT_EQ(-1, loaded->GetCurrentTrack());
    EXPECT_EQ(first, KindsTest::Save(loaded.Get()));
}

TEST_F(JukeBoxTest, APlayingJukeboxComesBackPlaying)
{
    jukebox->SetTracks(Tracks(2, 2.0));
    ASSERT_TRUE(jukebox->PlayMusic(1));
    const std::vector<uint8_t> first = KindsTest::Save(jukebox.Get());
    jukebox->StopMusic();
    Core::RefPtr<JukeBox> loaded(dynamic_cast<JukeBox*>(KindsTest::Load(first).Get()));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsPlaying());
    EXPECT_EQ(1, loaded->GetCurrentTrack());
    EXPECT_EQ(first, KindsTest::Save(loaded.Get()));
}

TEST_F(JukeBoxTest, SavedTrackPathsStayInsideResources)
{
    Tone("Theme.wav", 0.1, 440);
    struct Case { std::string path; std::string saved; } cases[] = {
        {directory + "/Resources/Sounds/Music/Theme.wav", "\\Resources\\Sounds\\Music\\Theme.wav"},
        {"C:\\Game\\resources\\Sounds\\x.ogg", "\\resources\\Sounds\\x.ogg"},
        // No resources folder in the path: the file of that name under Resources, any case.
        {"/elsewhere/THEME.WAV", "\\Resources\\Sounds\\Music\\Theme.wav"},
        {"/elsewhere/missing.ogg", "\\Resources\\missing.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.saved, std::string(JukeBox::SavedTrackPath(Core::String(c.path.c_str())).c_str()));
    }
    // A record whose track path leaves Resources fails the load.
    for (const char* stored : {"\\Resources\\..\\..\\etc\\passwd", "/etc/passwd", "\\Resources\\"}) {
        SCOPED_TRACE(stored);
        Core::MemoryFile out;
        out.WriteByte(1);
        Core::WriteString(out, "Orvane::JukeBox");
        out.WriteInt32(1);
        out.WriteUInt32(1);
        Core::WriteString(out, stored);
        out.WriteInt32(0);
        const std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
        EXPECT_EQ(nullptr, KindsTest::Load(bytes).Get());
    }
}

namespace {

// Counts the script-update hook: the sound object must run it once per frame.
class CountingSound : public Sound {
public:
    using Sound::Sound;
    void UpdateScript(float dt) override
    {
        ++scriptUpdates;
        Sound::UpdateScript(dt);
    }
    int scriptUpdates = 0;
};

} // namespace

TEST_F(JukeBoxTest, SoundObjectPlaysOnceThenLetsItsSourceGo)
{
    const Core::String path(Tone("beep.wav", 0.15, 880).c_str());
    Core::RefPtr<CountingSound> sound(new CountingSound(path, 0, 10.0f, false, 0.0f, false));
    ASSERT_NE(nullptr, sound->GetSoundData());
    EXPECT_TRUE(sound->Play(false));
    EXPECT_FALSE(sound->Play(false)); // already playing
    EXPECT_TRUE(sound->Play(true));   // restarted
    sound->SetVolume(-1.0f);
    sound->SetPitch(0.0f);
    EXPECT_EQ(1.0f, sound->GetVolume());
    EXPECT_EQ(1.0f, sound->GetPitch());
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    while (sound->GetSource() && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sound->Update(0.01f);
        ++frames;
    }
    EXPECT_EQ(nullptr, sound->GetSource());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(frames, sound->scriptUpdates);
    EXPECT_TRUE(sound->Play(false)); // a new source, from the start
    EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(JukeBoxTest, SmallSoundsShareTheirDataLargeOnesStreamEach)
{
    const Core::String small(Tone("small.wav", 0.1, 500).c_str());
    const Core::String large(Tone("large.wav", 8.0, 500).c_str()); // 352,800 PCM bytes
    Core::RefPtr<Sound> a(new Sound(small, 0, 10.0f, false, 0.0f, false));
    Core::RefPtr<Sound> b(new Sound(small, 0, 10.0f, false, 0.0f, false));
    EXPECT_EQ(a->GetSoundData(), b->GetSoundData());
    Core::RefPtr<Sound> c(new Sound(large, 0, 10.0f, false, 0.0f, false));
    Core::RefPtr<Sound> d(new Sound(large, 0, 10.0f, false, 0.0f, false));
    ASSERT_NE(nullptr, c->GetSoundData());
    EXPECT_NE(c->GetSoundData(), d->GetSoundData());
}

TEST_F(JukeBoxTest, ASavedPlayingSoundPlaysAgainAfterTheLoad)
{
    const Core::String path(Tone("hum.wav", 1.0, 300).c_str());
    Core::RefPtr<Sound> sound(new Sound(path, 2, 25.0f, true, 0.0f, false));
    sound->SetVolume(0.5f);
    ASSERT_TRUE(sound->Play(false));
    const std::vector<uint8_t> first = KindsTest::Save(sound.Get());
    sound->Stop();
    Core::RefPtr<Sound> loaded(dynamic_cast<Sound*>(KindsTest::Load(first).Get()));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsPlaying());
    EXPECT_EQ(0.5f, loaded->GetVolume());
    EXPECT_EQ(25.0f, loaded->GetIntensity());
    EXPECT_EQ(2, loaded->GetMode());
    EXPECT_EQ(first, KindsTest::Save(loaded.Get()));
    // The saved name keeps the folders below Sounds.
    const std::string bytes(first.begin(), first.end());
    EXPECT_NE(std::string::npos, bytes.find("Music\\hum.wav"));
}

TEST_F(JukeBoxTest, PositionalSoundWithoutAListenerSitsAtDepthZero)
{
    Camera::LoadActiveListener(*[] {
        static Core::MemoryFile none;
        none.ClearBuffer();
        none.WriteObject(nullptr);
        return &none;
    }());
    const Core::String path(Tone("tick.wav", 1.0, 700).c_str());
    Core::RefPtr<Sound> sound(new Sound(path, 1, 10.0f, true, 0.0f, false));
    sound->SetPosition(Math::Vector2D(4, 5));
    ASSERT_TRUE(sound->Play(false));
    sound->Update(0.01f);
    ASSERT_NE(nullptr, sound->GetSource());
    EXPECT_EQ(10.0f, sound->GetSource()->GetReferenceDistance());
    EXPECT_FALSE(sound->GetSource()->IsSourceRelative());
}

TEST_F(JukeBoxTest, HugeTrackAndPlaylistCountsFailTheLoad)
{
    auto record = [](uint32_t tracks, int32_t playlists) {
        Core::MemoryFile out;
        out.WriteByte(1);
        Core::WriteString(out, "Orvane::JukeBox");
        out.WriteInt32(1);
        out.WriteUInt32(tracks);
        out.WriteInt32(playlists);
        for (int i = 0; i < 40; ++i)
            out.WriteByte(0);
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
    };
    EXPECT_EQ(nullptr, KindsTest::Load(record(0x7FFFFFFF, 0)).Get());
    EXPECT_EQ(nullptr, KindsTest::Load(record(0, 0x7FFFFFFF)).Get());
    EXPECT_EQ(nullptr, KindsTest::Load(record(0, -1)).Get());
    // The same record with sane counts (no tracks, no playlists) loads.
    Core::RefPtr<Core::Object> sane(KindsTest::Load(record(0, 0)).Get());
    EXPECT_TRUE(sane);
}
