#ifndef VELMORA_TESTS_SOUND_TESTFILES_H
#define VELMORA_TESTS_SOUND_TESTFILES_H

// Sound files made by the tests themselves: RIFF/WAVE byte strings chunk by chunk,
// tones, and Ogg Vorbis files encoded with libvorbisenc.

#include <cstdint>
#include <string>
#include <vector>

namespace SoundTest
{
using Bytes = std::vector<uint8_t>;

void PutU16(Bytes& out, uint16_t value);
void PutU32(Bytes& out, uint32_t value);

// One RIFF chunk: a 4-character id and its body; the size field is the body's size
// unless declaredSize is set. Odd bodies get their pad byte unless noPad is set.
struct Chunk
{
    std::string id;
    Bytes body;
    int64_t declaredSize = -1;
    bool noPad = false;
};

Bytes Riff(const std::vector<Chunk>& chunks, const char* riff = "RIFF", const char* wave = "WAVE");

// A "fmt " chunk of plain PCM (tag 1); avgBytes and blockAlign 0xFFFFFFFF mean "computed".
Chunk FmtPcm(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t avgBytes = 0xFFFFFFFF,
             uint32_t blockAlign = 0xFFFFFFFF, uint16_t tag = 1);
// A 40-byte WAVE-extensible "fmt " chunk (tag 0xFFFE).
Chunk FmtExtensible(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t channelMask);
Chunk Data(const Bytes& pcm);
Chunk Other(const char* id, size_t size);

// Interleaved 16-bit little-endian PCM of sine tones, one frequency and amplitude per
// channel.
Bytes Tone16(uint32_t rate, uint32_t frames, const std::vector<double>& hz,
             const std::vector<double>& amplitude);
// Counting bytes 0, 1, 2... so that any stretch of the data shows where it came from.
Bytes Counting(size_t count);

// A whole WAV file of 16-bit PCM.
Bytes Wav16(uint16_t channels, uint32_t rate, const Bytes& pcm);

std::string TempDir();
std::string WriteTemp(const std::string& name, const Bytes& bytes);

// Encodes interleaved 16-bit PCM as Ogg Vorbis (quality 0.6) into a file.
std::string WriteOggVorbis(const std::string& name, int channels, long rate, const Bytes& pcm);

// Reads a WAV file written by OpenAL's wave backend (16-bit PCM or extensible), one
// vector of float samples (-1..1) per channel.
struct Capture
{
    uint32_t rate = 0;
    std::vector<std::vector<float>> channels;
};
bool ReadCapture(const std::string& path, Capture& capture);
} // namespace SoundTest

#endif
