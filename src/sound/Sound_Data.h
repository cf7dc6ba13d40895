// SoundData: one sound file (WAV or Ogg Vorbis) made ready for OpenAL (see the class).
#ifndef VELMORA_SOUND_DATA_H
#define VELMORA_SOUND_DATA_H

#include "core/Core_String.h"
#include "sound/Sound_WaveReader.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>

// One sound file made ready for OpenAL: a WAV file read through SoundWaveReader or an
// Ogg Vorbis file decoded to 16-bit PCM, with the OpenAL buffer format that fits it,
// read whole or in chunks for streaming. It also carries the OpenAL buffer names the
// sound engine fills. The engine creates, owns and deletes every SoundData.
class SoundData {
public:
    enum FileType { Wav = 0, OggVorbis = 1 };

    // Status codes of every operation.
    static constexpr int kOk = 0;
    static constexpr int kCannotOpen = -1;
    static constexpr int kUnsupported = -2;
    static constexpr int kNothingOpen = -13;
    static constexpr int kNoDecoder = -16;

    SoundData();
    ~SoundData();
    SoundData(const SoundData&) = delete;
    SoundData& operator=(const SoundData&) = delete;

    int DetectFileType(const Core::String& name);
    int Open(const Core::String& name);
    int SelectALFormat();
    int ReadAll(const Core::String& name);
    int ReadChunk(uint32_t& bytesRead);
    int Rewind();
    int Seek(int32_t offset);
    int Close();
    void ResetFormat();
    void CloseDecoder();

    const Core::String& GetFileName() const { return m_name; }
    double GetDuration() const { return m_lengthSeconds; }

    int GetFileType() const { return m_fileType; }
    const SoundWaveFormat& GetFormat() const { return m_format; }
    int32_t GetALFormat() const { return m_alFormat; }
    uint32_t GetPcmByteCount() const { return m_pcmByteCount; }
    const uint8_t* GetPcmBuffer() const { return m_pcm; }
    const uint32_t* GetBufferNames() const { return m_bufferNames; }
    uint32_t GetBufferCount() const { return m_bufferCount; }
    uint32_t GetChunkSize() const { return m_chunkSize; }
    float GetSplit() const { return m_split; }
    bool IsOpen() const { return m_file != nullptr || m_vorbisInfo != nullptr; }

private:
    friend class SoundEngine;
    friend class SoundSource;

    int OpenOggVorbis(const Core::String& name);
    int OpenWav(const Core::String& name);
    int ReadAllOggVorbis();
    void FreePcm();
    void CloseFile();

    int32_t m_fileType = Wav;
    SoundWaveFormat m_format;
    uint8_t* m_pcm = nullptr;    // whole PCM data before upload, or one stream chunk
    uint32_t m_pcmByteCount = 0; // PCM bytes of the whole file
    double m_lengthSeconds = 0.0;
    FILE* m_file = nullptr; // a WAV file while it is open
    int64_t m_dataOffset = 0;
    int64_t m_fileBytes = 0; // size of an Ogg Vorbis file when it was opened
    OggVorbis_File m_decoder;
    vorbis_info* m_vorbisInfo = nullptr; // non-null exactly while the decoder is open
    Core::String m_name;
    int32_t m_alFormat = 0;
    uint32_t* m_bufferNames = nullptr;
    uint32_t m_bufferCount = 0;
    uint32_t m_chunkSize = 0; // bytes of one stream buffer; 0 when not streamed
    float m_split = 0.0f;     // intro fraction of an intro-plus-loop sound
};

// Decodes up to length bytes of 16-bit little-endian PCM; returns the bytes decoded
// (0 at the end of the stream or on a decoder error). Six-channel Vorbis audio is put
// into the WAVE channel order that OpenAL expects.
int ReadOggPcm(OggVorbis_File* decoder, uint8_t* buffer, int length, int channels);

// The process-wide decoder entry table. Ogg Vorbis files are refused while it is not
// loaded. LoadVorbisFunctions returns 1 when it filled the table, 0 when it was loaded.
int LoadVorbisFunctions();
void UnloadVorbisFunctions();

#endif
