#pragma once
// Orvane::JukeBox: a level's background music. It holds the sound data of its tracks and
// named playlists of them, and plays one track after another with optional repetition of
// single tracks and of the playlist, shuffling, and cross-fades of a set length.
//
// Fades: a fade with a zero divisor (fade time 0, or no time left in the track) stops and
// deletes the old source at once rather than dividing by zero.
//
// Saved form: track count (uint32); per track its path from its "\Resources" component on
// (string, backslashes); playlist count (int32); the playlists (object references); the
// current playlist (object reference); current track, plays (int32 each); playing, repeat,
// shuffle (byte each); music volume, fade time, fade-in rate, fade-out rate, elapsed
// (float each); whether the current track was sounding (byte).
#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "framework/Orvane_Playlist.h"

class SoundData;
class SoundSource;
class SoundEngine;

namespace Orvane {

class JukeBox : public Core::Object {
    CORE_OBJECT_CLASS(JukeBox, "Orvane::JukeBox")
public:
    static constexpr uint32_t kMaxTracks = 4096;
    static constexpr int32_t kMaxPlaylists = 4096;
    // Files from this many PCM bytes on are streamed instead of loaded whole.
    static constexpr uint32_t kStreamThreshold = 262144;

    JukeBox() = default;
    ~JukeBox() override;

    int PushToScript(lua_State* state) override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    // Loads every path (whole or streamed); a path that does not load is left out. Makes a
    // playlist "Default" of the loaded tracks in order and resets playback.
    void SetTracks(const std::vector<Core::String>& paths);
    Playlist* AddPlaylist(const Core::String& name);
    Playlist* FindPlaylist(const Core::String& name) const;
    bool SetCurrentPlaylist(const Core::String& name);
    // Plays track `index` of the current playlist, the previous track fading out; an index
    // out of range becomes 0, or a random unplayed track with shuffle on.
    bool PlayMusic(int32_t index);
    void StopMusic();
    void SetMusicVolume(float volume, float fadeTime);
    // Once per frame: repeats, cross-fades into the next track, fades in and out.
    void Update(float dt);

    void SetRepeat(bool on) { repeat = on; }
    bool GetRepeat() const { return repeat; }
    void SetShuffle(bool on) { shuffle = on; }
    bool GetShuffle() const { return shuffle; }
    void SetFadeTime(float seconds) { fadeTime = seconds < 0.0f ? 0.0f : seconds; }
    float GetFadeTime() const { return fadeTime; }
    int32_t GetCurrentTrack() const { return currentTrack; }
    // How often the current track has been played again.
    int32_t GetPlays() const { return plays; }
    // Playing time of the current track (seconds).
    float GetElapsed() const { return elapsed; }
    // Back to the start of the current track's time (its source rewound by the caller).
    void ResetElapsed() { elapsed = 0.0f; }
    bool IsPlaying() const;
    float GetMusicVolume() const { return musicVolume; }
    bool GetPlayingFlag() const { return playing; }

    Playlist* GetCurrentPlaylist() const { return currentPlaylist; }
    size_t GetPlaylistsCount() const { return playlists.size(); }
    Playlist* GetPlaylist(size_t index) const { return playlists[index].Get(); }
    size_t GetTracksCount() const { return tracks.size(); }
    // The loaded track data whose file name is exactly `name`, or null.
    SoundData* FindTrackData(const Core::String& name) const;
    SoundSource* GetCurrentSource() const { return currentSource; }
    SoundSource* GetFadingSource() const { return fadingSource; }

    // The saved form of a track path: from its "resources" folder on, case-insensitively;
    // a path without one names the file of that name found under Resources (any case),
    // else Resources + its file name.
    static Core::String SavedTrackPath(const Core::String& path);

private:
    void LoadTracks(const std::vector<Core::String>& paths);
    void ResetPlayback();
    int32_t DrawUnplayed() const;
    // Marks the current track played and starts the next one, if any.
    void ChooseNextTrack();
    // The source becomes the fading one (an earlier fading one is deleted): fading at
    // −gain ÷ seconds, or deleted at once when seconds is not above 0.
    void FadeOut(SoundSource* source, float seconds);
    void DeleteSource(SoundSource*& source);
    bool StartTrack(int32_t index);

    std::vector<SoundData*> tracks;
    std::vector<Core::RefPtr<Playlist>> playlists;
    Playlist* currentPlaylist = nullptr;
    int32_t currentTrack = -1;
    int32_t plays = 0;
    SoundSource* currentSource = nullptr;
    SoundSource* fadingSource = nullptr;
    bool playing = false;
    bool repeat = false;
    bool shuffle = false;
    float musicVolume = 1.0f;
    float fadeTime = 0.0f;
    float fadeInRate = 0.0f;
    float fadeOutRate = 0.0f;
    float elapsed = 0.0f;
};

} // namespace Orvane
