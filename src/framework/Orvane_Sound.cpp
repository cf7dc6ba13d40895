#include "framework/Orvane_Sound.h"

#include "framework/Internal_KindsServices.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Layer.h"
#include "sound/Sound_Data.h"
#include "sound/Sound_Engine.h"
#include "sound/Sound_Source.h"

namespace Orvane {

Sound::Sound() = default;

Sound::Sound(const Core::String& file, int32_t mode_, float intensity_, bool looping_, float split_, bool loadWhole_)
{
    SetUp(file, mode_, intensity_, looping_, split_, loadWhole_);
}

Sound::~Sound() = default;

int Sound::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, "Sound");
}

void Sound::SetUp(const Core::String& file, int32_t mode_, float intensity_, bool looping_, float split_,
                  bool loadWhole_)
{
    loadWhole = loadWhole_;
    SoundEngine* engine = Kinds::GetSoundEngine();
    SoundData* data = engine && !file.empty() ? engine->FindCachedSound(file, split_) : nullptr;
    if (!data && engine && !file.empty()) {
        if (split_ != 0.0f || loadWhole)
            data = engine->LoadSound(file, split_);
        else
            data = engine->LoadSoundOrStream(file, kStreamThreshold);
    }
    soundData = data;
    // Without a sound device nothing is read, but the sound keeps the name it was given, so
    // that a game saved there names its sounds as a game saved with sound does.
    fileName = data ? data->GetFileName() : file;
    split = split_;
    intensity = intensity_;
    looping = looping_;
    mode = mode_;
    volume = 1.0f;
    pitch = 1.0f;
    // A source held before is the engine's to free.
    source = nullptr;
}

Core::Object* Sound::Clone()
{
    Sound* copy = new ("Orvane_Sound", __LINE__) Sound(fileName, mode, intensity, looping, split, loadWhole);
    if (volume >= 0.0f)
        copy->volume = volume;
    if (pitch > 0.0f)
        copy->pitch = pitch;
    copy->SetName(m_name);
    copy->SetPosition(m_position);
    // As every object's copy: the script's file name and switch go with it (a networked
    // sound's copies run the template's script).
    copy->SetScript(GetScript());
    copy->SetScriptEnabled(IsScriptEnabled());
    // A sound tells its own script about the copy it made.
    CallScriptWithObject("OnClone", copy);
    return copy;
}

bool Sound::Play(bool restart)
{
    SoundEngine* engine = Kinds::GetSoundEngine();
    if (!engine)
        return false;
    if (!source)
        source = engine->CreateSource(soundData, mode == 0, looping);
    else if (restart)
        engine->StopSource(source);
    if (!source)
        return false;
    if (volume >= 0.0f)
        source->SetGain(volume);
    if (pitch > 0.0f)
        source->SetPitch(pitch);
    source->SetLooping(looping);
    return engine->Play(source);
}

void Sound::Pause()
{
    if (SoundEngine* engine = Kinds::GetSoundEngine())
        if (source)
            engine->PauseSource(source);
}

void Sound::Stop()
{
    if (SoundEngine* engine = Kinds::GetSoundEngine())
        if (source)
            engine->StopSource(source);
}

bool Sound::IsPlaying() const
{
    SoundEngine* engine = Kinds::GetSoundEngine();
    return engine && source && engine->IsSourcePlaying(source);
}

void Sound::SetVolume(float v)
{
    if (v < 0.0f)
        return;
    volume = v;
    if (source)
        source->SetGain(v);
}

void Sound::SetPitch(float p)
{
    if (p <= 0.0f)
        return;
    pitch = p;
    if (source)
        source->SetPitch(p);
}

float Sound::GetVolume() const
{
    return source ? source->GetGain() : volume;
}

float Sound::GetPitch() const
{
    return source ? source->GetPitch() : pitch;
}

void Sound::SetLooping(bool on)
{
    looping = on;
    if (source)
        source->SetLooping(on);
}

void Sound::Destroy()
{
    GameObject::Destroy();
    Stop();
}

void Sound::Update(float dt)
{
    // The game object's update runs the script's Update hook; once a frame is enough.
    GameObject::Update(dt);
    SoundEngine* engine = Kinds::GetSoundEngine();
    if (!source || !engine)
        return;
    source->SetReferenceDistance(intensity);
    if (mode == 1 || mode == 2) {
        float depth = 0.0f;
        if (mode == 1) {
            Camera* listener = Camera::GetActiveListener();
            if (listener && listener->GetLayer())
                depth = listener->GetLayer()->GetZOrder();
        } else if (m_layer) {
            depth = m_layer->GetZOrder();
        }
        source->SetPosition(m_position.x, m_position.y, depth);
    }
    if (!engine->IsSourceActive(source)) {
        engine->DeleteSource(source);
        source = nullptr;
    }
}

void Sound::SaveToFile(Core::File& file)
{
    GameObject::SaveToFile(file);
    // Sounds sit in folders below Sounds: the name keeps those folders, so that the file is
    // found again (a plain file name would lose them).
    Core::WriteString(file, Core::String(Kinds::NameUnder(fileName.c_str(), "Sounds").c_str()));
    file.WriteInt32(mode);
    file.WriteFloat(split);
    file.WriteBool(loadWhole);
    file.WriteFloat(GetVolume());
    file.WriteFloat(GetPitch());
    file.WriteFloat(intensity);
    file.WriteBool(looping);
    file.WriteBool(IsPlaying());
}

void Sound::LoadFromFile(Core::File& file)
{
    GameObject::LoadFromFile(file);
    Core::String name;
    Core::ReadString(file, name);
    const int32_t savedMode = file.ReadInt32();
    const float savedSplit = file.ReadFloat();
    const bool savedLoadWhole = file.ReadBool();
    const float savedVolume = file.ReadFloat();
    const float savedPitch = file.ReadFloat();
    const float savedIntensity = file.ReadFloat();
    const bool savedLooping = file.ReadBool();
    const bool playing = file.ReadBool();
    if (file.Failed())
        return;
    // The name comes from the file: it must stay inside Resources/Sounds.
    std::string path;
    if (!name.empty() && !Kinds::ResolveResource("Sounds", std::string(name.c_str()), path)) {
        file.MarkFailed();
        return;
    }
    SetUp(Core::String(path.c_str()), savedMode, savedIntensity, savedLooping, savedSplit, savedLoadWhole);
    SetVolume(savedVolume);
    SetPitch(savedPitch);
    if (playing)
        Play(false);
}

} // namespace Orvane
