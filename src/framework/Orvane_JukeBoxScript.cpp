// Script face of Orvane::JukeBox: the table "JukeBox".
#include "framework/Internal_KindsServices.h"
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_JukeBox.h"
#include "framework/Orvane_ScriptTables.h"
#include "sound/Sound_Engine.h"
#include "sound/Sound_Source.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

// [track index], -1 (the playlist's choice) when absent.
int PlayMusic(JukeBox& j, lua_State* s)
{
    j.PlayMusic(Has(s, 1) ? Index(s, 1) : -1);
    return 0;
}

int SetCurrentPlaylist(JukeBox& j, lua_State* s)
{
    if (!Has(s, 1))
        return 0;
    return PushBool(s, j.SetCurrentPlaylist(String(s, 1)));
}

int StopMusic(JukeBox& j, lua_State*)
{
    j.StopMusic();
    return 0;
}

int PauseMusic(JukeBox& j, lua_State*)
{
    SoundEngine* engine = Kinds::GetSoundEngine();
    if (engine != nullptr && j.GetCurrentSource() != nullptr)
        engine->PauseSource(j.GetCurrentSource());
    return 0;
}

int RewindMusic(JukeBox& j, lua_State*)
{
    SoundEngine* engine = Kinds::GetSoundEngine();
    if (engine != nullptr && j.GetCurrentSource() != nullptr) {
        engine->RewindSource(j.GetCurrentSource());
        j.ResetElapsed();
    }
    return 0;
}

int IsPlaying(JukeBox& j, lua_State* s)
{
    return PushBool(s, j.IsPlaying());
}

// volume [, fade time], 0 when absent.
int SetMusicVolume(JukeBox& j, lua_State* s)
{
    if (Has(s, 1))
        j.SetMusicVolume(Float(s, 1), Has(s, 2) ? Float(s, 2) : 0.0f);
    return 0;
}

// The playing source's gain; 0 when nothing plays.
int GetMusicVolume(JukeBox& j, lua_State* s)
{
    const SoundSource* source = j.GetCurrentSource();
    return PushNumber(s, source != nullptr ? source->GetGain() : 0.0f);
}

template <void (JukeBox::*Set)(bool)> int SetFlag(JukeBox& j, lua_State* s)
{
    if (Has(s, 1))
        (j.*Set)(Bool(s, 1));
    return 0;
}

template <bool (JukeBox::*Get)() const> int GetFlag(JukeBox& j, lua_State* s)
{
    return PushBool(s, (j.*Get)());
}

int SetFadeTime(JukeBox& j, lua_State* s)
{
    if (Has(s, 1))
        j.SetFadeTime(Float(s, 1));
    return 0;
}

int GetFadeTime(JukeBox& j, lua_State* s)
{
    return PushNumber(s, j.GetFadeTime());
}

int GetCurrentTrack(JukeBox& j, lua_State* s)
{
    return PushNumber(s, j.GetCurrentTrack());
}

int NextTrack(JukeBox& j, lua_State*)
{
    const int32_t next = j.GetCurrentTrack() + 1;
    if (j.GetCurrentPlaylist() != nullptr && next >= 0 && static_cast<size_t>(next) < j.GetTracksCount())
        j.PlayMusic(next);
    return 0;
}

int PreviousTrack(JukeBox& j, lua_State*)
{
    const int32_t previous = j.GetCurrentTrack() - 1;
    if (j.GetCurrentPlaylist() != nullptr && previous >= 0)
        j.PlayMusic(previous);
    return 0;
}

const ScriptFunction<JukeBox> kJukeBoxTable[] = {
    {"PlayMusic", &PlayMusic},
    {"SetCurrentPlaylist", &SetCurrentPlaylist},
    {"StopMusic", &StopMusic},
    {"PauseMusic", &PauseMusic},
    {"RewindMusic", &RewindMusic},
    {"IsPlaying", &IsPlaying},
    {"SetMusicVolume", &SetMusicVolume},
    {"GetMusicVolume", &GetMusicVolume},
    {"SetRepeat", &SetFlag<&JukeBox::SetRepeat>},
    {"GetRepeat", &GetFlag<&JukeBox::GetRepeat>},
    {"SetShuffle", &SetFlag<&JukeBox::SetShuffle>},
    {"GetShuffle", &GetFlag<&JukeBox::GetShuffle>},
    {"SetFadeTime", &SetFadeTime},
    {"GetFadeTime", &GetFadeTime},
    {"GetCurrentTrack", &GetCurrentTrack},
    {"NextTrack", &NextTrack},
    {"PreviousTrack", &PreviousTrack},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<JukeBox>* JukeBoxScriptTable()
{
    return kJukeBoxTable;
}

void RegisterJukeBoxScript(lua_State* state)
{
    RegisterScriptClass(state, "JukeBox", kJukeBoxTable);
}

} // namespace Orvane
