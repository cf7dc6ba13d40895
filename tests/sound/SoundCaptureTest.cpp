// What the engine really mixes: OpenAL's "wave" device writes its mix to a WAV file in
// real time, which the tests read back and analyse window by window.

#include "SoundTestFiles.h"
#include "sound/Sound_Engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace SoundTest;

namespace
{
std::string CapturePath()
{
    return "/tmp/velmora_sound_capture_" + std::to_string(getpid()) + ".wav";
}

// OpenAL reads its configuration at its first call: the wave device, 16-bit stereo at
// 44100 Hz, writing to this process's capture file.
int UseWaveDevice()
{
    const std::string conf = "/tmp/velmora_sound_capture_" + std::to_string(getpid()) + ".conf";
    FILE* file = std::fopen(conf.c_str(), "w");
    if (file == nullptr)
        return -1;
    std::fprintf(file,
                 "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
                 "[wave]\nfile=%s\n",
                 CapturePath().c_str());
    std::fclose(file);
    return setenv("ALSOFT_CONF", conf.c_str(), 1) | setenv("ALSOFT_DRIVERS", "wave", 1);
}
const int kWaveDevice = UseWaveDevice();

const uint32_t kRate = 44100;
const double kWindow = 0.025; // seconds per analysis window

void Pause(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// One analysis window of the left channel: its level and its tone, from the count of
// zero crossings (enough to tell 440 Hz from 880 Hz over 25 ms).
struct Window
{
    double start;   // seconds from the start of the capture
    double rms;
    double hz;
};

std::vector<Window> Analyse(const std::vector<float>& samples, uint32_t rate)
{
    std::vector<Window> windows;
    const size_t size = static_cast<size_t>(kWindow * rate);
    for (size_t at = 0; at + size <= samples.size(); at += size)
    {
        double sum = 0;
        int crossings = 0;
        for (size_t i = at; i < at + size; ++i)
        {
            sum += static_cast<double>(samples[i]) * samples[i];
            if (i > at && (samples[i - 1] < 0) != (samples[i] < 0))
                ++crossings;
        }
        windows.push_back({static_cast<double>(at) / rate, std::sqrt(sum / size), crossings / 2.0 / kWindow});
    }
    return windows;
}

const double kSilence = 0.005;

class SoundCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, kWaveDevice);
        std::remove(CapturePath().c_str());
        ASSERT_TRUE(engine.Init(-1, 30));
    }

    // Closes the device, which completes the capture file, and reads its left channel.
    std::vector<float> StopAndCapture()
    {
        engine.Shutdown();
        Capture capture;
        EXPECT_TRUE(ReadCapture(CapturePath(), capture));
        EXPECT_EQ(kRate, capture.rate);
        if (capture.channels.size() != 2)
        {
            ADD_FAILURE() << "expected a stereo capture";
            return {};
        }
        // The two channels of a centred mono source carry the same signal.
        double difference = 0;
        for (size_t i = 0; i < capture.channels[0].size(); ++i)
            difference = std::max(difference, std::fabs(static_cast<double>(capture.channels[0][i] - capture.channels[1][i])));
        EXPECT_LT(difference, 0.01);
        return capture.channels[0];
    }

    std::vector<Window> StopAndAnalyse()
    {
        return Analyse(StopAndCapture(), kRate);
    }

    SoundEngine engine;
};

size_t FirstSounding(const std::vector<Window>& windows, size_t from = 0)
{
    for (size_t i = from; i < windows.size(); ++i)
        if (windows[i].rms > kSilence)
            return i;
    return windows.size();
}

// Where a capture carries sound, to the sample. A 660 Hz tone of this level is quiet (at
// or below the threshold) for a sample or two at each zero crossing; a longer quiet run
// inside it is a gap, a stretch of the mix that had nothing to play.
struct Tone
{
    bool found = false;
    size_t first = 0; // the first and last samples above the threshold
    size_t last = 0;
    size_t gaps = 0;
    size_t gapSamples = 0; // their length in all
    size_t longestGapAt = 0;
    size_t longestGap = 0;

    // Sound heard, gaps left out.
    double SoundingSeconds(uint32_t rate) const
    {
        return static_cast<double>(last + 1 - first - gapSamples) / rate;
    }
};

Tone FindTone(const std::vector<float>& samples, uint32_t rate)
{
    // Far above the mix's rounding, far below the tone's peak of about 0.17.
    const float threshold = 0.002f;
    const size_t gapAtLeast = rate / 1000;
    Tone tone;
    size_t quietFrom = 0;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (std::fabs(samples[i]) <= threshold)
            continue;
        if (!tone.found)
        {
            tone.found = true;
            tone.first = i;
        }
        else if (i - quietFrom >= gapAtLeast)
        {
            ++tone.gaps;
            tone.gapSamples += i - quietFrom;
            if (i - quietFrom > tone.longestGap)
            {
                tone.longestGap = i - quietFrom;
                tone.longestGapAt = quietFrom;
            }
        }
        tone.last = i;
        quietFrom = i + 1;
    }
    return tone;
}

std::string Describe(const Tone& tone)
{
    return "sound from sample " + std::to_string(tone.first) + " to " + std::to_string(tone.last) + ", " +
        std::to_string(tone.gaps) + " gaps of " + std::to_string(tone.gapSamples) + " samples in all, the longest " +
        std::to_string(tone.longestGap) + " from sample " + std::to_string(tone.longestGapAt);
}

// 3 s of 660 Hz in an Ogg Vorbis file, the game's format for music and long sounds.
std::string ThreeSecondOgg()
{
    return WriteOggVorbis("stream.ogg", 1, kRate, Tone16(kRate, kRate * 3, {660}, {8000}));
}

// Plays a stream to its end (the engine marks it ended), then lets the mix run on.
void PlayToTheEnd(SoundEngine& engine, SoundSource* source)
{
    ASSERT_TRUE(engine.Play(source));
    const auto start = std::chrono::steady_clock::now();
    while (engine.IsSourceActive(source) && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        Pause(0.01);
    EXPECT_FALSE(engine.IsSourceActive(source));
    Pause(0.3);
}
} // namespace

TEST_F(SoundCapture, IntroPlaysOnceThenTheLoopRepeatsAtTheSameLevel)
{
    // One file: 0.25 s of 440 Hz, then 0.2 s of 880 Hz, both at the same amplitude.
    const uint32_t introFrames = kRate / 4;
    const uint32_t loopFrames = kRate / 5;
    Bytes pcm = Tone16(kRate, introFrames, {440}, {8000});
    const Bytes loop = Tone16(kRate, loopFrames, {880}, {8000});
    pcm.insert(pcm.end(), loop.begin(), loop.end());
    const std::string path = WriteTemp("introloop.wav", Wav16(1, kRate, pcm));

    const float split = static_cast<float>(introFrames) / (introFrames + loopFrames);
    SoundSource* source = engine.CreateSource(engine.LoadSound(path.c_str(), split), true, true);
    ASSERT_NE(nullptr, source);
    ASSERT_TRUE(engine.Play(source));
    Pause(1.5);
    ASSERT_TRUE(engine.IsSourceActive(source));
    const std::vector<Window> windows = StopAndAnalyse();

    const size_t onset = FirstSounding(windows);
    ASSERT_LT(onset, windows.size());
    // The intro: 440 Hz for its 0.25 s (ten windows, the first and the last partial).
    const size_t introWindows = static_cast<size_t>(0.25 / kWindow);
    double introLevel = 0;
    for (size_t i = onset + 1; i < onset + introWindows - 1; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(440, windows[i].hz, 60);
        introLevel += windows[i].rms / (introWindows - 2);
    }
    // Then the loop at 880 Hz, without a gap and without the intro again, until the
    // device was closed (in the last window, which is cut short): more than four
    // repetitions of the loop.
    const size_t loopStart = onset + introWindows + 1;
    size_t loopEnd = loopStart;
    while (loopEnd < windows.size() && windows[loopEnd].rms > kSilence)
        ++loopEnd;
    ASSERT_GT((loopEnd - loopStart) * kWindow, 4 * 0.2);
    const size_t loopWindows = loopEnd - 1 - loopStart;
    double loopLevel = 0;
    for (size_t i = loopStart; i < loopEnd - 1; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(880, windows[i].hz, 60);
        loopLevel += windows[i].rms / loopWindows;
    }

    // A sine of amplitude 8000 has an RMS of 8000 / sqrt(2) / 32768 = 0.173 at full
    // gain; a centred mono source is spread over both speakers.
    EXPECT_GT(introLevel, 0.173 * 0.5);
    EXPECT_LT(introLevel, 0.173 * 0.8);
    EXPECT_NEAR(1.0, loopLevel / introLevel, 0.1);
}

TEST_F(SoundCapture, StreamLongerThanItsQueueReachesTheMixWholeThenFallsSilent)
{
    // 3 s streamed through two 0.5 s buffers, as the game streams: six chunks through a
    // queue of two. A refill pass may come as late as the length of one buffer before the
    // queue runs dry, so buffers shorter than the game's would show a busy machine's
    // scheduling rather than the engine's refills.
    SoundSource* source = engine.CreateSource(engine.CreateStream(ThreeSecondOgg().c_str(), 0.5f, 2), true, false);
    ASSERT_NE(nullptr, source);
    PlayToTheEnd(engine, source);
    const std::vector<float> samples = StopAndCapture();

    // Measured to the sample: 25 ms windows would count a part-filled window at each end
    // as a whole one, and would not see a gap shorter than a window.
    const Tone tone = FindTone(samples, kRate);
    ASSERT_TRUE(tone.found);
    EXPECT_EQ(0u, tone.gaps) << Describe(tone);
    EXPECT_NEAR(3.0, tone.SoundingSeconds(kRate), 0.001) << Describe(tone);
    // Every sounding window wholly within it carries the tone.
    const std::vector<Window> windows = Analyse(samples, kRate);
    const size_t size = static_cast<size_t>(kWindow * kRate);
    for (size_t i = tone.first / size + 1; (i + 1) * size <= tone.last; ++i)
    {
        if (windows[i].rms > kSilence)
        {
            EXPECT_NEAR(660, windows[i].hz, 60) << "window " << i;
        }
    }
    // Then silence: the stream ended and stayed ended for the rest of the capture.
    EXPECT_GT(samples.size() - tone.last, kRate / 10);
}

TEST(SoundCaptureLate, StreamStarvedByLatePassesLosesAndRepeatsNothing)
{
    // A pass every 2 s stands for an update thread that a busy machine holds up: after any
    // pass at most the 1 s queue is left, so the stream is heard to run dry at least once.
    // Played on from the buffers refilled meanwhile, it must still be heard for exactly its
    // 3 s: the gaps are silence added, not a chunk skipped (less) or played twice (more).
    ASSERT_EQ(0, kWaveDevice);
    std::remove(CapturePath().c_str());
    SoundEngine engine;
    ASSERT_TRUE(engine.Init(-1, 2000));
    SoundSource* source = engine.CreateSource(engine.CreateStream(ThreeSecondOgg().c_str(), 0.5f, 2), true, false);
    ASSERT_NE(nullptr, source);
    PlayToTheEnd(engine, source);
    engine.Shutdown();
    Capture capture;
    ASSERT_TRUE(ReadCapture(CapturePath(), capture));
    ASSERT_EQ(2u, capture.channels.size());

    const Tone tone = FindTone(capture.channels[0], kRate);
    ASSERT_TRUE(tone.found);
    EXPECT_GE(tone.gaps, 1u) << Describe(tone);
    EXPECT_NEAR(3.0, tone.SoundingSeconds(kRate), 0.001) << Describe(tone);
}
