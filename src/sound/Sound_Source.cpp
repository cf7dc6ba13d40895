/*
 * Wraps one OpenAL source. Each setter sends its value to OpenAL first and stores it only when the
 * call succeeded, so the stored fields hold only values the library accepted. CreateALSource comes
 * first and gives the source its name. Attach then picks the mode from the attached data's buffer
 * count, and Detach and Release undo it. Stopping clears the started flag. Rewinding a stream
 * empties its queue, refills every buffer from the data's start and plays again if the source was
 * playing.
 */
#include "sound/Sound_Source.h"

#include "sound/Sound_ALCheck.h"
#include "sound/Sound_Data.h"

#include <AL/al.h>

namespace {
// Ids come from this one counter shared by every source in the process; the first created source
// gets 1.
std::atomic<int32_t> g_sourceCounter {0};
} // namespace

bool SoundSource::SetPosition(float x, float y, float z)
{
    SoundALCheck::Begin();
    alSource3f(m_alName, AL_POSITION, x, y, z);
    if (!SoundALCheck::Succeeded())
        return false;
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
    return true;
}

bool SoundSource::SetGain(float gain)
{
    SoundALCheck::Begin();
    alSourcef(m_alName, AL_GAIN, gain);
    if (!SoundALCheck::Succeeded())
        return false;
    m_gain = gain;
    return true;
}

bool SoundSource::SetPitch(float pitch)
{
    SoundALCheck::Begin();
    alSourcef(m_alName, AL_PITCH, pitch);
    if (!SoundALCheck::Succeeded())
        return false;
    m_pitch = pitch;
    return true;
}

bool SoundSource::SetReferenceDistance(float distance)
{
    SoundALCheck::Begin();
    alSourcef(m_alName, AL_REFERENCE_DISTANCE, distance);
    if (!SoundALCheck::Succeeded())
        return false;
    m_referenceDistance = distance;
    return true;
}

bool SoundSource::SetLooping(bool looping)
{
    // Intro-and-loop and stream sources loop through the update pass; only a static
    // source leaves it to OpenAL.
    if (m_mode == ModeStatic) {
        SoundALCheck::Begin();
        alSourcei(m_alName, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        if (!SoundALCheck::Succeeded())
            return false;
    }
    m_looping.store(looping);
    return true;
}

// A second call on an already created source fails and changes nothing. A failure after
// alGenSources deletes the new name and zeroes it, leaving no OpenAL source and no id.
bool SoundSource::CreateALSource(bool sourceRelative, bool looping)
{
    if (m_created)
        return false;
    ALuint name = 0;
    SoundALCheck::Begin();
    alGenSources(1, &name);
    if (!SoundALCheck::Succeeded())
        return false;
    m_alName = name;

    SoundALCheck::Begin();
    alSourcei(name, AL_SOURCE_RELATIVE, sourceRelative ? AL_TRUE : AL_FALSE);
    bool ok = SoundALCheck::Succeeded();
    if (ok) {
        m_sourceRelative = sourceRelative;
        // The mode is still ModeNone here unless a source was attached earlier. In that case
        // SetLooping only stores the flag, and Attach applies it to OpenAL once the source becomes
        // static.
        ok = SetLooping(looping);
    }
    if (ok) {
        m_id = ++g_sourceCounter;
        m_created = true;
        return true;
    }
    alDeleteSources(1, &name);
    m_alName = 0;
    return false;
}

bool SoundSource::StopAndRewind()
{
    SoundALCheck::Begin();
    alSourceStop(m_alName);
    if (!SoundALCheck::Succeeded())
        return false;
    m_started.store(false);
    if (m_mode == ModeStream)
        return Rewind();
    return true;
}

bool SoundSource::Attach(SoundData* data)
{
    if (data == nullptr)
        return Detach();
    // Stops the old data's playback before its buffers are replaced; the result is ignored because
    // the Detach below checks its own step.
    StopAndRewind();
    if (m_data != nullptr && !Detach())
        return false;

    const uint32_t count = data->m_bufferCount;
    if (count == 1) {
        SoundALCheck::Begin();
        alSourcei(m_alName, AL_BUFFER, static_cast<ALint>(data->m_bufferNames[0]));
        if (!SoundALCheck::Succeeded())
            return false;
        m_mode = ModeStatic;
        // Reapplies the stored flag now that the mode is static, since a SetLooping made in
        // another mode only stored it.
        SetLooping(m_looping.load());
        m_data = data;
        return true;
    }
    if (count >= 2) {
        // Two buffers with a split of, say, 1.5 give intro-and-loop. Two buffers with a split of
        // 0, or three or more buffers, give a stream. A count of 0 falls through to false.
        const int mode = count == 2 && data->m_split != 0.0f ? ModeIntroLoop : ModeStream;
        SoundALCheck::Begin();
        alSourceQueueBuffers(m_alName, static_cast<ALsizei>(count), data->m_bufferNames);
        if (!SoundALCheck::Succeeded())
            return false;
        m_data = data;
        m_mode = mode;
        m_introQueued = mode == ModeIntroLoop;
        return true;
    }
    return false;
}

bool SoundSource::Detach()
{
    StopAndRewind();
    m_mode = ModeNone;
    m_introQueued = false;
    SoundALCheck::Begin();
    alSourcei(m_alName, AL_BUFFER, 0);
    if (!SoundALCheck::Succeeded())
        return false;
    m_data = nullptr;
    return true;
}

void SoundSource::Release()
{
    Detach();
    if (m_alName != 0) {
        ALuint name = m_alName;
        alDeleteSources(1, &name);
        m_alName = 0;
    }
    m_created = false;
}

void SoundSource::QueueStreamFromStart()
{
    SoundData* data = m_data;
    // Starts the data over, then gives each buffer the next chunk in order. A buffer whose chunk
    // is empty, because the data ran out first, is left unqueued. OpenAL errors are not checked
    // here.
    data->Rewind();
    for (uint32_t i = 0; i < data->m_bufferCount; ++i) {
        uint32_t bytes = 0;
        data->ReadChunk(bytes);
        if (bytes == 0)
            continue;
        ALuint buffer = data->m_bufferNames[i];
        alBufferData(buffer, data->m_alFormat, data->m_pcm, static_cast<ALsizei>(bytes),
                     static_cast<ALsizei>(data->m_format.samplesPerSec));
        alSourceQueueBuffers(m_alName, 1, &buffer);
    }
}

bool SoundSource::Rewind()
{
    ALint state = 0;
    SoundALCheck::Begin();
    alGetSourcei(m_alName, AL_SOURCE_STATE, &state);
    // Read before the stop below so a playing stream resumes after the refill; a failed query
    // counts as not playing.
    const bool wasPlaying = SoundALCheck::Succeeded() && state == AL_PLAYING;

    if (m_mode == ModeStream) {
        SoundALCheck::Begin();
        alSourceStop(m_alName);
        if (!SoundALCheck::Succeeded())
            return false;
        ALint processed = 0;
        alGetSourcei(m_alName, AL_BUFFERS_PROCESSED, &processed);
        if (m_data != nullptr && processed > 0) {
            // A stopped source counts every queued buffer as processed, so this empties
            // the queue before it is filled again from the start of the data.
            for (ALint i = 0; i < processed; ++i) {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(m_alName, 1, &buffer);
            }
            QueueStreamFromStart();
        }
    }

    SoundALCheck::Begin();
    alSourceRewind(m_alName);
    if (!SoundALCheck::Succeeded())
        return false;
    // Only a source that was playing is restarted; a paused or stopped one stays at the start, not
    // started.
    if (wasPlaying) {
        SoundALCheck::Begin();
        alSourcePlay(m_alName);
        if (!SoundALCheck::Succeeded())
            return false;
        m_started.store(true);
    }
    return true;
}
