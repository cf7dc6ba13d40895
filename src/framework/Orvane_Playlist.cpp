/*
 * Keeps a named, ordered list of a jukebox's tracks, each pairing a name with its sound data, a
 * repeat count and a played mark. AddTrack appends tracks, while AllPlayed and ClearPlayed read
 * and reset the marks. Saving writes names and repeat counts only, and loading matches each name
 * back to the jukebox's sound data.
 */
#include "framework/Orvane_Playlist.h"

#include "framework/Orvane_JukeBox.h"
#include "sound/Sound_Data.h"

namespace Orvane {

Playlist::Playlist(const Core::String& name_, JukeBox* owner) : name(name_), jukeBox(owner) { }

Playlist::~Playlist() = default;

void Playlist::AddTrack(const Core::String& trackName, SoundData* data, int32_t repeatCount)
{
    PlaylistTrack track;
    track.name = trackName;
    track.data = data;
    // A negative count is stored as 0, so AddTrack(name, data, -3) gives a track with no repeats.
    track.repeatCount = repeatCount < 0 ? 0 : repeatCount;
    tracks.push_back(track);
}

bool Playlist::AllPlayed() const
{
    for (const PlaylistTrack& track : tracks)
        if (!track.played)
            return false;
    return true;
}

void Playlist::ClearPlayed()
{
    for (PlaylistTrack& track : tracks)
        track.played = false;
}

void Playlist::SaveToFile(Core::File& file)
{
    Core::WriteString(file, name);
    file.WriteObject(jukeBox);
    file.WriteUInt32(static_cast<uint32_t>(tracks.size()));
    for (const PlaylistTrack& track : tracks) {
        Core::WriteString(file, track.name);
        file.WriteInt32(track.repeatCount);
    }
}

void Playlist::LoadFromFile(Core::File& file)
{
    name.clear();
    Core::ReadString(file, name);
    // The jukebox is read before the tracks because every track lookup below goes through it.
    Core::ReadObjectPointer(file, jukeBox);
    const uint32_t count = file.ReadUInt32();
    // Each track takes at least 8 bytes (an empty name and the repeat count).
    if (file.Failed() || count > kMaxTracks || count > file.GetBytesLeft() / 8) {
        file.MarkFailed();
        return;
    }
    for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
        Core::String trackName;
        Core::ReadString(file, trackName);
        const int32_t repeatCount = file.ReadInt32();
        // The name and count are still read for a skipped track, so the next track starts at the
        // right place in the stream.
        if (file.Failed() || !jukeBox)
            continue;
        if (SoundData* data = jukeBox->FindTrackData(trackName))
            AddTrack(trackName, data, repeatCount);
    }
}

} // namespace Orvane
