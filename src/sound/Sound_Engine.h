// SoundEngine: the OpenAL sound engine, with SoundCacheEntry, its cache record (see the classes).
#ifndef VELMORA_SOUND_ENGINE_H
#define VELMORA_SOUND_ENGINE_H

#include "core/Core_String.h"
#include "pal/PAL_ThreadManager.h"
#include "sound/Sound_Data.h"
#include "sound/Sound_Source.h"

#include <AL/alc.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A whole-loaded sound, found again by its file name and intro split.
struct SoundCacheEntry {
    Core::String name;
    float split = 0.0f;
    SoundData* data = nullptr;
};

// The OpenAL sound engine: device and context, every loaded or streamed sound, a cache
// of whole-loaded sounds, the sources that play them, the listener and the distance
// model, and the update thread that refills streams, switches intro-and-loop sounds to
// their loop and marks sources whose sound has ended.
//
// Threads: every operation runs on the owner's thread; the update thread makes one pass
// over the source list per period under the engine lock. A device opened in the background
// (InitInBackground) is opened on a thread of its own, which every operation waits for
// except the three listener settings. Sources and sound data are owned by the engine; their
// pointers are stale after DeleteSource or StopAll.
class SoundEngine {
public:
    SoundEngine();
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Opens the device of the given index (the default one for an index out of range),
    // makes its context current and starts the update thread with the given period.
    // A failure leaves nothing open and no thread running.
    bool Init(int deviceIndex, int periodMs);
    // Init on a thread of its own, returning at once (false only when it cannot start it):
    // creating the device's context takes a tenth of a second or more, which a game's first
    // frame need not wait for. Every later operation waits for the opening to end, so a sound
    // loaded and played meanwhile is played once the device is up; the listener's position,
    // the master volume and the distance model are kept meanwhile and given to the device
    // as it opens. `opened`, when given, is called on that thread with Init's result, before
    // the settings kept meanwhile are given to the device.
    bool InitInBackground(int deviceIndex, int periodMs, std::function<void(bool)> opened = nullptr);
    // Returns once no opening begun by InitInBackground is under way.
    void WaitUntilOpened() const;
    void Shutdown();
    // Makes this engine's context the process's current one (a process with several
    // engines, each while its game runs); the engine's own update thread always works on
    // its own context where the library allows one per thread.
    void MakeContextCurrent();
    bool IsRunning() const;

    SoundData* LoadSound(const Core::String& name, float split);
    SoundData* CreateStream(const Core::String& name, float seconds, uint32_t bufferCount);
    SoundData* LoadSoundOrStream(const Core::String& name, uint32_t thresholdBytes);
    SoundData* FindCachedSound(const Core::String& name, float split) const;
    void ClearSoundData();
    // Files whose decoded samples are kept (see m_decoded).
    size_t GetDecodedSoundCount() const { return m_decoded.size(); }

    SoundSource* CreateSource(SoundData* data, bool sourceRelative, bool looping);
    bool DeleteSource(SoundSource* source);
    bool Play(SoundSource* source);
    bool PauseSource(SoundSource* source);
    bool StopSource(SoundSource* source);
    bool RewindSource(SoundSource* source);
    bool IsSourcePlaying(SoundSource* source) const;
    bool IsSourceActive(SoundSource* source) const;
    void StopAll();

    bool SetListenerPosition(float x, float y, float z);
    bool SetMasterVolume(float gain);
    float GetMasterVolume() const { return m_masterGain; }
    bool SetDistanceModel(int kind);
    int GetDistanceModel() const { return m_distanceModel; }

    const std::vector<Core::String>& GetDeviceNames() const { return m_deviceNames; }
    int GetDefaultDeviceIndex() const { return m_defaultDeviceIndex; }
    const Core::String& GetVendor() const;
    const Core::String& GetRenderer() const;
    const Core::String& GetVersion() const;
    float GetSpeedOfSound() const;
    int GetUpdatePeriod() const { return m_updatePeriodMs; }
    SoundSource* GetDefaultSource() const;
    size_t GetSourceCount() const;
    size_t GetSoundDataCount() const { return m_soundData.size(); }
    size_t GetCacheSize() const { return m_cache.size(); }
    // Threads of the engine's manager that have not ended yet (the update thread).
    int GetThreadCount() const;

private:
    // Init's work; `distanceModel` is the model the new context starts with.
    bool Open(int deviceIndex, int distanceModel);
    bool ApplyDistanceModel(int kind);
    // While a background opening is under way: `keep` stores a listener setting, under the
    // opening lock, for the opening to give to the device; true then. False (nothing kept)
    // once no opening is under way, the opening thread then joined.
    template <class Keep> bool KeepWhileOpening(Keep keep);

    static void UpdateThread(PAL::Thread* thread);
    void UpdatePass();
    void UpdateStatic(SoundSource& source);
    void UpdateIntroLoop(SoundSource& source);
    // Queues copies of the loop buffer behind a looping source's intro (see the .cpp).
    void QueueLoopCopies(SoundSource& source);
    void UpdateStream(SoundSource& source);
    // A stream's next chunk (0 bytes at its end), and its queueing in one of its buffers.
    static uint32_t ReadNextChunk(SoundSource& source);
    static void QueueChunk(SoundSource& source, unsigned int buffer, uint32_t bytes);

    bool CreateLocks();
    void DestroyLocks();
    void StopUpdateThread();
    void CloseDevice();
    void ReleaseAllSources();
    void RemoveSource(std::list<SoundSource>::iterator node);
    // Gives the data count AL buffers (its name array and the buffers themselves); false
    // when either cannot be had, with the data then holding no buffer.
    static bool GenerateBuffers(SoundData& data, uint32_t count);

    bool m_running = false;
    // The background opening: its thread, and whether it is still under way (guarded by
    // m_openingLock, as are the listener settings while it is).
    mutable std::thread m_opening;
    mutable std::mutex m_openingLock;
    bool m_openingUnderWay = false;
    PAL::ThreadManager m_threads;
    PAL::Thread* m_updateThread = nullptr;
    PAL::Mutex* m_engineLock = nullptr;
    PAL::Mutex* m_stopLock = nullptr;
    PAL::Condition* m_stopCondition = nullptr;
    // Set by the update thread, under the stop lock, once it has left its loop: the
    // shutdown waits for the flag, not for a single wake-up of the condition.
    bool m_updateThreadExited = false;
    std::vector<Core::String> m_deviceNames;
    int32_t m_defaultDeviceIndex = 0;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    Core::String m_vendor;
    Core::String m_renderer;
    Core::String m_version;
    std::vector<SoundData*> m_soundData;
    std::vector<SoundCacheEntry> m_cache;

    // The cache above empties with every StopAll (a level's end), but the next level mostly
    // plays the same files: the decoded samples of every whole-loaded file are kept while
    // the engine lives, so a file is decoded once. The file's bytes are kept with them and
    // compared on every use, so a file that changed on disk is decoded again.
    struct DecodedSound {
        std::vector<uint8_t> fileBytes;
        int32_t fileType = 0;
        SoundWaveFormat format;
        int32_t alFormat = 0;
        uint32_t pcmByteCount = 0;
        uint32_t openedPcmByteCount = 0; // what opening the file tells (the stream-or-load choice)
        double lengthSeconds = 0.0;
        int64_t fileSize = 0;
        std::vector<uint8_t> pcm;
    };
    // The kept samples of the file when its bytes are still these; null otherwise.
    const DecodedSound* FindDecoded(const Core::String& name, const std::vector<uint8_t>& fileBytes) const;
    // Fills data with the whole file, decoded or from the kept samples (SoundData::ReadAll's
    // result).
    int ReadWhole(SoundData& data, const Core::String& name);
    std::map<std::string, DecodedSound> m_decoded;
    float m_listenerPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_masterGain = 1.0f;
    float m_speedOfSound = 0.0f;
    int32_t m_distanceModel = 2;
    SoundSource* m_defaultSource = nullptr;
    std::list<SoundSource> m_sources;
    int32_t m_updatePeriodMs = 1;
};

#endif
