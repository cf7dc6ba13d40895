#include "sound/Sound_Engine.h"

#include "pal/PAL_MutexGuard.h"

#include "sound/Internal_LibraryLogging.h"
#include "sound/Sound_ALCheck.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstring>
#include <new>
#include <system_error>

#include "pal/PAL_FileSystem.h"

namespace {
const ALenum kDistanceModels[] = {
    AL_NONE,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
};

Core::String TextOrEmpty(const ALchar* text)
{
    return Core::String(text != nullptr ? text : "");
}

bool UploadBuffer(const SoundData& data, ALuint buffer, const uint8_t* bytes, uint32_t count)
{
    SoundALCheck::Begin();
    alBufferData(buffer, data.GetALFormat(), bytes, static_cast<ALsizei>(count),
                 static_cast<ALsizei>(data.GetFormat().samplesPerSec));
    return SoundALCheck::Succeeded();
}

ALint SourceInt(ALuint source, ALenum parameter, bool* ok = nullptr)
{
    ALint value = 0;
    SoundALCheck::Begin();
    alGetSourcei(source, parameter, &value);
    const bool succeeded = SoundALCheck::Succeeded();
    if (ok != nullptr)
        *ok = succeeded;
    return succeeded ? value : 0;
}

// The oldest buffer of a source's queue, taken out of it; 0 (no buffer) when OpenAL refused.
ALuint UnqueueOldest(ALuint source)
{
    ALuint buffer = 0;
    SoundALCheck::Begin();
    alSourceUnqueueBuffers(source, 1, &buffer);
    return SoundALCheck::Succeeded() ? buffer : 0;
}

bool PlayingOrPaused(ALint state)
{
    return state == AL_PLAYING || state == AL_PAUSED;
}

// An operation on one source runs under the engine lock, as the update thread changes
// sources too; no source, or a lock that cannot be taken, fails it without running it.
template <class Operation> bool UnderEngineLock(PAL::Mutex* lock, const SoundSource* source, Operation operation)
{
    if (source == nullptr)
        return false;
    const PAL::MutexGuard guard(lock);
    return guard.IsHeld() && operation();
}
} // namespace

SoundEngine::SoundEngine()
{
    QuietSoundLibraryLogging();
    // The output devices as OpenAL lists them: NUL-separated names ended by an empty one.
    const ALCchar* names = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    const ALCchar* defaultName = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    while (names != nullptr && *names != '\0') {
        if (defaultName != nullptr && std::strcmp(names, defaultName) == 0)
            m_defaultDeviceIndex = static_cast<int32_t>(m_deviceNames.size());
        m_deviceNames.push_back(Core::String(names));
        names += std::strlen(names) + 1;
    }
    LoadVorbisFunctions();
}

SoundEngine::~SoundEngine()
{
    WaitUntilOpened();
    Shutdown();
    ClearSoundData();
    UnloadVorbisFunctions();
    ReleaseAllSources();
    m_threads.Shutdown();
}

bool SoundEngine::CreateLocks()
{
    m_engineLock = m_threads.CreateMutex(0);
    m_stopLock = m_threads.CreateMutex(0);
    m_stopCondition = m_threads.CreateCondition();
    if (m_engineLock != nullptr && m_stopLock != nullptr && m_stopCondition != nullptr)
        return true;
    DestroyLocks();
    return false;
}

void SoundEngine::DestroyLocks()
{
    m_threads.DestroyCondition(m_stopCondition);
    m_threads.DestroyMutex(m_stopLock);
    m_threads.DestroyMutex(m_engineLock);
    m_stopCondition = nullptr;
    m_stopLock = nullptr;
    m_engineLock = nullptr;
}

void SoundEngine::CloseDevice()
{
    // Another engine's context, made current since, stays current.
    if (alcGetCurrentContext() == m_context)
        alcMakeContextCurrent(nullptr);
    if (m_context != nullptr)
        alcDestroyContext(m_context);
    if (m_device != nullptr)
        alcCloseDevice(m_device);
    m_context = nullptr;
    m_device = nullptr;
}

bool SoundEngine::Init(int deviceIndex, int periodMs)
{
    WaitUntilOpened();
    if (m_running)
        return false;
    m_updatePeriodMs = periodMs;
    return Open(deviceIndex, m_distanceModel);
}

bool SoundEngine::InitInBackground(int deviceIndex, int periodMs, std::function<void(bool)> opened)
{
    WaitUntilOpened();
    if (m_running)
        return false;
    m_updatePeriodMs = periodMs;
    {
        const std::lock_guard<std::mutex> lock(m_openingLock);
        m_openingUnderWay = true;
    }
    const int distanceModel = m_distanceModel;
    try {
        m_opening = std::thread([this, deviceIndex, distanceModel, opened] {
            const bool ok = Open(deviceIndex, distanceModel);
            if (opened)
                opened(ok);
            const std::lock_guard<std::mutex> lock(m_openingLock);
            if (ok) {
                // What the owner set while the device was opening.
                alListenerf(AL_GAIN, m_masterGain);
                alListener3f(AL_POSITION, m_listenerPosition[0], m_listenerPosition[1], m_listenerPosition[2]);
                ApplyDistanceModel(m_distanceModel);
            }
            m_openingUnderWay = false;
        });
    } catch (const std::system_error&) {
        const std::lock_guard<std::mutex> lock(m_openingLock);
        m_openingUnderWay = false;
        return false;
    }
    return true;
}

void SoundEngine::WaitUntilOpened() const
{
    if (m_opening.joinable())
        m_opening.join();
}

template <class Keep> bool SoundEngine::KeepWhileOpening(Keep keep)
{
    {
        const std::lock_guard<std::mutex> lock(m_openingLock);
        if (m_openingUnderWay) {
            keep();
            return true;
        }
    }
    WaitUntilOpened();
    return false;
}

bool SoundEngine::IsRunning() const
{
    WaitUntilOpened();
    return m_running;
}

const Core::String& SoundEngine::GetVendor() const
{
    WaitUntilOpened();
    return m_vendor;
}

const Core::String& SoundEngine::GetRenderer() const
{
    WaitUntilOpened();
    return m_renderer;
}

const Core::String& SoundEngine::GetVersion() const
{
    WaitUntilOpened();
    return m_version;
}

float SoundEngine::GetSpeedOfSound() const
{
    WaitUntilOpened();
    return m_speedOfSound;
}

SoundSource* SoundEngine::GetDefaultSource() const
{
    WaitUntilOpened();
    return m_defaultSource;
}

size_t SoundEngine::GetSourceCount() const
{
    WaitUntilOpened();
    return m_sources.size();
}

int SoundEngine::GetThreadCount() const
{
    WaitUntilOpened();
    return m_threads.GetThreadCount();
}

bool SoundEngine::Open(int deviceIndex, int distanceModel)
{
    if (!CreateLocks())
        return false;

    const ALCchar* deviceName = nullptr; // OpenAL's own choice when it lists no device
    if (deviceIndex >= 0 && static_cast<size_t>(deviceIndex) < m_deviceNames.size())
        deviceName = m_deviceNames[static_cast<size_t>(deviceIndex)].c_str();
    else if (static_cast<size_t>(m_defaultDeviceIndex) < m_deviceNames.size())
        deviceName = m_deviceNames[static_cast<size_t>(m_defaultDeviceIndex)].c_str();

    bool ok = true;
    m_device = alcOpenDevice(deviceName);
    if (m_device == nullptr)
        ok = false;
    if (ok) {
        m_context = alcCreateContext(m_device, nullptr);
        ok = m_context != nullptr && alcMakeContextCurrent(m_context) == ALC_TRUE;
    }
    if (ok) {
        const PAL::MutexGuard guard(m_engineLock);
        ok = guard.IsHeld();
        if (ok) {
            m_sources.emplace_back();
            if (m_sources.back().CreateALSource(true, false)) {
                m_defaultSource = &m_sources.back();
            } else {
                m_sources.pop_back();
                ok = false;
            }
        }
    }
    if (ok) {
        SoundALCheck::Begin();
        alGetFloatv(AL_SPEED_OF_SOUND, &m_speedOfSound);
        ok = SoundALCheck::Succeeded() && ApplyDistanceModel(distanceModel);
    }
    if (ok) {
        m_vendor = TextOrEmpty(alGetString(AL_VENDOR));
        m_renderer = TextOrEmpty(alGetString(AL_RENDERER));
        m_version = TextOrEmpty(alGetString(AL_VERSION));

        // The update thread starts last, so that no failure above leaves it running over
        // state that the failure path tears down.
        m_updateThreadExited = false;
        m_updateThread = m_threads.CreateThread(&SoundEngine::UpdateThread, nullptr, this,
                                                PAL::ThreadManager::GetPriority(PAL::ThreadPriority::Normal), false);
        ok = m_updateThread != nullptr;
    }
    if (!ok) {
        ReleaseAllSources();
        CloseDevice();
        DestroyLocks();
        m_vendor = Core::String();
        m_renderer = Core::String();
        m_version = Core::String();
        m_speedOfSound = 0.0f;
        return false;
    }
    m_running = true;
    return true;
}

void SoundEngine::StopUpdateThread()
{
    if (m_updateThread == nullptr)
        return;
    {
        const PAL::MutexGuard stop(m_stopLock);
        m_threads.StopThread(m_updateThread, false);
    }
    // Wake-ups of a condition may be spurious or come before the wait starts: the
    // flag, set under the same lock, is what says the thread has left its loop. A wait
    // that fails is retried after a short sleep with the lock given back meanwhile.
    for (;;) {
        {
            const PAL::MutexGuard stop(m_stopLock);
            while (!m_updateThreadExited) {
                if (!m_threads.WaitCondition(m_stopCondition, m_stopLock))
                    break;
            }
            if (m_updateThreadExited)
                break;
        }
        m_threads.Sleep(1, nullptr);
    }
    m_updateThread = nullptr;
}

void SoundEngine::Shutdown()
{
    WaitUntilOpened();
    if (!m_running)
        return;
    StopUpdateThread();
    // Sources and buffers belong to the device: they are freed while its context is
    // still current, so that no name outlives the device and meets a new one later.
    ReleaseAllSources();
    ClearSoundData();
    DestroyLocks();
    m_vendor = Core::String();
    m_renderer = Core::String();
    m_version = Core::String();
    m_speedOfSound = 0.0f;
    CloseDevice();
    m_running = false;
}

void SoundEngine::ClearSoundData()
{
    WaitUntilOpened();
    for (SoundData* data : m_soundData)
        delete data;
    m_soundData.clear();
    m_cache.clear();
}

const SoundEngine::DecodedSound* SoundEngine::FindDecoded(const Core::String& name,
                                                          const std::vector<uint8_t>& fileBytes) const
{
    auto it = m_decoded.find(PAL::FileKey(name));
    if (it == m_decoded.end() || it->second.fileBytes != fileBytes)
        return nullptr;
    return &it->second;
}

int SoundEngine::ReadWhole(SoundData& data, const Core::String& name)
{
    std::vector<uint8_t> fileBytes;
    if (!PAL::ReadWholeFile(name.c_str(), fileBytes))
        return data.ReadAll(name); // says why in its own words
    if (const DecodedSound* kept = FindDecoded(name, fileBytes)) {
        data.Close();
        data.ResetFormat();
        data.m_pcm = new (std::nothrow) uint8_t[kept->pcm.empty() ? 1 : kept->pcm.size()];
        if (data.m_pcm == nullptr)
            return SoundData::kUnsupported;
        if (!kept->pcm.empty())
            std::memcpy(data.m_pcm, kept->pcm.data(), kept->pcm.size());
        data.m_fileType = kept->fileType;
        data.m_format = kept->format;
        data.m_alFormat = kept->alFormat;
        data.m_pcmByteCount = kept->pcmByteCount;
        data.m_lengthSeconds = kept->lengthSeconds;
        data.m_fileBytes = kept->fileSize;
        data.m_name = name;
        return SoundData::kOk;
    }
    const int status = data.ReadAll(name);
    if (status != SoundData::kOk)
        return status;
    DecodedSound& kept = m_decoded[PAL::FileKey(name)];
    kept.fileBytes = std::move(fileBytes);
    kept.fileType = data.m_fileType;
    kept.format = data.m_format;
    kept.alFormat = data.m_alFormat;
    kept.pcmByteCount = data.m_pcmByteCount;
    kept.lengthSeconds = data.m_lengthSeconds;
    kept.fileSize = data.m_fileBytes;
    kept.pcm.assign(data.m_pcm, data.m_pcm + data.m_pcmByteCount);
    // An Ogg Vorbis header's length may differ from what decodes; the choice between loading
    // and streaming is made on the header's, as without kept samples.
    SoundData probe;
    kept.openedPcmByteCount = probe.Open(name) == SoundData::kOk ? probe.GetPcmByteCount() : kept.pcmByteCount;
    probe.Close();
    return SoundData::kOk;
}

SoundData* SoundEngine::LoadSound(const Core::String& name, float split)
{
    WaitUntilOpened();
    SoundData* data = new (std::nothrow) SoundData();
    if (data == nullptr)
        return nullptr;
    if (ReadWhole(*data, name) != SoundData::kOk) {
        delete data;
        return nullptr;
    }

    // A split that is not above 0 (negative or not a number) loads the sound as one
    // plain buffer: an intro-and-loop sound needs an intro.
    const bool introLoop = split > 0.0f;
    if (introLoop && split > 1.0f)
        split = 1.0f;
    if (!introLoop)
        split = 0.0f;
    const uint32_t count = introLoop ? 2 : 1;
    data->m_split = split;
    bool ok = GenerateBuffers(*data, count);

    const uint32_t total = data->m_pcmByteCount;
    if (ok && !introLoop) {
        ok = UploadBuffer(*data, data->m_bufferNames[0], data->m_pcm, total);
    } else if (ok) {
        uint32_t intro = static_cast<uint32_t>(static_cast<double>(total) * split);
        if (intro > total)
            intro = total;
        intro -= intro % data->m_format.blockAlign;
        ok = UploadBuffer(*data, data->m_bufferNames[0], data->m_pcm, intro) &&
            UploadBuffer(*data, data->m_bufferNames[1], data->m_pcm + intro, total - intro);
    }
    if (!ok) {
        delete data;
        return nullptr;
    }

    data->FreePcm();
    m_soundData.push_back(data);
    SoundCacheEntry entry;
    entry.name = name;
    entry.split = split;
    entry.data = data;
    m_cache.push_back(entry);
    return data;
}

bool SoundEngine::GenerateBuffers(SoundData& data, uint32_t count)
{
    data.m_bufferNames = new (std::nothrow) uint32_t[count]();
    if (data.m_bufferNames == nullptr)
        return false;
    SoundALCheck::Begin();
    alGenBuffers(static_cast<ALsizei>(count), data.m_bufferNames);
    if (!SoundALCheck::Succeeded())
        return false;
    data.m_bufferCount = count;
    return true;
}

SoundData* SoundEngine::CreateStream(const Core::String& name, float seconds, uint32_t bufferCount)
{
    WaitUntilOpened();
    SoundData* data = new (std::nothrow) SoundData();
    if (data == nullptr)
        return nullptr;
    if (data->Open(name) != SoundData::kOk) {
        delete data;
        return nullptr;
    }

    const uint32_t count = bufferCount < 2 ? 2 : bufferCount;
    if (!GenerateBuffers(*data, count)) {
        delete data;
        return nullptr;
    }

    // Whole sample frames only; a duration that gives no frame cannot be streamed.
    const double wanted = static_cast<double>(data->m_format.avgBytesPerSec) * seconds;
    uint32_t chunk = 0;
    if (wanted >= 1.0)
        chunk = wanted >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(wanted);
    chunk -= chunk % data->m_format.blockAlign;
    data->m_chunkSize = chunk;
    data->m_pcm = chunk == 0 ? nullptr : new (std::nothrow) uint8_t[chunk];
    if (data->m_pcm == nullptr) {
        delete data;
        return nullptr;
    }

    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bytes = 0;
        data->ReadChunk(bytes);
        if (!UploadBuffer(*data, data->m_bufferNames[i], data->m_pcm, bytes)) {
            delete data;
            return nullptr;
        }
    }
    m_soundData.push_back(data);
    return data;
}

SoundData* SoundEngine::LoadSoundOrStream(const Core::String& name, uint32_t thresholdBytes)
{
    WaitUntilOpened();
    uint32_t pcmBytes = 0;
    std::vector<uint8_t> fileBytes;
    const DecodedSound* kept = PAL::ReadWholeFile(name.c_str(), fileBytes) ? FindDecoded(name, fileBytes) : nullptr;
    if (kept != nullptr) {
        pcmBytes = kept->openedPcmByteCount;
    } else {
        SoundData probe;
        if (probe.Open(name) != SoundData::kOk)
            return nullptr;
        pcmBytes = probe.GetPcmByteCount();
        probe.Close();
    }
    if (pcmBytes < thresholdBytes)
        return LoadSound(name, 0.0f);
    return CreateStream(name, 0.5f, 2);
}

SoundData* SoundEngine::FindCachedSound(const Core::String& name, float split) const
{
    WaitUntilOpened();
    for (const SoundCacheEntry& entry : m_cache) {
        if (entry.name == name && entry.split == split)
            return entry.data;
    }
    return nullptr;
}

void SoundEngine::RemoveSource(std::list<SoundSource>::iterator node)
{
    node->Release();
    if (&*node == m_defaultSource)
        m_defaultSource = nullptr;
    m_sources.erase(node);
}

void SoundEngine::ReleaseAllSources()
{
    while (!m_sources.empty())
        RemoveSource(m_sources.begin());
    m_defaultSource = nullptr;
}

SoundSource* SoundEngine::CreateSource(SoundData* data, bool sourceRelative, bool looping)
{
    WaitUntilOpened();
    if (data == nullptr)
        return nullptr;
    const PAL::MutexGuard guard(m_engineLock);
    if (!guard.IsHeld())
        return nullptr;
    m_sources.emplace_back();
    auto node = std::prev(m_sources.end());
    if (node->CreateALSource(sourceRelative, looping) && node->Attach(data))
        return &*node;
    RemoveSource(node);
    return nullptr;
}

bool SoundEngine::DeleteSource(SoundSource* source)
{
    WaitUntilOpened();
    return UnderEngineLock(m_engineLock, source, [&] {
        for (auto node = m_sources.begin(); node != m_sources.end(); ++node) {
            if (&*node != source)
                continue;
            node->StopAndRewind();
            RemoveSource(node);
            return true;
        }
        return false;
    });
}

bool SoundEngine::Play(SoundSource* source)
{
    WaitUntilOpened();
    return UnderEngineLock(m_engineLock, source, [&] {
        bool readable = false;
        const ALint state = SourceInt(source->m_alName, AL_SOURCE_STATE, &readable);
        if (readable && state == AL_PLAYING)
            return false;
        if (source->m_mode == SoundSource::ModeIntroLoop && source->m_looping.load())
            QueueLoopCopies(*source);
        SoundALCheck::Begin();
        alSourcePlay(source->m_alName);
        if (!SoundALCheck::Succeeded())
            return false;
        source->m_started.store(true);
        return true;
    });
}

bool SoundEngine::PauseSource(SoundSource* source)
{
    WaitUntilOpened();
    if (source == nullptr)
        return false;
    SoundALCheck::Begin();
    alSourcePause(source->m_alName);
    return SoundALCheck::Succeeded();
}

bool SoundEngine::StopSource(SoundSource* source)
{
    WaitUntilOpened();
    return UnderEngineLock(m_engineLock, source, [&] { return source->StopAndRewind(); });
}

bool SoundEngine::RewindSource(SoundSource* source)
{
    WaitUntilOpened();
    return UnderEngineLock(m_engineLock, source, [&] {
        // A stream whose queue ran dry before a late pass refilled it stands stopped
        // for a moment while it still plays for its owner: rewound, it plays on.
        const bool starved = source->m_mode == SoundSource::ModeStream && source->m_started.load() &&
            SourceInt(source->m_alName, AL_SOURCE_STATE) == AL_STOPPED;
        if (!source->Rewind())
            return false;
        if (!starved)
            return true;
        SoundALCheck::Begin();
        alSourcePlay(source->m_alName);
        return SoundALCheck::Succeeded();
    });
}

bool SoundEngine::IsSourcePlaying(SoundSource* source) const
{
    WaitUntilOpened();
    if (source == nullptr)
        return false;
    bool ok = false;
    const ALint state = SourceInt(source->m_alName, AL_SOURCE_STATE, &ok);
    return ok && state == AL_PLAYING;
}

bool SoundEngine::IsSourceActive(SoundSource* source) const
{
    WaitUntilOpened();
    return source != nullptr && source->m_started.load();
}

void SoundEngine::StopAll()
{
    WaitUntilOpened();
    const PAL::MutexGuard guard(m_engineLock);
    if (!guard.IsHeld())
        return;
    ReleaseAllSources();
    ClearSoundData();
}

bool SoundEngine::SetListenerPosition(float x, float y, float z)
{
    if (KeepWhileOpening([&] {
            m_listenerPosition[0] = x;
            m_listenerPosition[1] = y;
            m_listenerPosition[2] = z;
        }))
        return true;
    SoundALCheck::Begin();
    alListener3f(AL_POSITION, x, y, z);
    if (!SoundALCheck::Succeeded())
        return false;
    m_listenerPosition[0] = x;
    m_listenerPosition[1] = y;
    m_listenerPosition[2] = z;
    return true;
}

bool SoundEngine::SetMasterVolume(float gain)
{
    // A gain the device would refuse is refused while it opens too.
    if (!(gain >= 0.0f))
        return false;
    if (KeepWhileOpening([&] { m_masterGain = gain; }))
        return true;
    SoundALCheck::Begin();
    alListenerf(AL_GAIN, gain);
    if (!SoundALCheck::Succeeded())
        return false;
    m_masterGain = gain;
    return true;
}

bool SoundEngine::SetDistanceModel(int kind)
{
    if (KeepWhileOpening([&] { m_distanceModel = kind; }))
        return true;
    if (!ApplyDistanceModel(kind))
        return false;
    m_distanceModel = kind;
    return true;
}

bool SoundEngine::ApplyDistanceModel(int kind)
{
    // Other kinds are only stored.
    const unsigned index = static_cast<unsigned>(kind);
    if (index >= sizeof kDistanceModels / sizeof kDistanceModels[0])
        return true;
    SoundALCheck::Begin();
    alDistanceModel(kDistanceModels[index]);
    return SoundALCheck::Succeeded();
}

// ---------------------------------------------------------------------------------
// Update thread

void SoundEngine::MakeContextCurrent()
{
    WaitUntilOpened();
    if (m_context != nullptr)
        alcMakeContextCurrent(m_context);
}

void SoundEngine::UpdateThread(PAL::Thread* thread)
{
    SoundEngine* engine = static_cast<SoundEngine*>(thread->GetUserData());
    PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE)
        setThreadContext =
            reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
    if (setThreadContext != nullptr)
        setThreadContext(engine->m_context);
    const int period = engine->m_updatePeriodMs;
    PAL::ThreadManager& threads = engine->m_threads;
    while (threads.IsThreadRunning(thread)) {
        {
            const PAL::MutexGuard guard(engine->m_engineLock);
            if (guard.IsHeld())
                engine->UpdatePass();
        }
        threads.Sleep(period, thread);
    }
    if (setThreadContext != nullptr)
        setThreadContext(nullptr);
    const PAL::MutexGuard stop(engine->m_stopLock);
    engine->m_updateThreadExited = true;
    threads.SignalCondition(engine->m_stopCondition, false);
}

void SoundEngine::UpdatePass()
{
    for (SoundSource& source : m_sources) {
        if (!source.m_started.load())
            continue;
        switch (source.m_mode) {
        case SoundSource::ModeStatic:
            UpdateStatic(source);
            break;
        case SoundSource::ModeIntroLoop:
            UpdateIntroLoop(source);
            break;
        case SoundSource::ModeStream:
            UpdateStream(source);
            break;
        default:
            break;
        }
    }
}

void SoundEngine::UpdateStatic(SoundSource& source)
{
    bool ok = false;
    const ALint state = SourceInt(source.m_alName, AL_SOURCE_STATE, &ok);
    if (ok && PlayingOrPaused(state))
        return;
    SoundALCheck::Begin();
    alSourceStop(source.m_alName);
    if (SoundALCheck::Succeeded())
        source.m_started.store(false);
}

// A looping intro-and-loop sound cannot hand the loop to OpenAL before its intro has
// played: OpenAL loops a source's whole queue, intro included. So the update pass
// unqueues the played intro and only then switches looping on. A pass that comes late
// (a busy machine) would let a single loop buffer end first, and the player would hear
// the loop stop until the next pass started it again. Copies of the loop buffer queued
// behind the intro cover that: the pass may be late by this margin (or by several
// periods, for a slow period) before anything is heard to stop. Once looping, the copies
// repeat as one loop; a loop switched off then ends with the copies still queued.
void SoundEngine::QueueLoopCopies(SoundSource& source)
{
    if (!source.m_introQueued)
        return;
    const ALuint loopBuffer = source.m_data->m_bufferNames[1];
    ALint size = 0, frequency = 0, channels = 0, bits = 0;
    alGetBufferi(loopBuffer, AL_SIZE, &size);
    alGetBufferi(loopBuffer, AL_FREQUENCY, &frequency);
    alGetBufferi(loopBuffer, AL_CHANNELS, &channels);
    alGetBufferi(loopBuffer, AL_BITS, &bits);
    const ALint frameBytes = channels * bits / 8;
    if (size <= 0 || frequency <= 0 || frameBytes <= 0)
        return; // an empty loop has nothing to repeat
    const double loopSeconds = static_cast<double>(size / frameBytes) / frequency;
    double margin = 8.0 * m_updatePeriodMs / 1000.0;
    if (margin < 0.5)
        margin = 0.5;
    const double wanted = margin / loopSeconds;
    const ALint copies = wanted >= 128.0 ? 128 : static_cast<ALint>(wanted) + 1;
    // Everything queued after the intro is a copy of the loop buffer.
    const ALint queued = SourceInt(source.m_alName, AL_BUFFERS_QUEUED);
    ALuint loop = loopBuffer;
    for (ALint have = queued - 1; have < copies; ++have)
        alSourceQueueBuffers(source.m_alName, 1, &loop);
}

void SoundEngine::UpdateIntroLoop(SoundSource& source)
{
    const ALuint name = source.m_alName;
    if (!source.m_looping.load()) {
        // Not looping, it ends like a static sound once its queue has played; a loop
        // switched on by an earlier pass ends with its current repetition.
        alSourcei(name, AL_LOOPING, AL_FALSE);
        UpdateStatic(source);
        return;
    }

    if (SourceInt(name, AL_LOOPING) == AL_TRUE) {
        // Only the loop is queued and OpenAL repeats it; a source that was switched off
        // and on again after it had ended plays again.
        if (!PlayingOrPaused(SourceInt(name, AL_SOURCE_STATE))) {
            SoundALCheck::Begin();
            alSourcePlay(name);
            if (SoundALCheck::Succeeded())
                source.m_started.store(true);
        }
        return;
    }

    const ALint queued = SourceInt(name, AL_BUFFERS_QUEUED);
    const ALint processed = SourceInt(name, AL_BUFFERS_PROCESSED);
    if (source.m_introQueued && processed == 0) {
        // The intro is still playing: looping switched on meanwhile gets its copies.
        QueueLoopCopies(source);
        return;
    }

    // The intro (or, after looping was switched off and on, some of the loop's copies)
    // has played: drop what has played and let OpenAL repeat what is left.
    for (ALint i = 0; i < processed; ++i) {
        if (UnqueueOldest(name) == 0)
            return;
    }
    source.m_introQueued = false;
    if (queued - processed <= 0) {
        // Everything played before this pass came: the loop starts again by itself.
        ALuint loopBuffer = source.m_data->m_bufferNames[1];
        alSourceQueueBuffers(name, 1, &loopBuffer);
    }
    alSourcei(name, AL_LOOPING, AL_TRUE);
    if (!PlayingOrPaused(SourceInt(name, AL_SOURCE_STATE))) {
        SoundALCheck::Begin();
        alSourcePlay(name);
        if (SoundALCheck::Succeeded())
            source.m_started.store(true);
    }
}

// Reads the stream's next chunk into its PCM buffer (from the start again when a looping
// stream has reached its end); 0 bytes once the stream has nothing more to give.
uint32_t SoundEngine::ReadNextChunk(SoundSource& source)
{
    SoundData& data = *source.m_data;
    uint32_t bytes = 0;
    data.ReadChunk(bytes);
    if (bytes == 0 && source.m_looping.load()) {
        data.Rewind();
        data.ReadChunk(bytes);
    }
    return bytes;
}

void SoundEngine::QueueChunk(SoundSource& source, ALuint buffer, uint32_t bytes)
{
    const SoundData& data = *source.m_data;
    alBufferData(buffer, data.m_alFormat, data.m_pcm, static_cast<ALsizei>(bytes),
                 static_cast<ALsizei>(data.m_format.samplesPerSec));
    alSourceQueueBuffers(source.m_alName, 1, &buffer);
}

namespace {

// Whether the source has stopped playing its queue. OpenAL mixes on a thread of its own:
// a source whose queue runs dry counts every buffer as played at once, but it reports
// itself stopped only a moment later. Either way a buffer queued now is not reached.
bool QueueHasRunDry(ALuint name)
{
    const ALint state = SourceInt(name, AL_SOURCE_STATE);
    if (state == AL_PAUSED)
        return false;
    if (state != AL_PLAYING)
        return true;
    const ALint queued = SourceInt(name, AL_BUFFERS_QUEUED);
    return queued == 0 || SourceInt(name, AL_BUFFERS_PROCESSED) == queued;
}

} // namespace

// A pass refills what has played; a pass that comes after the queue has run dry plays the
// stream on from the refilled buffers. OpenAL's mixer runs beside the pass, so the queue
// may run dry while the pass refills it: a buffer queued after that is not heard, and
// everything queued before it was. The pass tells them apart as it queues, and plays on
// from the first buffer not heard, so that a busy machine is heard as a pause in the
// stream, never as a stretch of it skipped or played twice.
void SoundEngine::UpdateStream(SoundSource& source)
{
    const ALuint name = source.m_alName;
    SoundData& data = *source.m_data;

    // Buffers at the end of the queue, queued after the queue had run dry.
    ALint unheard = 0;
    bool dry = false;
    const ALint processed = SourceInt(name, AL_BUFFERS_PROCESSED);
    for (ALint i = 0; i < processed; ++i) {
        const ALuint buffer = UnqueueOldest(name);
        if (buffer == 0)
            break;
        const uint32_t bytes = ReadNextChunk(source);
        if (bytes == 0)
            continue; // the stream has ended: the buffer stays out of the queue
        // Looked at after the read, the pass's slow part, just before the buffer is queued.
        dry = dry || QueueHasRunDry(name);
        QueueChunk(source, buffer, bytes);
        if (dry)
            ++unheard;
    }

    if (!QueueHasRunDry(name))
        return; // playing (it reaches what was queued) or paused
    ALint state = SourceInt(name, AL_SOURCE_STATE);
    if (state == AL_PLAYING) {
        // Played out but not yet reported stopped: stopped here, it plays on below.
        SoundALCheck::Begin();
        alSourceStop(name);
        if (!SoundALCheck::Succeeded())
            return;
        state = AL_STOPPED;
    }

    ALint queued = SourceInt(name, AL_BUFFERS_QUEUED);
    // The buffers ahead of the unheard ones were heard: they are refilled behind them. (A
    // source rewound to its start has heard nothing of its queue.)
    for (ALint heard = state == AL_STOPPED ? queued - unheard : 0; heard > 0; --heard) {
        const ALuint buffer = UnqueueOldest(name);
        if (buffer == 0)
            break;
        const uint32_t bytes = ReadNextChunk(source);
        if (bytes > 0)
            QueueChunk(source, buffer, bytes);
    }
    queued = SourceInt(name, AL_BUFFERS_QUEUED);
    if (queued > 0 || source.m_looping.load()) {
        // The queue ran dry before or during this pass, or a looping stream starts over.
        if (queued == 0)
            source.QueueStreamFromStart();
        SoundALCheck::Begin();
        alSourcePlay(name);
        if (SoundALCheck::Succeeded())
            source.m_started.store(true);
        return;
    }

    // The stream has ended: it stands stopped at its start, ready to play again. It is
    // marked ended only once rewound, so that an owner who sees it ended (without the
    // engine lock) finds it at its start.
    alSourceQueueBuffers(name, static_cast<ALsizei>(data.m_bufferCount), data.m_bufferNames);
    SoundALCheck::Begin();
    alSourceStop(name);
    if (SoundALCheck::Succeeded()) {
        source.Rewind();
        source.m_started.store(false);
    }
}
