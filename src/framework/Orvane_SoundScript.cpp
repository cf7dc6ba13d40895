// Script face of Orvane::Sound: the shared object entries (less those the kinds leave out) and
// the sound's playing controls.
#include "framework/Internal_KindsServices.h"
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_GameObjectScript.h"
#include "framework/Orvane_ScriptTables.h"
#include "framework/Orvane_Sound.h"
#include "sound/Sound_Engine.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

// Pushes the stored name. Without a sound device this is the name SetUp was given, not a loaded
// file's name.
int GetFileName(Sound& sound, lua_State* s)
{
    return PushString(s, sound.GetFileName());
}

// [restart], false when absent.
int Play(Sound& sound, lua_State* s)
{
    // A call with no argument plays without restarting. Play's result is not handed back, so the
    // script gets no value.
    sound.Play(Has(s, 1) && Bool(s, 1));
    return 0;
}

int Stop(Sound& sound, lua_State*)
{
    sound.Stop();
    return 0;
}

int Pause(Sound& sound, lua_State*)
{
    sound.Pause();
    return 0;
}

// Rewinds only an existing source. Before the first Play, or after Update has deleted an inactive
// source, this does nothing.
int Rewind(Sound& sound, lua_State*)
{
    SoundEngine* engine = Kinds::GetSoundEngine();
    if (engine != nullptr && sound.GetSource() != nullptr)
        engine->RewindSource(sound.GetSource());
    return 0;
}

int IsPlaying(Sound& sound, lua_State* s)
{
    return PushBool(s, sound.IsPlaying());
}

// One template serves volume, pitch and intensity. The setter runs only when an argument is
// present, so a call with none changes nothing. The setters themselves still drop negative volumes
// and pitches of 0 or less.
template <void (Sound::*Set)(float)> int SetNumber(Sound& sound, lua_State* s)
{
    if (Has(s, 1))
        (sound.*Set)(Float(s, 1));
    return 0;
}

// Pushes the getter's float. For volume and pitch this is the live source's value while a source
// exists.
template <float (Sound::*Get)() const> int GetNumber(Sound& sound, lua_State* s)
{
    return PushNumber(s, (sound.*Get)());
}

int SetLooping(Sound& sound, lua_State* s)
{
    if (Has(s, 1))
        sound.SetLooping(Bool(s, 1));
    return 0;
}

int GetLooping(Sound& sound, lua_State* s)
{
    return PushBool(s, sound.GetLooping());
}

// These are the sound's own entries, ended by a null pair. The network-data and Clone entries are
// routed through OnKind with Sound as the kind.
const ScriptFunction<Sound> kSoundOwn[] = {
    {"SaveNetworkData", &OnKind<Sound, &ScriptSaveNetworkData>},
    {"LoadNetworkData", &OnKind<Sound, &ScriptLoadNetworkData>},
    {"GetFileName", &GetFileName},
    {"Play", &Play},
    {"Stop", &Stop},
    {"Pause", &Pause},
    {"Rewind", &Rewind},
    {"IsPlaying", &IsPlaying},
    {"SetVolume", &SetNumber<&Sound::SetVolume>},
    {"GetVolume", &GetNumber<&Sound::GetVolume>},
    {"SetPitch", &SetNumber<&Sound::SetPitch>},
    {"GetPitch", &GetNumber<&Sound::GetPitch>},
    {"SetIntensity", &SetNumber<&Sound::SetIntensity>},
    {"GetIntensity", &GetNumber<&Sound::GetIntensity>},
    {"SetLooping", &SetLooping},
    {"GetLooping", &GetLooping},
    {"Clone", &OnKind<Sound, &ScriptClone>},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<Sound>* SoundScriptTable()
{
    // Built once on first call and held in a static vector, so the returned pointer stays valid
    // for registration and for every later lookup.
    static const std::vector<ScriptFunction<Sound>> table =
        ComposeKindScriptTable<Sound>(ORVANE_KIND_LEFT_OUT, kSoundOwn);
    return table.data();
}

void RegisterSoundScript(lua_State* state)
{
    RegisterScriptClass(state, "Sound", SoundScriptTable());
}

} // namespace Orvane
