#pragma once
// Orvane::Playlist: one named, ordered list of a jukebox's tracks, each with how many times
// it is played again after its first play and a mark set once it has played.
//
// Saved form: name (string), the owning jukebox (object reference), track count (uint32),
// then per track its name (string) and repeat count (int32). A loaded track is kept only
// when the jukebox holds sound data of exactly that name.
#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"

class SoundData;

namespace Orvane {

class JukeBox;

struct PlaylistTrack {
    Core::String name;
    SoundData* data = nullptr;
    int32_t repeatCount = 0;
    bool played = false;
};

class Playlist : public Core::Object {
    CORE_OBJECT_CLASS(Playlist, "Orvane::Playlist")
public:
    static constexpr uint32_t kMaxTracks = 4096;

    Playlist() = default;
    Playlist(const Core::String& name, JukeBox* owner);
    ~Playlist() override;

    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void AddTrack(const Core::String& name, SoundData* data, int32_t repeatCount);
    size_t GetTracksCount() const { return tracks.size(); }
    PlaylistTrack& GetTrack(size_t index) { return tracks[index]; }
    const PlaylistTrack& GetTrack(size_t index) const { return tracks[index]; }
    // True when every track is marked played (so also for an empty list).
    bool AllPlayed() const;
    void ClearPlayed();
    const Core::String& GetName() const { return name; }
    JukeBox* GetJukeBox() const { return jukeBox; }

private:
    std::vector<PlaylistTrack> tracks;
    Core::String name;
    JukeBox* jukeBox = nullptr; // the owner; not counted
};

} // namespace Orvane
