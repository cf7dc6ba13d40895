// SoundSource: one OpenAL source and the sound data attached to it (see the class).
#ifndef VELMORA_SOUND_SOURCE_H
#define VELMORA_SOUND_SOURCE_H

#include <atomic>
#include <cstdint>

class SoundData;

// One OpenAL source and the sound data attached to it. Sources live in the sound
// engine's source list; the engine creates and removes them (SoundEngine::CreateSource,
// DeleteSource, StopAll). The looping and started flags are shared with the update
// thread, which reads them without the engine lock, so they are atomic.
class SoundSource {
public:
    enum Mode {
        ModeNone = 0,      // no data attached
        ModeStatic = 1,    // one buffer on the source
        ModeIntroLoop = 2, // intro and loop buffers queued
        ModeStream = 3     // the data's buffers queued and refilled
    };

    SoundSource() = default;
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    bool SetPosition(float x, float y, float z);
    bool SetGain(float gain);
    bool SetPitch(float pitch);
    bool SetReferenceDistance(float distance);
    bool SetLooping(bool looping);

    float GetGain() const { return m_gain; }
    float GetPitch() const { return m_pitch; }
    float GetReferenceDistance() const { return m_referenceDistance; }
    SoundData* GetSoundData() const { return m_data; }
    int GetMode() const { return m_mode; }
    int32_t GetId() const { return m_id; }
    uint32_t GetALName() const { return m_alName; }
    bool IsLooping() const { return m_looping.load(); }
    bool IsStarted() const { return m_started.load(); }
    bool IsSourceRelative() const { return m_sourceRelative; }

private:
    friend class SoundEngine;

    bool CreateALSource(bool sourceRelative, bool looping);
    bool Attach(SoundData* data);
    bool Detach();
    void Release();
    bool Rewind();
    // Stops the source; on success it is no longer started and a stream is rewound.
    bool StopAndRewind();
    // Refills and queues every buffer of the stream from the data's current position.
    void QueueStreamFromStart();

    bool m_created = false;
    int32_t m_mode = ModeNone;
    int32_t m_id = 0;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    bool m_sourceRelative = false;
    std::atomic<bool> m_looping {false};
    std::atomic<bool> m_started {false};
    float m_gain = 1.0f;
    float m_pitch = 1.0f;
    float m_referenceDistance = 0.0f;
    uint32_t m_alName = 0;
    SoundData* m_data = nullptr;
    // An intro-and-loop source whose intro is still in its queue (ahead or playing).
    // The engine keeps it, under its lock.
    bool m_introQueued = false;
};

#endif
