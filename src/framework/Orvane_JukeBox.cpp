/*
 * Plays background music, keeping loaded track data plus reference-counted playlists that refer to
 * it, and one current playlist. The sound engine is reached through Kinds, and calls into it are
 * skipped when it is absent. currentSource is the track that sounds now and fadingSource the
 * previous one fading out; PlayMusic, StopMusic and the per-frame Update hand sources between the
 * two through FadeOut. Update detects a finished track, repeats it or moves on through
 * ChooseNextTrack, starts a cross-fade when a track is fadeTime from its end, and steps both gains
 * by fadeInRate and fadeOutRate. Saving writes tracks as paths under Resources and playlists as
 * object references; loading restores them and restarts the track only if it was sounding.
 */
#include "framework/Orvane_JukeBox.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/Core_Random.h"
#include "framework/Internal_KindsServices.h"
#include "sound/Sound_Data.h"
#include "sound/Sound_Engine.h"
#include "sound/Sound_Source.h"

namespace Orvane {

namespace {

std::string Lower(std::string text)
{
    // tolower is called on an unsigned char because passing a negative char value to it is
    // undefined.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Backslashes(std::string text)
{
    // The saved form always uses backslashes, whatever separator the platform uses.
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// The file of that name (any case) under the folder, as a path relative to it with
// backslashes; empty when there is none.
std::string FindUnder(const std::string& folder, const std::string& fileName)
{
    // The error_code overloads make a missing folder or an unreadable entry end the search with an
    // empty result instead of throwing.
    std::error_code error;
    const std::string wanted = Lower(fileName);
    std::filesystem::recursive_directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        // Names are compared in lowercase; iteration order is unspecified, so when several files
        // match, which one is returned is not fixed.
        if (it->is_regular_file(error) && Lower(it->path().filename().string()) == wanted)
            return Backslashes(std::filesystem::relative(it->path(), folder, error).string());
    }
    return std::string();
}
} // namespace

JukeBox::~JukeBox() = default;

int JukeBox::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, "JukeBox");
}

void JukeBox::LoadTracks(const std::vector<Core::String>& paths)
{
    // The track list is replaced wholesale; a path that fails to load (or any path when there is
    // no engine) is left out, so paths [a, b, c] with b failing give tracks [a, c].
    tracks.clear();
    SoundEngine* engine = Kinds::GetSoundEngine();
    for (const Core::String& path : paths) {
        SoundData* data = engine ? engine->LoadSoundOrStream(path, kStreamThreshold) : nullptr;
        if (data)
            tracks.push_back(data);
    }
}

void JukeBox::ResetPlayback()
{
    // Playback fields go back to their declared defaults; the playlists and the track data are
    // kept.
    currentPlaylist = nullptr;
    currentTrack = -1;
    plays = 0;
    musicVolume = 1.0f;
    fadeTime = 0.0f;
    fadeInRate = 0.0f;
    fadeOutRate = 0.0f;
    currentSource = nullptr;
    fadingSource = nullptr;
    playing = false;
    repeat = false;
    shuffle = false;
    elapsed = 0.0f;
}

void JukeBox::SetTracks(const std::vector<Core::String>& paths)
{
    LoadTracks(paths);
    ResetPlayback();
    // This list becomes current only because ResetPlayback has just cleared currentPlaylist, and
    // AddPlaylist sets it only when none is set.
    Playlist* list = AddPlaylist("Default");
    for (SoundData* data : tracks)
        list->AddTrack(data->GetFileName(), data, 0);
}

Playlist* JukeBox::AddPlaylist(const Core::String& name)
{
    Core::RefPtr<Playlist> list(new ("Orvane_JukeBox", __LINE__) Playlist(name, this));
    playlists.push_back(list);
    // Only the first list added while none is current becomes current; currentPlaylist is a raw
    // pointer that stays valid while the list is held in playlists.
    if (!currentPlaylist)
        currentPlaylist = list.Get();
    return list.Get();
}

Playlist* JukeBox::FindPlaylist(const Core::String& name) const
{
    // Names are not checked for uniqueness on add, so of several lists with the same name only the
    // first is found.
    for (const Core::RefPtr<Playlist>& list : playlists)
        if (list->GetName() == name)
            return list.Get();
    return nullptr;
}

bool JukeBox::SetCurrentPlaylist(const Core::String& name)
{
    Playlist* found = FindPlaylist(name);
    // An unknown name leaves the music untouched and returns false.
    if (!found)
        return false;
    StopMusic();
    // The old list's played marks are cleared so they do not carry over when it is picked again.
    if (currentPlaylist)
        currentPlaylist->ClearPlayed();
    // With currentTrack at -1, a later ChooseNextTrack starts the new list at 0 (-1 + 1).
    currentTrack = -1;
    plays = 0;
    currentPlaylist = found;
    return true;
}

SoundData* JukeBox::FindTrackData(const Core::String& name) const
{
    for (SoundData* data : tracks)
        if (data->GetFileName() == name)
            return data;
    return nullptr;
}

bool JukeBox::IsPlaying() const
{
    SoundEngine* engine = Kinds::GetSoundEngine();
    // A source that is only fading does not count as playing.
    return engine && currentSource && engine->IsSourcePlaying(currentSource);
}

void JukeBox::DeleteSource(SoundSource*& source)
{
    // Taking the pointer by reference nulls the caller's field even when there is no engine to
    // delete the source through.
    if (source)
        if (SoundEngine* engine = Kinds::GetSoundEngine())
            engine->DeleteSource(source);
    source = nullptr;
}

void JukeBox::FadeOut(SoundSource* source, float seconds)
{
    // Only one source fades at a time; an earlier fading one is cut off at once.
    DeleteSource(fadingSource);
    fadingSource = source;
    if (!fadingSource)
        return;
    if (seconds > 0.0f) {
        // The rate brings the gain to 0 in exactly that time: gain 0.8 over 2 s gives -0.4 per
        // second, which Update multiplies by dt.
        fadeOutRate = -fadingSource->GetGain() / seconds;
    } else {
        fadeOutRate = 0.0f;
        DeleteSource(fadingSource);
    }
}

int32_t JukeBox::DrawUnplayed() const
{
    const int32_t count = static_cast<int32_t>(currentPlaylist->GetTracksCount());
    // The caller makes sure at least one track is unplayed.
    for (;;) {
        // Random indices are drawn until one lands on an unplayed track; with 4 tracks and only
        // index 2 unplayed, each draw succeeds with chance 1/4.
        const int32_t index = Core::Random::Next() % count;
        if (!currentPlaylist->GetTrack(static_cast<size_t>(index)).played)
            return index;
    }
}

bool JukeBox::StartTrack(int32_t index)
{
    SoundEngine* engine = Kinds::GetSoundEngine();
    // The index is not range-checked here; both callers check it first.
    SoundData* data = currentPlaylist->GetTrack(static_cast<size_t>(index)).data;
    currentSource = engine ? engine->CreateSource(data, true, false) : nullptr;
    // When creation or play fails, currentSource ends null and currentTrack keeps its old value.
    if (!currentSource || !engine->Play(currentSource)) {
        DeleteSource(currentSource);
        return false;
    }
    // The track starts silent and SetMusicVolume derives the fade-in from gain 0: volume 1 with
    // fadeTime 2 gives 0.5 per second, and fadeTime 0 gives rate 0, so Update sets the full volume
    // at once.
    currentSource->SetGain(0.0f);
    SetMusicVolume(musicVolume, fadeTime);
    // Update compares elapsed with the track's duration to time the next cross-fade.
    elapsed = 0.0f;
    currentTrack = index;
    return true;
}

bool JukeBox::PlayMusic(int32_t index)
{
    if (!currentPlaylist || currentPlaylist->GetTracksCount() == 0)
        return false;
    // A fully played list is cleared first so DrawUnplayed can always find a track.
    if (currentPlaylist->AllPlayed())
        currentPlaylist->ClearPlayed();
    const int32_t count = static_cast<int32_t>(currentPlaylist->GetTracksCount());
    // An index that names a track plays it, shuffle or not; only one that names none is
    // replaced, by a drawn unplayed track with shuffle on and by the first track without.
    if (index < 0 || index >= count)
        index = shuffle ? DrawUnplayed() : 0;
    PlaylistTrack& track = currentPlaylist->GetTrack(static_cast<size_t>(index));
    // The chosen track counts as unplayed while it sounds; ChooseNextTrack marks it played when it
    // ends.
    track.played = false;
    SoundSource* previous = currentSource;
    // The old source is detached before StartTrack overwrites currentSource.
    currentSource = nullptr;
    // No fade of a track into itself.
    if (previous && previous->GetSoundData() == track.data) {
        DeleteSource(fadingSource);
        DeleteSource(previous);
    } else {
        FadeOut(previous, fadeTime);
    }
    if (!StartTrack(index))
        return false;
    // On failure the previous track has already been faded or deleted, while playing and plays
    // keep their old values.
    plays = 0;
    playing = true;
    return true;
}

void JukeBox::StopMusic()
{
    SoundSource* previous = currentSource;
    currentSource = nullptr;
    // A sounding track fades over fadeTime; with none sounding, any fading source is cut at once.
    if (previous)
        FadeOut(previous, fadeTime);
    else
        DeleteSource(fadingSource);
    if (currentPlaylist)
        currentPlaylist->ClearPlayed();
    plays = 0;
    playing = false;
    elapsed = 0.0f;
    currentTrack = -1;
}

void JukeBox::SetMusicVolume(float volume, float seconds)
{
    // With no current source the call changes nothing, musicVolume included.
    if (!currentSource)
        return;
    musicVolume = volume;
    // The rate is (target − current gain) ÷ seconds: from 0.2 to 0.8 over 3 s gives 0.2 per
    // second.
    fadeInRate = seconds == 0.0f ? 0.0f : (volume - currentSource->GetGain()) / seconds;
}

void JukeBox::ChooseNextTrack()
{
    if (!currentPlaylist)
        return;
    const int32_t count = static_cast<int32_t>(currentPlaylist->GetTracksCount());
    if (count == 0)
        return;
    if (currentTrack >= 0 && currentTrack < count)
        currentPlaylist->GetTrack(static_cast<size_t>(currentTrack)).played = true;
    // Without repeat, a fully played list ends here; nothing new starts and currentSource stays
    // null.
    if (!repeat && currentPlaylist->AllPlayed())
        return;
    if (currentPlaylist->AllPlayed())
        currentPlaylist->ClearPlayed();
    // Sequential play steps by one, and repeat wraps past the end: with 3 tracks, current 2 gives
    // 3 and then 0. Without repeat, an index past the end stops the list.
    int32_t next = shuffle ? DrawUnplayed() : currentTrack + 1;
    if (repeat && next >= count)
        next = 0;
    if (next < 0 || next >= count)
        return;
    SoundData* data = currentPlaylist->GetTrack(static_cast<size_t>(next)).data;
    // When the next track is the one still fading, as with a single-track list, the fading copy is
    // dropped so the same data never sounds twice.
    if (fadingSource && fadingSource->GetSoundData() == data)
        DeleteSource(fadingSource);
    // The result is not checked; on failure currentSource stays null and later Updates only reset
    // elapsed.
    StartTrack(next);
}

void JukeBox::Update(float dt)
{
    SoundEngine* engine = Kinds::GetSoundEngine();
    if (!engine)
        return;
    if (!currentSource) {
        elapsed = 0.0f;
    } else if (!engine->IsSourceActive(currentSource)) {
        // The track ended.
        if (!playing) {
            // A track that ends while stopped is just deleted.
            DeleteSource(currentSource);
            return;
        }
        const PlaylistTrack* track = nullptr;
        if (currentPlaylist && currentTrack >= 0 &&
            currentTrack < static_cast<int32_t>(currentPlaylist->GetTracksCount()))
            track = &currentPlaylist->GetTrack(static_cast<size_t>(currentTrack));
        // The track replays on the same source at full volume, without a fade; repeatCount 2 lets
        // plays go 0→1→2, so it sounds three times in all.
        if (track && track->repeatCount > plays) {
            ++plays;
            engine->Play(currentSource);
            currentSource->SetGain(musicVolume);
            elapsed = 0.0f;
            return;
        }
        plays = 0;
        DeleteSource(currentSource);
        elapsed = 0.0f;
        ChooseNextTrack();
    } else if (engine->IsSourcePlaying(currentSource) && playing) {
        // Time is counted only while the source plays and the flag is set, so paused time is not
        // included.
        elapsed += dt;
        const PlaylistTrack* track = nullptr;
        if (currentPlaylist && currentTrack >= 0 &&
            currentTrack < static_cast<int32_t>(currentPlaylist->GetTracksCount()))
            track = &currentPlaylist->GetTrack(static_cast<size_t>(currentTrack));
        // The cross-fade is timed only on the last repetition of a track.
        if (track && !(track->repeatCount > plays) && track->data) {
            const float remaining = static_cast<float>(track->data->GetDuration()) - elapsed;
            // With duration 180 s and fadeTime 4 s, this triggers at elapsed ≥ 176: the old source
            // fades over what remains while the next one fades in from 0.
            if (remaining <= fadeTime) {
                SoundSource* previous = currentSource;
                currentSource = nullptr;
                FadeOut(previous, remaining);
                elapsed = 0.0f;
                plays = 0;
                ChooseNextTrack();
            }
        }
    }
    // Fade in.
    if (currentSource) {
        // With rate 0 the gain jumps to musicVolume; otherwise it steps and is clamped at the
        // target: 0.95 + 0.5 × 0.2 = 1.05 becomes 1.0.
        float gain = musicVolume;
        if (fadeInRate != 0.0f) {
            gain = currentSource->GetGain() + fadeInRate * dt;
            if ((fadeInRate > 0.0f && gain > musicVolume) || (fadeInRate < 0.0f && gain < musicVolume))
                gain = musicVolume;
        }
        currentSource->SetGain(gain);
    }
    // Fade out.
    if (fadingSource) {
        // A fading source is dropped when the new track uses the same data or when no falling rate
        // is set.
        if ((currentSource && currentSource->GetSoundData() == fadingSource->GetSoundData()) || fadeOutRate >= 0.0f) {
            DeleteSource(fadingSource);
        } else {
            // The gain steps down and is clamped at 0; on reaching 0 the rate is reset and the
            // source deleted.
            const float gain = fadingSource->GetGain() + fadeOutRate * dt;
            fadingSource->SetGain(gain < 0.0f ? 0.0f : gain);
            if (gain <= 0.0f) {
                fadeOutRate = 0.0f;
                DeleteSource(fadingSource);
            }
        }
    }
}

Core::String JukeBox::SavedTrackPath(const Core::String& path)
{
    const std::string text(path.c_str());
    const std::string lower = Lower(text);
    // The search runs on the lowercase copy but output is cut from the original, so case is kept;
    // 9 is the length of "resources".
    for (size_t at = lower.find("resources"); at != std::string::npos; at = lower.find("resources", at + 1)) {
        const bool startsComponent = at > 0 && (text[at - 1] == '\\' || text[at - 1] == '/');
        const size_t after = at + 9;
        const bool endsComponent = after < text.size() && (text[after] == '\\' || text[after] == '/');
        // Both neighbours must be separators: "C:/Game/Resources/Music/a.ogg" gives
        // "\Resources\Music\a.ogg", while "MyResources/x" is passed over.
        if (startsComponent && endsComponent)
            return Core::String(Backslashes(text.substr(at - 1)).c_str());
    }
    // No resources folder in the path: the file of that name under Resources, any case.
    const std::string fileName = Kinds::FileNamePart(text);
    std::string found = FindUnder(Kinds::GetResourcesDirectory(), fileName);
    // When nothing is found, the bare file name is placed directly under Resources.
    if (found.empty())
        found = fileName;
    return Core::String(("\\Resources\\" + found).c_str());
}

void JukeBox::SaveToFile(Core::File& file)
{
    // The write order here must match the read order in LoadFromFile field for field.
    file.WriteUInt32(static_cast<uint32_t>(tracks.size()));
    for (SoundData* data : tracks)
        Core::WriteString(file, SavedTrackPath(data->GetFileName()));
    file.WriteInt32(static_cast<int32_t>(playlists.size()));
    for (const Core::RefPtr<Playlist>& list : playlists)
        file.WriteObject(list.Get());
    // The current playlist is written again as a reference so loading can match it against the
    // restored lists.
    file.WriteObject(currentPlaylist);
    file.WriteInt32(currentTrack);
    file.WriteInt32(plays);
    file.WriteBool(playing);
    file.WriteBool(repeat);
    file.WriteBool(shuffle);
    file.WriteFloat(musicVolume);
    file.WriteFloat(fadeTime);
    file.WriteFloat(fadeInRate);
    file.WriteFloat(fadeOutRate);
    file.WriteFloat(elapsed);
    // This records whether the track was actually sounding, which differs from the playing flag.
    file.WriteBool(IsPlaying());
}

void JukeBox::LoadFromFile(Core::File& file)
{
    const uint32_t trackCount = file.ReadUInt32();
    // Each path takes at least its 4-byte length.
    if (file.Failed() || trackCount > kMaxTracks || trackCount > file.GetBytesLeft() / 4) {
        file.MarkFailed();
        return;
    }
    std::vector<Core::String> paths;
    for (uint32_t i = 0; i < trackCount && !file.Failed(); ++i) {
        Core::String stored;
        Core::ReadString(file, stored);
        // A saved path names a file under Resources; anything that leaves it fails the load.
        const std::string text(stored.c_str());
        std::string path;
        // 11 is the length of "\resources\", compared in lowercase; the rest must resolve through
        // ResolveResource, and any failure leaves the jukebox unchanged.
        const bool underResources = text.size() > 11 && Lower(text.substr(0, 11)) == "\\resources\\";
        if (!underResources || !Kinds::ResolveResource("", text.substr(11), path)) {
            file.MarkFailed();
            return;
        }
        paths.push_back(Core::String(path.c_str()));
    }
    if (file.Failed())
        return;
    // The saved playlists come back as they were: no fresh "Default" list on top of them.
    LoadTracks(paths);
    ResetPlayback();
    const int32_t playlistCount = file.ReadInt32();
    // The playlist count is bounded by kMaxPlaylists and by the bytes left before the old lists
    // are dropped.
    if (file.Failed() || playlistCount < 0 || playlistCount > kMaxPlaylists ||
        static_cast<uint32_t>(playlistCount) > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    playlists.clear();
    for (int32_t i = 0; i < playlistCount && !file.Failed(); ++i) {
        Playlist* list = nullptr;
        Core::ReadObjectPointer(file, list);
        // Null references are skipped, so fewer lists than counted may come back.
        if (list)
            playlists.push_back(Core::RefPtr<Playlist>(list));
    }
    Playlist* current = nullptr;
    Core::ReadObjectPointer(file, current);
    // Only one of this jukebox's own lists can be current.
    currentPlaylist = nullptr;
    for (const Core::RefPtr<Playlist>& list : playlists)
        if (list.Get() == current)
            currentPlaylist = current;
    // The saved track is held back until the read is known to have succeeded.
    const int32_t savedTrack = file.ReadInt32();
    plays = file.ReadInt32();
    playing = file.ReadBool();
    repeat = file.ReadBool();
    shuffle = file.ReadBool();
    musicVolume = file.ReadFloat();
    fadeTime = file.ReadFloat();
    fadeInRate = file.ReadFloat();
    fadeOutRate = file.ReadFloat();
    elapsed = file.ReadFloat();
    const bool wasSounding = file.ReadBool();
    if (file.Failed())
        return;
    // A jukebox saved while stopped (or paused, or after its music ended) comes back
    // silent; one whose track was sounding starts that track again from its beginning.
    currentTrack = savedTrack;
    if (wasSounding && playing)
        PlayMusic(savedTrack);
}

} // namespace Orvane
