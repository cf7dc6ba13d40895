/*
 * Builds every game sound from code and writes it as 16-bit WAV or Ogg Vorbis. Makers maps each
 * sound name to a lambda that combines the primitives: detuned saw voices (Swarm), pitch glides
 * (Sweep), filtered noise (NoiseBurst) and a bar-and-beat tune (Music). Add mixes them, wrapping
 * offsets around the buffer. Looping sounds render extra tail samples that CloseLoop folds back
 * into the head. Synthesize trims or pads each result to the exact length and limits its peak to
 * 0.9 before it goes to a writer.
 */
#include "Assets_Audio.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>

namespace Assets {

namespace {

constexpr double kTau = 6.283185307179586;

// A small generator of our own so every run makes the same noise.
struct Noise {
    // An xorshift state: three shift-xor steps per draw. A fixed seed gives the same sequence on
    // every run.
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The state is read as an unsigned value over 2^31 and shifted down by one, so draws fall
        // in [-1, 1).
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

double Saw(double phase) { return 2.0 * (phase - std::floor(phase + 0.5)); }
// Gives +1 for the first half of each cycle and -1 for the second half.
double Square(double phase) { return phase - std::floor(phase) < 0.5 ? 1.0 : -1.0; }

// One-pole low-pass in place.
void LowPass(std::vector<float>& s, double cutoff, int rate) {
    // The coefficient comes from the cutoff. At 1800 Hz and 44100 Hz, a ≈ 0.226. The filter starts
    // from silence, so the first samples ease in.
    double a = 1.0 - std::exp(-kTau * cutoff / rate), y = 0;
    for (float& v : s) {
        y += a * (v - y);
        v = static_cast<float>(y);
    }
}

// Makes a loop seamless: the tail beyond n is cross-faded into the head.
std::vector<float> CloseLoop(const std::vector<float>& x, int n) {
    // The input must hold at least n samples; the extra samples give the fade length.
    const int fade = static_cast<int>(x.size()) - n;
    std::vector<float> out(x.begin(), x.begin() + n);
    for (int i = 0; i < fade; ++i) {
        double t = static_cast<double>(i) / fade;
        // At i = 0 the output takes x[n], the sample that follows x[n-1], so the end of the loop
        // runs straight into its start. By i = fade the head is fully its own signal.
        out[i] = static_cast<float>(x[i] * t + x[n + i] * (1.0 - t));
    }
    return out;
}

std::vector<float> Swarm(int voices, double base, int rate, int n, uint32_t seed) {
    // A fifth of a second of extra signal is rendered to be folded back over the loop's head.
    const int fade = rate / 5;
    std::vector<float> x(n + fade, 0.0f);
    Noise r(seed);
    for (int v = 0; v < voices; ++v) {
        // Each voice gets its own draws: pitch within ±6% of the base, a vibrato of 2–8 Hz, and a
        // start phase in [0, 1).
        double f = base * (1.0 + 0.06 * r.Next()), vib = 5.0 + 3.0 * r.Next(), ph = 0.5 + 0.5 * r.Next();
        // The loudness wobble runs at 3–7 Hz per voice. Adding v to its phase keeps voices from
        // swelling together.
        double amRate = 3.0 + 4.0 * (0.5 + 0.5 * r.Next());
        for (int i = 0; i < n + fade; ++i) {
            double t = static_cast<double>(i) / rate;
            double inst = f * (1.0 + 0.015 * std::sin(kTau * vib * t));
            ph += inst / rate;
            double am = 0.65 + 0.35 * std::sin(kTau * amRate * t + v);
            // Dividing by √(voices+1) keeps the sum of many voices at a similar loudness. For
            // example, 12 voices are scaled by 1/√13 before the extra halving.
            x[i] += static_cast<float>(Saw(ph) * am / std::sqrt(voices + 1.0) * 0.5);
        }
    }
    LowPass(x, 1800, rate);
    return CloseLoop(x, n);
}

// A tone gliding from f0 to f1 with an exponential decay; wave 0 sine, 1 square, 2 saw.
std::vector<float> Sweep(int n, int rate, double f0, double f1, double decay, int wave, double level) {
    std::vector<float> x(n);
    double ph = 0;
    for (int i = 0; i < n; ++i) {
        // The glide runs on the position within the sound, not on seconds, so f1 is reached at the
        // end whatever the length.
        double t = static_cast<double>(i) / n;
        ph += (f0 + (f1 - f0) * t) / rate;
        // Any wave value other than 0 or 1 gives a saw.
        double w = wave == 0 ? std::sin(kTau * ph) : (wave == 1 ? Square(ph) : Saw(ph));
        // Besides the decay, a linear ramp over the first 4 ms avoids a click at the onset, for
        // example 176 samples at 44100 Hz.
        double env = std::exp(-decay * t) * std::min(1.0, i / (0.004 * rate));
        x[i] = static_cast<float>(w * env * level);
    }
    return x;
}

std::vector<float> NoiseBurst(int n, int rate, double cutoff, double decay, double level, uint32_t seed) {
    Noise r(seed);
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i) x[i] = r.Next();
    // Filtering twice gives a steeper roll-off than one pole.
    LowPass(x, cutoff, rate);
    LowPass(x, cutoff, rate);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / n;
        // The 2.5 gain makes up for the loudness lost in the two filter passes; the ramp over the
        // first 3 ms avoids a click.
        x[i] = static_cast<float>(x[i] * std::exp(-decay * t) * level * 2.5 * std::min(1.0, i / (0.003 * rate)));
    }
    return x;
}

void Add(std::vector<float>& to, const std::vector<float>& from, int at = 0) {
    // Indexes wrap around the target, so whatever runs past the end lands at the start. `to` must
    // not be empty.
    for (size_t i = 0; i < from.size(); ++i) to[(at + i) % to.size()] += from[i];
}

// A looping tune: bass on each bar, a plucked arpeggio on each beat, all on a grid
// that divides the loop, tails wrapped around so the end leads into the start.
std::vector<float> Music(int n, int rate, double bpm, const std::vector<int>& chords, double brightness) {
    std::vector<float> x(n, 0.0f);
    // For example, 120 bpm at 44100 Hz gives beats of 22050 samples.
    const int beat = static_cast<int>(std::lround(60.0 / bpm * rate));
    // A partial beat left at the end gets no notes of its own, only tails that wrap in.
    const int beats = n / beat;
    // Converts a MIDI note number to Hz: 69 gives 440 Hz, and 57 gives 220 Hz.
    auto midi = [](int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); };
    const int arpeggio[4] = {0, 7, 12, 3};
    for (int b = 0; b < beats; ++b) {
        // The chord changes every four beats and cycles through the list.
        int chord = chords[(b / 4) % chords.size()];
        // The bass is a sine one octave below the chord note, held for the whole bar.
        if (b % 4 == 0) Add(x, Sweep(beat * 4, rate, midi(chord - 12), midi(chord - 12), 3.0, 0, 0.30), b * beat);
        for (int k = 0; k < 2; ++k) {
            // Each beat holds two saw plucks half a beat apart, one octave above the chord, on
            // offsets 0, 7, 12 and 3 in turn.
            int note = chord + 12 + arpeggio[(b * 2 + k) % 4] + (chord % 2 ? 0 : 0);
            Add(x, Sweep(beat, rate, midi(note), midi(note), 6.0, 2, 0.10 * brightness), b * beat + k * beat / 2);
        }
        // A short noise tick on every second beat, a quarter beat long, with its own seed per
        // beat.
        if (b % 2 == 1) Add(x, NoiseBurst(beat / 4, rate, 5000, 8.0, 0.05, 77u + b), b * beat);
    }
    return x;
}

using Maker = std::function<std::vector<float>(int rate, int n)>;

std::map<std::string, Maker> Makers() {
    std::map<std::string, Maker> m;
    // Each maker is called with (rate, length). The numbers choose voices, base pitch and seed, or
    // glide, decay, wave and level.
    m["Swarm(Mass)"] = [](int r, int n) { return Swarm(12, 210, r, n, 1); };
    m["Swarm(mid)"] = [](int r, int n) { return Swarm(6, 220, r, n, 2); };
    m["Swarm(less)"] = [](int r, int n) { return Swarm(2, 230, r, n, 3); };
    m["BeeAttacking(Less)"] = [](int r, int n) { return Swarm(3, 320, r, n, 4); };
    m["BeeAttacking(mass)"] = [](int r, int n) { return Swarm(10, 300, r, n, 5); };
    m["BeeSting"] = [](int r, int n) {
        auto x = Sweep(n, r, 2200, 700, 6, 2, 0.45);
        Add(x, NoiseBurst(n / 6, r, 6000, 10, 0.3, 6));
        return x;
    };
    m["BeeGetHit"] = [](int r, int n) { return Sweep(n, r, 650, 180, 3, 2, 0.5); };
    m["Surprise"] = [](int r, int n) {
        std::vector<float> x(n, 0.0f);
        Add(x, Sweep(n / 3, r, 300, 340, 2, 1, 0.25));
        // The second glide starts a third of the way in and fills the rest exactly, so nothing
        // wraps.
        Add(x, Sweep(n - n / 3, r, 450, 620, 3, 1, 0.25), n / 3);
        return x;
    };
    m["FlameOn"] = [](int r, int n) {
        auto x = NoiseBurst(n, r, 1200, 2.5, 0.8, 7);
        Add(x, Sweep(n, r, 90, 60, 3, 0, 0.3));
        return x;
    };
    m["GuardDeath"] = [](int r, int n) {
        std::vector<float> x(n);
        double ph = 0;
        for (int i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / n;
            // The pitch falls from 420 Hz to 80 Hz with a wobble of ±18 Hz, seven times over the
            // sound, while the loudness falls linearly to silence.
            ph += (420 - 340 * t + 18 * std::sin(kTau * 7 * t)) / r;
            x[i] = static_cast<float>(Saw(ph) * 0.35 * (1 - t) * std::min(1.0, i / (0.01 * r)));
        }
        LowPass(x, 2500, r);
        return x;
    };
    m["GuardScream"] = [](int r, int n) {
        // A tenth of a second of extra tail is folded back by CloseLoop so the scream loops.
        const int fade = r / 10;
        std::vector<float> x(n + fade);
        double ph = 0;
        for (int i = 0; i < n + fade; ++i) {
            double t = static_cast<double>(i) / r;
            ph += (520 + 90 * std::sin(kTau * 6 * t)) / r;
            x[i] = static_cast<float>(Saw(ph) * 0.3);
        }
        LowPass(x, 3000, r);
        return CloseLoop(x, n);
    };
    m["GuardSuspect"] = [](int r, int n) {
        std::vector<float> x(n, 0.0f);
        Add(x, Sweep(n / 2, r, 220, 220, 2, 0, 0.35));
        Add(x, Sweep(n - n / 2, r, 230, 300, 2, 0, 0.35), n / 2);
        return x;
    };
    m["Door"] = [](int r, int n) {
        auto x = NoiseBurst(n, r, 400, 1.0, 0.5, 8);
        Add(x, Sweep(n, r, 70, 95, 1.0, 1, 0.08));
        // The final thud is placed to end exactly at the last sample.
        Add(x, NoiseBurst(n / 8, r, 900, 6, 0.9, 9), n - n / 8);
        return x;
    };
    m["PowerSpoil"] = [](int r, int n) {
        auto x = Sweep(n, r, 240, 40, 2.5, 1, 0.25);
        Noise crackle(10);
        // Crackles are 5 ms long, 40 per second. They fade linearly with their position in the
        // sound.
        for (int i = 0; i < n; i += r / 40) {
            int len = r / 200;
            for (int k = 0; k < len && i + k < n; ++k)
                x[i + k] += crackle.Next() * 0.5f * static_cast<float>(1.0 - static_cast<double>(i) / n);
        }
        return x;
    };
    m["TurretAttacking"] = [](int r, int n) { return Sweep(n, r, 1400, 260, 5, 1, 0.3); };
    m["TurretSpoil"] = [](int r, int n) {
        auto x = NoiseBurst(n, r, 700, 3.5, 1.0, 11);
        Add(x, Sweep(n, r, 110, 40, 4, 0, 0.5));
        return x;
    };
    m["Background_BeforeQueen"] = [](int r, int n) { return Music(n, r, 120, {57, 53, 60, 55}, 1.0); };
    m["Background_AfterQueen"] = [](int r, int n) { return Music(n, r, 135, {52, 53, 50, 52, 48, 47}, 1.4); };
    return m;
}

}  // namespace

std::vector<float> Synthesize(const std::string& name, int rate, int samples) {
    // The table is built once, on the first call.
    static const std::map<std::string, Maker> makers = Makers();
    auto it = makers.find(name);
    if (it == makers.end()) return {};
    std::vector<float> x = it->second(rate, samples);
    // Results are cut or zero-padded to exactly `samples`.
    x.resize(samples, 0.0f);
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    // Only peaks above 0.9 are scaled down, to 0.9; quieter sounds keep their level.
    if (peak > 0.9f)
        for (float& v : x) v *= 0.9f / peak;
    return x;
}

bool WriteWav(const std::string& path, const std::vector<float>& mono, int rate, std::string* error) {
    std::vector<unsigned char> out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // Each mono sample takes two bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(mono.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after these eight bytes: 36 header bytes plus the data.
    put(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(static_cast<uint32_t>(rate), 4);
    // The byte rate is rate × 2 and the block is two bytes, both for 16-bit mono.
    put(static_cast<uint32_t>(rate * 2), 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (float v : mono) {
        // Samples are clamped to [-1, 1] and scaled by 32767, so both -1 and 1 stay in range.
        long s = std::lround(std::max(-1.0f, std::min(1.0f, v)) * 32767.0f);
        put(static_cast<uint32_t>(static_cast<int16_t>(s)) & 0xFFFFu, 2);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    // The write fails on a failed open, a short write or a failed close.
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (!ok && error) *error = "cannot write " + path;
    return ok;
}

bool WriteOgg(const std::string& path, const std::vector<float>& mono, int rate, float quality, int serial,
              std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    // This sets up one channel at the given VBR quality. A refusal is reported before any stream
    // state is created.
    if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        if (error) *error = "vorbis encoder refused the settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "velmora_assets");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page og;
    bool ok = true;
    auto writePage = [&](const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) ==
                       static_cast<size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) == static_cast<size_t>(page.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0) writePage(og);
    const size_t chunk = 4096;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // Audio goes to the encoder in blocks of at most 4096 samples.
        size_t n = std::min(chunk, mono.size() - done);
        if (n == 0) {
            // Writing zero samples tells the encoder the input has ended. Empty input reaches this
            // on the first pass.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::copy(mono.begin() + static_cast<long>(done), mono.begin() + static_cast<long>(done + n), buffer[0]);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        // Each finished block is analysed and turned into packets, and every full page is written
        // out.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // If the end-of-stream page did not come out of the page loop, whatever is buffered is
        // flushed and the loop ends anyway.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &og) != 0) {
                writePage(og);
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }
    // Encoder state is freed in reverse order of setup, before the close result is folded into
    // `ok`.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ok = (std::fclose(f) == 0) && ok;
    if (!ok && error) *error = "cannot write " + path;
    return ok;
}

}  // namespace Assets
