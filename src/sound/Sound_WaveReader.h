// SoundWaveReader: the one RIFF/WAVE reader, with SoundWaveFormat and SoundWaveLayout,
// the format and data layout it reads (see the classes).
#ifndef VELMORA_SOUND_WAVEREADER_H
#define VELMORA_SOUND_WAVEREADER_H

#include <cstdint>
#include <cstdio>

// The WAVE format of a sound, as a WAV file's "fmt " chunk gives it (and as an Ogg
// Vorbis stream is described after decoding to 16-bit PCM).
struct SoundWaveFormat {
    int32_t formatKind = 1; // 1 plain PCM, 2 WAVE extensible
    uint16_t formatTag = 0; // 1 PCM, 0xFFFE extensible, 0 for Ogg Vorbis
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0; // bytes of one sample frame, all channels
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
    uint16_t validBitsPerSample = 0;
    uint32_t channelMask = 0;
    uint8_t subFormat[16] = {};
};

// Where the PCM data of a WAV file lies, and what it is.
struct SoundWaveLayout {
    SoundWaveFormat format;
    int64_t dataOffset = 0;    // file position of the first PCM byte
    uint32_t pcmByteCount = 0; // never more than the file holds
    double lengthSeconds = 0.0;
};

// The one reader of RIFF/WAVE files. WAV files come from outside the program, so every
// chunk size is checked against the bytes the file really has: a size that runs past
// the end never makes the reader seek backwards, loop, read past its buffers or
// allocate what the file does not hold.
class SoundWaveReader {
public:
    // Walks the chunks of an open file from its start. On success (0) the file stands
    // at the first PCM byte; otherwise the result is -2 and the layout is unspecified.
    static int Read(FILE* file, SoundWaveLayout& layout);

private:
    static void TakeFormat(const uint8_t* body, uint32_t size, SoundWaveFormat& format);
};

#endif
