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

    // Closes the device, which completes the capture file, and reads it.
    std::vector<Window> StopAndAnalyse()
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
        return Analyse(capture.channels[0], capture.rate);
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
    // 3 s of 660 Hz streamed through two 0.5 s buffers, as the game streams its music and
    // long sounds: six chunks through a queue of two. A refill pass may come as late as
    // the length of one buffer before the queue runs dry, so buffers shorter than the
    // game's would show a busy machine's scheduling rather than the engine's refills.
    const std::string path = WriteOggVorbis("stream.ogg", 1, kRate, Tone16(kRate, kRate * 3, {660}, {8000}));
    SoundSource* source = engine.CreateSource(engine.CreateStream(path.c_str(), 0.5f, 2), true, false);
    ASSERT_NE(nullptr, source);
    ASSERT_TRUE(engine.Play(source));
    const auto start = std::chrono::steady_clock::now();
    while (engine.IsSourceActive(source) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        Pause(0.01);
    EXPECT_FALSE(engine.IsSourceActive(source));
    Pause(0.3);
    const std::vector<Window> windows = StopAndAnalyse();

    const size_t onset = FirstSounding(windows);
    ASSERT_LT(onset, windows.size());
    size_t end = onset;
    while (end < windows.size() && windows[end].rms > kSilence)
        ++end;
    // Every whole window between the first and the last carries the tone.
    for (size_t i = onset + 1; i + 1 < end; ++i)
        EXPECT_NEAR(660, windows[i].hz, 60) << "window " << i;
    // The whole 3 s without a gap (a starved queue would leave one), then silence.
    EXPECT_NEAR(3.0, (end - onset) * kWindow, 2 * kWindow);
    ASSERT_LT(end + 4, windows.size());
    for (size_t i = end; i < windows.size(); ++i)
        EXPECT_LT(windows[i].rms, kSilence) << "window " << i;
}
