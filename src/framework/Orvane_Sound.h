#pragma once
// Orvane::Sound: a game object that plays one sound file through the sound engine. It takes
// its sound data from the engine's cache or loads it (whole, or streamed when large),
// creates its source when first played, keeps the source at its own position each frame
// when positional, and deletes the source once the engine reports it inactive.
//
// Positioning modes: 0 listener-relative (never positioned); 1 at the object's position at
// the depth of the active listening camera's layer (0 without one); 2 at the object's
// position at the depth of its own layer.
//
// Saved form: the game object's record, then the file's name (the part after its last
// separator; string), mode (int32), split (float), load whole (byte), volume, pitch,
// intensity (floats), looping, playing (bytes). The file is read back from
// Resources/Sounds.
#include <cstdint>

#include "framework/Orvane_GameObject.h"

class SoundData;
class SoundSource;

namespace Orvane {

class Sound : public GameObject {
    CORE_OBJECT_CLASS(Sound, "Orvane::Sound")
public:
    // Files from this many PCM bytes on are streamed unless split or loaded whole.
    static constexpr uint32_t kStreamThreshold = 262144;

    // No file, no data, no source (the factory's object).
    Sound();
    Sound(const Core::String& file, int32_t mode, float intensity, bool looping, float split, bool loadWhole);
    ~Sound() override;

    int PushToScript(lua_State* state) override;
    // A new sound set up like this one (name, pose, volume and pitch too), not playing.
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Sync record: the game object's, then volume, pitch, intensity (floats), looping and
    // playing (bytes); the receiver plays or stops to match.
    void NetworkSyncSend(Core::File& file) override;
    void NetworkSyncReceive(Core::File& file) override;
    void Destroy() override;
    // The game object's update, then the source's reference distance and position, and
    // the source deleted once inactive.
    void Update(float dt) override;

    void SetUp(const Core::String& file, int32_t mode, float intensity, bool looping, float split, bool loadWhole);
    // Creates the source when there is none; with restart, plays from the beginning.
    // False when it was playing already or there is no source.
    bool Play(bool restart = false);
    void Pause();
    void Stop();
    bool IsPlaying() const;
    void SetVolume(float volume); // negative volumes are ignored
    void SetPitch(float pitch);   // pitches of 0 or less are ignored
    float GetVolume() const;
    float GetPitch() const;
    void SetIntensity(float intensity) { this->intensity = intensity; }
    float GetIntensity() const { return intensity; }
    void SetLooping(bool looping);
    bool GetLooping() const { return looping; }
    const Core::String& GetFileName() const { return fileName; }
    int32_t GetMode() const { return mode; }
    SoundData* GetSoundData() const { return soundData; }
    SoundSource* GetSource() const { return source; }

private:
    SoundData* soundData = nullptr; // the engine's
    SoundSource* source = nullptr;  // the engine's
    Core::String fileName;
    bool looping = false;
    float split = 0.0f;
    int32_t mode = 0;
    float volume = 1.0f;
    float pitch = 1.0f;
    float intensity = 0.0f;
    bool loadWhole = false;
};

} // namespace Orvane
