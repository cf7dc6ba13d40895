// What a jukebox cross-fade sounds like: OpenAL's "wave" device writes its mix to a WAV
// file in real time; the test steps the jukebox with the wall clock, then reads the file
// back and follows each tone's level window by window.
#include "KindsTestSupport.h"
#include "SoundTestFiles.h"

#include "framework/Internal_KindsServices.h"
#include "framework/Orvane_JukeBox.h"
#include "sound/Sound_Engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

using namespace SoundTest;

namespace {

std::string CapturePath()
{
    return "/tmp/velmora_kinds_capture_" + std::to_string(getpid()) + ".wav";
}

// OpenAL reads its configuration at its first call: the wave device, 16-bit stereo at
// 44100 Hz, writing to this process's capture file.
int UseWaveDevice()
{
    const std::string conf = "/tmp/velmora_kinds_capture_" + std::to_string(getpid()) + ".conf";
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
const double kWindow = 0.05;

// The amplitude of one frequency in a window of samples (Goertzel).
double Level(const std::vector<float>& samples, size_t at, size_t size, double hz)
{
    const double w = 2.0 * 3.14159265358979 * hz / kRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = at; i < at + size; ++i) {
        const double s0 = samples[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / static_cast<double>(size);
}

} // namespace

TEST(JukeBoxCapture, CrossFadeTakesTheFirstToneOutAndTheSecondInOverTheFadeTime)
{
    ASSERT_EQ(0, kWaveDevice);
    std::remove(CapturePath().c_str());
    const std::string directory = KindsTest::ScratchDirectory("capture");
    const std::string a = directory + "/Resources/Sounds/low.wav";
    const std::string b = directory + "/Resources/Sounds/high.wav";
    std::filesystem::create_directories(directory + "/Resources/Sounds");
    // Two 3-second tones, 440 Hz then 880 Hz, and a fade time of 1 second: the first fades
    // in over [0, 1], plays alone over [1, 2] and fades out over [2, 3] while the second
    // fades in; then the second plays alone.
    {
        const Bytes low = Wav16(1, kRate, Tone16(kRate, 3 * kRate, {440}, {8000}));
        const Bytes high = Wav16(1, kRate, Tone16(kRate, 3 * kRate, {880}, {8000}));
        FILE* f = std::fopen(a.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(low.data(), 1, low.size(), f);
        std::fclose(f);
        f = std::fopen(b.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(high.data(), 1, high.size(), f);
        std::fclose(f);
    }

    SoundEngine engine;
    ASSERT_TRUE(engine.Init(-1, 30));
    Orvane::Kinds::SetSoundEngine(&engine);
    {
        Core::RefPtr<Orvane::JukeBox> jukebox(new Orvane::JukeBox());
        jukebox->SetTracks({Core::String(a.c_str()), Core::String(b.c_str())});
        ASSERT_EQ(2u, jukebox->GetTracksCount());
        jukebox->SetFadeTime(1.0f);
        ASSERT_TRUE(jukebox->PlayMusic(0));
        auto previous = std::chrono::steady_clock::now();
        const auto start = previous;
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(4600)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto now = std::chrono::steady_clock::now();
            jukebox->Update(std::chrono::duration<float>(now - previous).count());
            previous = now;
        }
        EXPECT_EQ(1, jukebox->GetCurrentTrack());
    }
    engine.Shutdown();
    Orvane::Kinds::SetSoundEngine(nullptr);

    Capture capture;
    ASSERT_TRUE(ReadCapture(CapturePath(), capture));
    ASSERT_EQ(kRate, capture.rate);
    ASSERT_FALSE(capture.channels.empty());
    const std::vector<float>& left = capture.channels[0];
    const size_t size = static_cast<size_t>(kWindow * kRate);
    std::vector<double> low, high;
    for (size_t at = 0; at + size <= left.size(); at += size) {
        low.push_back(Level(left, at, size, 440));
        high.push_back(Level(left, at, size, 880));
    }
    // The onset: the first window where the first tone is heard at all.
    size_t onset = 0;
    while (onset < low.size() && low[onset] < 0.002)
        ++onset;
    ASSERT_LT(onset + static_cast<size_t>(4.0 / kWindow), low.size()) << "the capture is too short";
    auto at = [&](const std::vector<double>& levels, double seconds) {
        return levels[onset + static_cast<size_t>(seconds / kWindow)];
    };
    // Full levels: the first tone alone around 1.5 s, the second alone around 3.6 s.
    const double lowFull = at(low, 1.5), highFull = at(high, 3.6);
    ASSERT_GT(lowFull, 0.05);
    ASSERT_GT(highFull, 0.05);
    EXPECT_NEAR(1.0, lowFull / highFull, 0.15);
    struct Probe { double seconds, low, high; } probes[] = {
        {0.5, 0.5, 0.0},  // the first fades in
        {1.5, 1.0, 0.0},  // alone
        {2.25, 0.75, 0.25},
        {2.5, 0.5, 0.5},  // half way through the cross-fade
        {2.75, 0.25, 0.75},
        {3.4, 0.0, 1.0},  // the second alone
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.seconds);
        std::printf("at %.2f s: first tone %.2f, second tone %.2f of full\n", p.seconds, at(low, p.seconds) / lowFull,
                    at(high, p.seconds) / highFull);
        EXPECT_NEAR(p.low, at(low, p.seconds) / lowFull, 0.2);
        EXPECT_NEAR(p.high, at(high, p.seconds) / highFull, 0.2);
    }
    // Over the cross-fade the first tone only falls and the second only rises (window to
    // window, allowing for a little jitter of the real-time clock).
    for (double t = 2.1; t < 2.9; t += kWindow) {
        EXPECT_LE(at(low, t + kWindow), at(low, t) + 0.02 * lowFull) << t;
        EXPECT_GE(at(high, t + kWindow), at(high, t) - 0.02 * highFull) << t;
    }
    std::remove(CapturePath().c_str());
}
