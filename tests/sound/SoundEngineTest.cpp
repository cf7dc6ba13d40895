// The sound engine on OpenAL's "null" device: it mixes in real time and discards the
// result, so sources play, end and are refilled at their real pace.

#include "SoundTestFiles.h"
#include "pal/PAL_ThreadManager.h"
#include "sound/Sound_Engine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

using namespace SoundTest;

namespace
{
// The suite runs with ALSOFT_DRIVERS=null; the same when the executable is run by hand.
const int kNullDevice = setenv("ALSOFT_DRIVERS", "null", 0);

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool WaitFor(const std::function<bool()>& condition, double seconds)
{
    const auto start = Clock::now();
    while (!condition())
    {
        // Held up past the deadline (a busy machine), the state may have come meanwhile.
        if (SecondsSince(start) > seconds)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The sound the device has mixed since it opened, in seconds. OpenAL's mixer keeps the
// device's pace only on average: on a busy machine it falls behind and then mixes what is
// due in one burst, so a stream may be played out in less time on the wall clock than its
// length. Measured in mixed sound, a stream lasts at least its length.
double MixedSeconds()
{
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    const auto getInteger64 =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    ALCint64SOFT clock = -1;
    if (getInteger64 != nullptr && alcIsExtensionPresent(device, "ALC_SOFT_device_clock") == ALC_TRUE)
        getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &clock);
    EXPECT_GE(clock, 0) << "the device does not tell its clock";
    return static_cast<double>(clock) / 1e9;
}

ALint SourceInt(const SoundSource* source, ALenum parameter)
{
    ALint value = -1;
    alGetSourcei(source->GetALName(), parameter, &value);
    return value;
}

ALint BufferSize(const SoundData* data, uint32_t index)
{
    ALint size = -1;
    alGetBufferi(data->GetBufferNames()[index], AL_SIZE, &size);
    return size;
}

// A mono 16-bit tone of the given length at 8000 Hz.
std::string ToneWav(const std::string& name, double seconds, uint32_t rate = 8000)
{
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    return WriteTemp(name, Wav16(1, rate, Tone16(rate, frames, {440}, {6000})));
}

class SoundEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, kNullDevice);
        ASSERT_TRUE(engine.Init(-1, 30));
    }

    SoundEngine engine;
};
} // namespace

TEST(SoundEngineLife, InitOpensTheDefaultDeviceForAnyIndexOutOfRange)
{
    for (int index : {-1, 0, 99})
    {
        SCOPED_TRACE(index);
        SoundEngine engine;
        ASSERT_FALSE(engine.GetDeviceNames().empty());
        EXPECT_FALSE(engine.IsRunning());
        EXPECT_EQ(0.0f, engine.GetSpeedOfSound());

        ASSERT_TRUE(engine.Init(index, 30));
        EXPECT_TRUE(engine.IsRunning());
        EXPECT_FALSE(engine.Init(index, 30));
        EXPECT_EQ(30, engine.GetUpdatePeriod());
        EXPECT_NEAR(343.3f, engine.GetSpeedOfSound(), 0.01f);
        EXPECT_FALSE(engine.GetVendor().empty());
        EXPECT_FALSE(engine.GetVersion().empty());
        ASSERT_NE(nullptr, engine.GetDefaultSource());
        EXPECT_EQ(SoundSource::ModeNone, engine.GetDefaultSource()->GetMode());
        EXPECT_TRUE(engine.GetDefaultSource()->IsSourceRelative());
        EXPECT_EQ(1u, engine.GetSourceCount());
        EXPECT_EQ(1, engine.GetThreadCount());
        ALint model = 0;
        alGetIntegerv(AL_DISTANCE_MODEL, &model);
        EXPECT_EQ(AL_INVERSE_DISTANCE_CLAMPED, model);

        engine.Shutdown();
        EXPECT_FALSE(engine.IsRunning());
        EXPECT_TRUE(engine.GetVendor().empty());
        EXPECT_EQ(0.0f, engine.GetSpeedOfSound());
        EXPECT_EQ(0u, engine.GetSourceCount());
        EXPECT_TRUE(WaitFor([&] { return engine.GetThreadCount() == 0; }, 10.0));
    }
}

TEST(SoundEngineLife, TwoHundredStartStopCyclesLeaveNoThreadBehind)
{
    const std::string path = ToneWav("cycle.wav", 0.05);
    const int before = PAL::ThreadManager::GetLiveThreadCount();
    SoundEngine kept;
    for (int cycle = 0; cycle < 200; ++cycle)
    {
        SCOPED_TRACE(cycle);
        // Alternately a long-lived engine restarted and a fresh engine destroyed while
        // a sound plays.
        if (cycle % 2 == 0)
        {
            ASSERT_TRUE(kept.Init(-1, 1));
            SoundSource* source = kept.CreateSource(kept.LoadSound(path.c_str(), 0.0f), true, false);
            ASSERT_NE(nullptr, source);
            ASSERT_TRUE(kept.Play(source));
            kept.Shutdown();
            ASSERT_FALSE(kept.IsRunning());
            ASSERT_EQ(0u, kept.GetSoundDataCount());
        }
        else
        {
            SoundEngine fresh;
            ASSERT_TRUE(fresh.Init(-1, 1));
            SoundSource* source = fresh.CreateSource(fresh.LoadSound(path.c_str(), 0.0f), true, false);
            ASSERT_NE(nullptr, source);
            ASSERT_TRUE(fresh.Play(source));
        }
    }
    EXPECT_TRUE(WaitFor([&] { return PAL::ThreadManager::GetLiveThreadCount() == before; }, 10.0));
}

// A game opens its device in the background and goes on with its first frame. A sound
// loaded and played at once, before the device is up, plays once it is; the listener
// settings made while it opens reach the device; an engine dropped while its device opens
// leaves no thread behind.
TEST(SoundEngineLife, TheDeviceOpensInTheBackgroundAndLosesNothingAskedMeanwhile)
{
    const std::string path = ToneWav("early.wav", 0.2);
    {
        SoundEngine engine;
        std::atomic<int> opened(-1);
        ASSERT_TRUE(engine.InitInBackground(-1, 30, [&](bool ok) { opened = ok ? 1 : 0; }));
        SoundSource* source = engine.CreateSource(engine.LoadSound(path.c_str(), 0.0f), true, true);
        ASSERT_NE(nullptr, source);
        ASSERT_TRUE(engine.Play(source));
        EXPECT_EQ(1, opened.load());
        EXPECT_TRUE(engine.IsRunning());
        EXPECT_TRUE(WaitFor([&] { return SourceInt(source, AL_SAMPLE_OFFSET) > 0; }, 10.0));
        EXPECT_TRUE(engine.IsSourcePlaying(source));
    }
    {
        // The opening is held at its end until the settings are made, so they are surely
        // made while it is under way.
        SoundEngine engine;
        std::promise<void> settingsMade;
        std::shared_future<void> made = settingsMade.get_future().share();
        ASSERT_TRUE(engine.InitInBackground(-1, 30, [made](bool) { made.wait(); }));
        EXPECT_TRUE(engine.SetMasterVolume(0.25f));
        EXPECT_FALSE(engine.SetMasterVolume(-1.0f));
        EXPECT_TRUE(engine.SetListenerPosition(1.0f, 2.0f, 3.0f));
        EXPECT_TRUE(engine.SetDistanceModel(3));
        EXPECT_EQ(0.25f, engine.GetMasterVolume());
        EXPECT_EQ(3, engine.GetDistanceModel());
        settingsMade.set_value();
        engine.WaitUntilOpened();
        ASSERT_TRUE(engine.IsRunning());
        ALfloat gain = 0.0f;
        alGetListenerf(AL_GAIN, &gain);
        EXPECT_EQ(0.25f, gain);
        ALfloat at[3] = {};
        alGetListener3f(AL_POSITION, &at[0], &at[1], &at[2]);
        EXPECT_EQ(1.0f, at[0]);
        EXPECT_EQ(2.0f, at[1]);
        EXPECT_EQ(3.0f, at[2]);
        ALint model = 0;
        alGetIntegerv(AL_DISTANCE_MODEL, &model);
        EXPECT_EQ(AL_LINEAR_DISTANCE, model);
        // Once open, the settings go straight to the device again.
        EXPECT_TRUE(engine.SetMasterVolume(0.5f));
        alGetListenerf(AL_GAIN, &gain);
        EXPECT_EQ(0.5f, gain);
    }
    const int before = PAL::ThreadManager::GetLiveThreadCount();
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SoundEngine dropped;
        ASSERT_TRUE(dropped.InitInBackground(-1, 1));
        EXPECT_FALSE(dropped.InitInBackground(-1, 1)); // already open (or opening)
    }
    EXPECT_TRUE(WaitFor([&] { return PAL::ThreadManager::GetLiveThreadCount() == before; }, 10.0));
}

TEST_F(SoundEngineTest, IntroAndLoopSplitIsCutOnWholeFrames)
{
    const struct
    {
        uint32_t blockAlign;
        float split;
        float storedSplit;
        uint32_t bufferCount;
        ALint intro;
        ALint loop;
    } cases[] = {
        {4, 0.25f, 0.25f, 2, 25000, 75000},
        {6, 0.25f, 0.25f, 2, 24996, 75004},
        {4, 1.5f, 1.0f, 2, 100000, 0},
        {4, 0.0f, 0.0f, 1, 100000, -1},
        {4, -0.5f, 0.0f, 1, 100000, -1},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(index);
        // 100000 bytes of 16-bit stereo (a block alignment of 6 is what the file says).
        const Bytes file = Riff({FmtPcm(2, 22050, 16, 0xFFFFFFFF, c.blockAlign), Data(Counting(100000))});
        const std::string path = WriteTemp("split" + std::to_string(index++) + ".wav", file);
        SoundData* data = engine.LoadSound(path.c_str(), c.split);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(c.storedSplit, data->GetSplit());
        ASSERT_EQ(c.bufferCount, data->GetBufferCount());
        EXPECT_EQ(c.intro, BufferSize(data, 0));
        if (c.bufferCount == 2)
        {
            EXPECT_EQ(c.loop, BufferSize(data, 1));
        }
        EXPECT_EQ(nullptr, data->GetPcmBuffer()); // freed once uploaded

        SoundSource* source = engine.CreateSource(data, true, false);
        ASSERT_NE(nullptr, source);
        EXPECT_EQ(c.bufferCount == 2 ? SoundSource::ModeIntroLoop : SoundSource::ModeStatic, source->GetMode());
    }
}

TEST_F(SoundEngineTest, StreamChunksAreWholeFramesAndTheLastOneIsShort)
{
    // 3 seconds of 44100 Hz 16-bit stereo: half-second chunks of 88200 bytes.
    const std::string big = WriteTemp("big.wav", Wav16(2, 44100, Counting(529200)));
    SoundData* stream = engine.CreateStream(big.c_str(), 0.5f, 0);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(2u, stream->GetBufferCount());
    EXPECT_EQ(88200u, stream->GetChunkSize());
    EXPECT_EQ(88200, BufferSize(stream, 0));
    EXPECT_EQ(88200, BufferSize(stream, 1));
    EXPECT_EQ(nullptr, engine.FindCachedSound(big.c_str(), 0.0f));

    // 1700 bytes at 1000 bytes a second: chunks 500, 500, then 500, 200 and nothing.
    const Bytes pcm = Counting(1700);
    const std::string small = WriteTemp("small.wav", Riff({FmtPcm(1, 1000, 8), Data(pcm)}));
    SoundData* data = engine.CreateStream(small.c_str(), 0.5f, 2);
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(500u, data->GetChunkSize());
    uint32_t bytes = 0;
    ASSERT_EQ(0, data->ReadChunk(bytes));
    ASSERT_EQ(500u, bytes);
    EXPECT_EQ(0, std::memcmp(pcm.data() + 1000, data->GetPcmBuffer(), 500));
    ASSERT_EQ(0, data->ReadChunk(bytes));
    ASSERT_EQ(200u, bytes);
    EXPECT_EQ(0, std::memcmp(pcm.data() + 1500, data->GetPcmBuffer(), 200));
    ASSERT_EQ(0, data->ReadChunk(bytes));
    EXPECT_EQ(0u, bytes);
    ASSERT_EQ(0, data->Rewind());
    ASSERT_EQ(0, data->ReadChunk(bytes));
    ASSERT_EQ(500u, bytes);
    EXPECT_EQ(0, std::memcmp(pcm.data(), data->GetPcmBuffer(), 500));
}

TEST_F(SoundEngineTest, SmallSoundsAreLoadedWholeAndCachedLargeOnesStreamed)
{
    const std::string below = WriteTemp("below.wav", Riff({FmtPcm(1, 44100, 8), Data(Counting(262143))}));
    const std::string at = WriteTemp("at.wav", Riff({FmtPcm(1, 44100, 8), Data(Counting(262144))}));

    SoundData* whole = engine.LoadSoundOrStream(below.c_str(), 262144);
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(1u, whole->GetBufferCount());
    EXPECT_EQ(0u, whole->GetChunkSize());
    EXPECT_EQ(whole, engine.FindCachedSound(below.c_str(), 0.0f));

    SoundData* streamed = engine.LoadSoundOrStream(at.c_str(), 262144);
    ASSERT_NE(nullptr, streamed);
    EXPECT_EQ(2u, streamed->GetBufferCount());
    EXPECT_EQ(22050u, streamed->GetChunkSize());
    EXPECT_EQ(nullptr, engine.FindCachedSound(at.c_str(), 0.0f));
    EXPECT_EQ(2u, engine.GetSoundDataCount());
    EXPECT_EQ(1u, engine.GetCacheSize());

    EXPECT_EQ(nullptr, engine.LoadSoundOrStream((TempDir() + "/missing.wav").c_str(), 262144));
    EXPECT_EQ(2u, engine.GetSoundDataCount());
}

TEST_F(SoundEngineTest, CacheMatchesNameAndSplitExactlyAndEmptiesAtStopAll)
{
    const std::string path = ToneWav("cached.wav", 0.1);
    SoundData* whole = engine.LoadSound(path.c_str(), 0.0f);
    SoundData* intro = engine.LoadSound(path.c_str(), 1.5f);
    ASSERT_NE(nullptr, whole);
    ASSERT_NE(nullptr, intro);
    EXPECT_EQ(whole, engine.FindCachedSound(path.c_str(), 0.0f));
    EXPECT_EQ(intro, engine.FindCachedSound(path.c_str(), 1.0f));
    EXPECT_EQ(nullptr, engine.FindCachedSound(path.c_str(), 1.5f));
    EXPECT_EQ(nullptr, engine.FindCachedSound(path.c_str(), 0.5f));
    std::string upper = path;
    upper.replace(upper.size() - 3, 3, "WAV");
    EXPECT_EQ(nullptr, engine.FindCachedSound(upper.c_str(), 0.0f));

    ASSERT_NE(nullptr, engine.CreateSource(whole, true, false));
    engine.StopAll();
    EXPECT_EQ(0u, engine.GetCacheSize());
    EXPECT_EQ(0u, engine.GetSoundDataCount());
    EXPECT_EQ(0u, engine.GetSourceCount());
    EXPECT_EQ(nullptr, engine.GetDefaultSource());
    EXPECT_EQ(nullptr, engine.FindCachedSound(path.c_str(), 0.0f));

    // The next load reads the file again: it has changed meanwhile.
    WriteTemp("cached.wav", Wav16(1, 8000, Counting(300)));
    SoundData* again = engine.LoadSound(path.c_str(), 0.0f);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(300u, again->GetPcmByteCount());
}

// A level's end (StopAll) lets every sound go, but the next level plays mostly the same
// files: their decoded samples stay, under any spelling of the path, until a file changes.
TEST_F(SoundEngineTest, DecodedSamplesOutliveStopAllAndFollowTheFileOnDisk)
{
    struct Case {
        const char* name;
        bool ogg;
    };
    for (const Case& c : {Case{"kept.wav", false}, Case{"kept.ogg", true}}) {
        SCOPED_TRACE(c.name);
        const auto write = [&](double seconds) {
            const uint32_t frames = static_cast<uint32_t>(seconds * 8000);
            const Bytes pcm = Tone16(8000, frames, {440}, {6000});
            return c.ogg ? WriteOggVorbis(c.name, 1, 8000, pcm) : WriteTemp(c.name, Wav16(1, 8000, pcm));
        };
        const std::string path = write(0.25);
        const size_t decodedBefore = engine.GetDecodedSoundCount();
        SoundData* first = engine.LoadSoundOrStream(path.c_str(), 262144);
        ASSERT_NE(nullptr, first);
        const ALint size = BufferSize(first, 0);
        const double duration = first->GetDuration();
        const int32_t format = first->GetALFormat();
        EXPECT_GT(size, 0);
        EXPECT_EQ(decodedBefore + 1, engine.GetDecodedSoundCount());

        engine.StopAll();
        ASSERT_EQ(0u, engine.GetSoundDataCount());
        const std::string spelled = TempDir() + "//" + c.name;
        SoundData* again = engine.LoadSoundOrStream(spelled.c_str(), 262144);
        ASSERT_NE(nullptr, again);
        EXPECT_EQ(decodedBefore + 1, engine.GetDecodedSoundCount());
        EXPECT_EQ(size, BufferSize(again, 0));
        EXPECT_EQ(duration, again->GetDuration());
        EXPECT_EQ(format, again->GetALFormat());
        EXPECT_EQ(1u, again->GetBufferCount());
        EXPECT_STREQ(spelled.c_str(), again->GetFileName().c_str());
        EXPECT_EQ(again, engine.FindCachedSound(spelled.c_str(), 0.0f));

        // The same name with other samples is decoded anew.
        engine.StopAll();
        write(0.5);
        SoundData* changed = engine.LoadSound(path.c_str(), 0.0f);
        ASSERT_NE(nullptr, changed);
        EXPECT_GT(BufferSize(changed, 0), size);
        EXPECT_GT(changed->GetDuration(), duration);
        EXPECT_EQ(decodedBefore + 1, engine.GetDecodedSoundCount());
        engine.StopAll();
    }
}

TEST_F(SoundEngineTest, FailedLoadsAndRefusedSourcesChangeNothing)
{
    const std::string bad = WriteTemp("bad.wav", Riff({FmtPcm(3, 8000, 8), Data(Counting(99))}));
    EXPECT_EQ(nullptr, engine.LoadSound(bad.c_str(), 0.0f));
    EXPECT_EQ(nullptr, engine.CreateStream(bad.c_str(), 0.5f, 2));
    // A duration too short for one sample frame cannot be streamed.
    EXPECT_EQ(nullptr, engine.CreateStream(ToneWav("tiny.wav", 0.1).c_str(), 0.0f, 2));
    EXPECT_EQ(nullptr, engine.CreateStream(ToneWav("tiny.wav", 0.1).c_str(), -1.0f, 2));
    // A positive duration shorter than one sample frame gives a chunk of 0 bytes too: a
    // stream that could never advance is refused.
    EXPECT_EQ(nullptr, engine.CreateStream(ToneWav("tiny.wav", 0.1).c_str(), 1e-6f, 2));
    EXPECT_EQ(0u, engine.GetSoundDataCount());
    EXPECT_EQ(0u, engine.GetCacheSize());

    EXPECT_EQ(nullptr, engine.CreateSource(nullptr, true, false));
    EXPECT_EQ(1u, engine.GetSourceCount());
    for (const auto& call : std::vector<std::function<bool(SoundSource*)>>{
             [&](SoundSource* s) { return engine.Play(s); },
             [&](SoundSource* s) { return engine.PauseSource(s); },
             [&](SoundSource* s) { return engine.StopSource(s); },
             [&](SoundSource* s) { return engine.RewindSource(s); },
             [&](SoundSource* s) { return engine.IsSourcePlaying(s); },
             [&](SoundSource* s) { return engine.IsSourceActive(s); },
             [&](SoundSource* s) { return engine.DeleteSource(s); }})
        EXPECT_FALSE(call(nullptr));

    SoundSource stranger;
    EXPECT_FALSE(engine.DeleteSource(&stranger));
    EXPECT_EQ(1u, engine.GetSourceCount());

    // Without a device nothing can be loaded or created.
    const std::string good = ToneWav("good.wav", 0.1);
    engine.Shutdown();
    EXPECT_EQ(nullptr, engine.LoadSound(good.c_str(), 0.0f));
    EXPECT_EQ(nullptr, engine.CreateStream(good.c_str(), 0.5f, 2));
    EXPECT_EQ(0u, engine.GetSoundDataCount());
}

TEST_F(SoundEngineTest, PlayRefusesAPlayingSourceAndResumesAPausedOne)
{
    SoundSource* source = engine.CreateSource(engine.LoadSound(ToneWav("two.wav", 2.0).c_str(), 0.0f), true, false);
    ASSERT_NE(nullptr, source);
    EXPECT_FALSE(engine.IsSourceActive(source));
    EXPECT_TRUE(engine.Play(source));
    EXPECT_TRUE(engine.IsSourcePlaying(source));
    EXPECT_FALSE(engine.Play(source));
    EXPECT_TRUE(engine.IsSourcePlaying(source));

    // Paused once the device has mixed some of it, so that the offset it keeps is a place
    // in the sound: a busy machine may run the mixer well after Play.
    ASSERT_TRUE(WaitFor([&] { return SourceInt(source, AL_SAMPLE_OFFSET) > 0; }, 10.0));
    EXPECT_TRUE(engine.PauseSource(source));
    EXPECT_FALSE(engine.IsSourcePlaying(source));
    const ALint pausedAt = SourceInt(source, AL_SAMPLE_OFFSET);
    EXPECT_GT(pausedAt, 0);
    Pause(150); // several update passes: a paused source stays active
    EXPECT_TRUE(engine.IsSourceActive(source));
    EXPECT_EQ(pausedAt, SourceInt(source, AL_SAMPLE_OFFSET));

    EXPECT_TRUE(engine.Play(source));
    EXPECT_TRUE(engine.IsSourcePlaying(source));
    EXPECT_GE(SourceInt(source, AL_SAMPLE_OFFSET), pausedAt);

    EXPECT_TRUE(engine.StopSource(source));
    EXPECT_FALSE(engine.IsSourceActive(source));
    EXPECT_FALSE(engine.IsSourcePlaying(source));
}

TEST_F(SoundEngineTest, FinishedStaticSourcesAreMarkedEndedAndLoopingOnesAreNot)
{
    SoundData* data = engine.LoadSound(ToneWav("short.wav", 0.1).c_str(), 0.0f);
    SoundSource* once = engine.CreateSource(data, true, false);
    SoundSource* looping = engine.CreateSource(data, true, true);
    ASSERT_NE(nullptr, once);
    ASSERT_NE(nullptr, looping);
    EXPECT_EQ(AL_TRUE, SourceInt(looping, AL_LOOPING));
    ASSERT_TRUE(engine.Play(once));
    ASSERT_TRUE(engine.Play(looping));

    EXPECT_TRUE(WaitFor([&] { return !engine.IsSourceActive(once); }, 10.0));
    EXPECT_EQ(AL_STOPPED, SourceInt(once, AL_SOURCE_STATE));
    Pause(200);
    EXPECT_TRUE(engine.IsSourceActive(looping));
    EXPECT_TRUE(engine.IsSourcePlaying(looping));

    // Switched off, the loop ends with its current repetition; the owner deletes it.
    EXPECT_TRUE(looping->SetLooping(false));
    EXPECT_TRUE(WaitFor([&] { return !engine.IsSourceActive(looping); }, 10.0));
    EXPECT_TRUE(engine.DeleteSource(looping));
    EXPECT_FALSE(engine.DeleteSource(looping));
    EXPECT_EQ(2u, engine.GetSourceCount());

    // Played again, an ended static source starts over.
    EXPECT_TRUE(engine.Play(once));
    EXPECT_TRUE(engine.IsSourceActive(once));
}

TEST_F(SoundEngineTest, LoopingIntroPlaysOnceThenTheLoopRepeats)
{
    // 0.2 s intro and 0.2 s loop.
    SoundData* data = engine.LoadSound(ToneWav("introloop.wav", 0.4).c_str(), 0.5f);
    SoundSource* source = engine.CreateSource(data, true, true);
    ASSERT_NE(nullptr, source);
    ASSERT_EQ(SoundSource::ModeIntroLoop, source->GetMode());
    EXPECT_EQ(2, SourceInt(source, AL_BUFFERS_QUEUED));
    ASSERT_TRUE(engine.Play(source));
    // Copies of the loop wait behind the intro, so that a late pass is not heard.
    const ALint queuedAtStart = SourceInt(source, AL_BUFFERS_QUEUED);
    EXPECT_GE(queuedAtStart, 3);

    // Once the intro has played the update pass takes it out of the queue and hands the
    // loop to OpenAL; looping is switched on only after that, so it is the state to wait for.
    ASSERT_TRUE(WaitFor([&] { return SourceInt(source, AL_LOOPING) == AL_TRUE; }, 10.0));
    const ALint queued = SourceInt(source, AL_BUFFERS_QUEUED);
    EXPECT_GE(queued, 1);
    EXPECT_LT(queued, queuedAtStart); // the intro is out
    // Several repetitions of the loop, without a stop; OpenAL plays them, nothing is
    // taken out of the queue any more. (SoundCaptureTest hears the intro only once.)
    const auto start = Clock::now();
    int samples = 0;
    while (SecondsSince(start) < 0.6)
    {
        ASSERT_EQ(AL_PLAYING, SourceInt(source, AL_SOURCE_STATE)) << "after " << SecondsSince(start) << " s";
        ++samples;
        Pause(2);
    }
    EXPECT_GT(samples, 0);
    EXPECT_TRUE(engine.IsSourceActive(source));
    EXPECT_EQ(queued, SourceInt(source, AL_BUFFERS_QUEUED));
}

TEST(SoundEngineLate, LoopingIntroKeepsPlayingWhenTheUpdatePassComesLate)
{
    // A pass every 0.5 s stands for an update thread that a busy machine runs late: the
    // 0.1 s intro and the 0.05 s loop after it have both played long before the first
    // pass. The loop must still be heard without a stop, from the start on.
    ASSERT_EQ(0, kNullDevice);
    SoundEngine engine;
    ASSERT_TRUE(engine.Init(-1, 500));
    SoundData* data = engine.LoadSound(ToneWav("lateloop.wav", 0.15).c_str(), 2.0f / 3.0f);
    ASSERT_NE(nullptr, data);
    SoundSource* source = engine.CreateSource(data, true, true);
    ASSERT_NE(nullptr, source);
    ASSERT_EQ(SoundSource::ModeIntroLoop, source->GetMode());
    ASSERT_TRUE(engine.Play(source));

    const auto start = Clock::now();
    while (SecondsSince(start) < 1.5)
    {
        ASSERT_EQ(AL_PLAYING, SourceInt(source, AL_SOURCE_STATE)) << "after " << SecondsSince(start) << " s";
        Pause(2);
    }
    // By now a pass has handed the loop to OpenAL, which repeats it for good.
    EXPECT_TRUE(WaitFor([&] { return SourceInt(source, AL_LOOPING) == AL_TRUE; }, 10.0));

    // Switched off, it ends by itself and the engine marks it ended.
    EXPECT_TRUE(source->SetLooping(false));
    EXPECT_TRUE(WaitFor([&] { return !engine.IsSourceActive(source); }, 20.0));
    EXPECT_EQ(AL_STOPPED, SourceInt(source, AL_SOURCE_STATE));
}

TEST_F(SoundEngineTest, NonLoopingIntroAndLoopEndsLikeAStaticSound)
{
    SoundData* data = engine.LoadSound(ToneWav("introonce.wav", 0.3).c_str(), 0.5f);
    SoundSource* source = engine.CreateSource(data, true, false);
    ASSERT_NE(nullptr, source);
    const double start = MixedSeconds();
    ASSERT_TRUE(engine.Play(source));
    ASSERT_TRUE(WaitFor([&] { return !engine.IsSourceActive(source); }, 10.0));
    // Both buffers played: 0.3 s in all.
    EXPECT_GE(MixedSeconds() - start, 0.25);
    EXPECT_EQ(AL_STOPPED, SourceInt(source, AL_SOURCE_STATE));
    EXPECT_TRUE(engine.DeleteSource(source));
}

namespace
{
// Plays a stream to its end; returns the sound mixed while it stayed active, in seconds.
double PlayStreamToItsEnd(SoundEngine& engine, SoundSource* source)
{
    const double start = MixedSeconds();
    EXPECT_TRUE(engine.Play(source));
    EXPECT_TRUE(WaitFor([&] { return !engine.IsSourceActive(source); }, 10.0));
    return MixedSeconds() - start;
}
} // namespace

TEST_F(SoundEngineTest, StreamLongerThanItsQueuePlaysToItsEndAndAgainFromTheStart)
{
    // 1.2 seconds through two 0.1-second buffers: only refills can play it all.
    const std::string wav = ToneWav("stream.wav", 1.2);
    const Bytes oggPcm = Tone16(22050, 26460, {330, 660}, {6000, 6000});
    const std::string ogg = WriteOggVorbis("stream.ogg", 2, 22050, oggPcm);
    for (const std::string& path : {wav, ogg})
    {
        SCOPED_TRACE(path);
        SoundData* data = engine.CreateStream(path.c_str(), 0.1f, 2);
        ASSERT_NE(nullptr, data);
        SoundSource* source = engine.CreateSource(data, true, false);
        ASSERT_NE(nullptr, source);
        ASSERT_EQ(SoundSource::ModeStream, source->GetMode());

        EXPECT_GE(PlayStreamToItsEnd(engine, source), 1.1);
        // Ended: stopped at its start with both buffers queued again.
        EXPECT_EQ(AL_INITIAL, SourceInt(source, AL_SOURCE_STATE));
        EXPECT_EQ(2, SourceInt(source, AL_BUFFERS_QUEUED));
        EXPECT_GE(PlayStreamToItsEnd(engine, source), 1.1);

        // Stopped half-way, it starts again from the beginning.
        ASSERT_TRUE(engine.Play(source));
        Pause(500);
        ASSERT_TRUE(engine.StopSource(source));
        EXPECT_FALSE(engine.IsSourceActive(source));
        EXPECT_GE(PlayStreamToItsEnd(engine, source), 1.1);

        // Rewound while playing, it plays on from the beginning.
        ASSERT_TRUE(engine.Play(source));
        Pause(500);
        const double rewound = MixedSeconds();
        ASSERT_TRUE(engine.RewindSource(source));
        EXPECT_TRUE(engine.IsSourcePlaying(source));
        EXPECT_TRUE(WaitFor([&] { return !engine.IsSourceActive(source); }, 10.0));
        EXPECT_GE(MixedSeconds() - rewound, 1.1);
        EXPECT_TRUE(engine.DeleteSource(source));
    }
}

TEST_F(SoundEngineTest, StreamWhoseQueueRunsDryBetweenPassesIsPlayedOn)
{
    // Two 6.25 ms buffers against a 30 ms period: the queue runs dry before every pass,
    // which refills it and plays on until all 0.3 s have been heard.
    SoundData* data = engine.CreateStream(ToneWav("starved.wav", 0.3).c_str(), 0.00625f, 2);
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(100u, data->GetChunkSize());
    SoundSource* source = engine.CreateSource(data, true, false);
    ASSERT_NE(nullptr, source);
    EXPECT_GE(PlayStreamToItsEnd(engine, source), 0.3);
    EXPECT_EQ(2, SourceInt(source, AL_BUFFERS_QUEUED));
}

TEST(SoundEngineLate, StreamRewoundWhileItsQueueRunsDryPlaysOnAtOnce)
{
    // A pass every 2 s stands for a late update thread: the 1 s queue of a 3 s stream
    // runs dry long before the pass refills it, and the stream stands stopped meanwhile
    // although it plays for its owner. Rewound then, it plays on from its start at once.
    ASSERT_EQ(0, kNullDevice);
    SoundEngine engine;
    ASSERT_TRUE(engine.Init(-1, 2000));
    SoundData* data = engine.CreateStream(ToneWav("starvedrewind.wav", 3.0).c_str(), 0.5f, 2);
    ASSERT_NE(nullptr, data);
    SoundSource* source = engine.CreateSource(data, true, false);
    ASSERT_NE(nullptr, source);
    ASSERT_TRUE(engine.Play(source));
    ASSERT_TRUE(WaitFor([&] { return SourceInt(source, AL_SOURCE_STATE) == AL_STOPPED; }, 10.0));
    ASSERT_TRUE(engine.IsSourceActive(source));

    ASSERT_TRUE(engine.RewindSource(source));
    EXPECT_EQ(AL_PLAYING, SourceInt(source, AL_SOURCE_STATE));
    EXPECT_TRUE(engine.IsSourceActive(source));
    EXPECT_TRUE(engine.StopSource(source));
}

TEST_F(SoundEngineTest, LoopingStreamShorterThanOneChunkKeepsPlaying)
{
    SoundData* data = engine.CreateStream(ToneWav("blip.wav", 0.05).c_str(), 0.5f, 2);
    ASSERT_NE(nullptr, data);
    SoundSource* source = engine.CreateSource(data, true, true);
    ASSERT_NE(nullptr, source);
    ASSERT_TRUE(engine.Play(source));
    Pause(700);
    EXPECT_TRUE(engine.IsSourceActive(source));
    // Its short queue may stand dry for a moment when a pass comes late; it plays again.
    EXPECT_TRUE(WaitFor([&] { return engine.IsSourcePlaying(source); }, 10.0));
    EXPECT_TRUE(engine.StopSource(source));
    EXPECT_FALSE(engine.IsSourceActive(source));
}

TEST_F(SoundEngineTest, ListenerSourceSettingsAndDistanceModels)
{
    const ALenum models[] = {AL_NONE,
                             AL_INVERSE_DISTANCE,
                             AL_INVERSE_DISTANCE_CLAMPED,
                             AL_LINEAR_DISTANCE,
                             AL_LINEAR_DISTANCE_CLAMPED,
                             AL_EXPONENT_DISTANCE,
                             AL_EXPONENT_DISTANCE_CLAMPED};
    for (int kind = 0; kind < 7; ++kind)
    {
        ASSERT_TRUE(engine.SetDistanceModel(kind));
        ALint model = 0;
        alGetIntegerv(AL_DISTANCE_MODEL, &model);
        EXPECT_EQ(models[kind], model);
    }
    // Other kinds are only stored.
    for (int kind : {9, -1})
    {
        EXPECT_TRUE(engine.SetDistanceModel(kind));
        EXPECT_EQ(kind, engine.GetDistanceModel());
        ALint model = 0;
        alGetIntegerv(AL_DISTANCE_MODEL, &model);
        EXPECT_EQ(AL_EXPONENT_DISTANCE_CLAMPED, model);
    }

    EXPECT_TRUE(engine.SetMasterVolume(0.5f));
    EXPECT_EQ(0.5f, engine.GetMasterVolume());
    EXPECT_FALSE(engine.SetMasterVolume(-1.0f));
    EXPECT_EQ(0.5f, engine.GetMasterVolume());
    EXPECT_TRUE(engine.SetListenerPosition(1.0f, 2.0f, 3.0f));
    ALfloat at[3] = {};
    alGetListener3f(AL_POSITION, &at[0], &at[1], &at[2]);
    EXPECT_EQ(2.0f, at[1]);

    SoundSource* source = engine.CreateSource(engine.LoadSound(ToneWav("set.wav", 0.1).c_str(), 0.0f), false, false);
    ASSERT_NE(nullptr, source);
    EXPECT_TRUE(source->SetGain(0.25f));
    EXPECT_FALSE(source->SetGain(-2.0f));
    EXPECT_EQ(0.25f, source->GetGain());
    EXPECT_TRUE(source->SetPitch(1.5f));
    EXPECT_FALSE(source->SetPitch(-1.0f));
    EXPECT_EQ(1.5f, source->GetPitch());
    EXPECT_TRUE(source->SetReferenceDistance(4.0f));
    EXPECT_TRUE(source->SetPosition(5.0f, 6.0f, 7.0f));
    ALfloat gain = 0;
    alGetSourcef(source->GetALName(), AL_GAIN, &gain);
    EXPECT_EQ(0.25f, gain);
    ALfloat reference = 0;
    alGetSourcef(source->GetALName(), AL_REFERENCE_DISTANCE, &reference);
    EXPECT_EQ(4.0f, reference);
    EXPECT_EQ(AL_FALSE, SourceInt(source, AL_SOURCE_RELATIVE));
    EXPECT_GT(source->GetId(), engine.GetDefaultSource()->GetId());
}
