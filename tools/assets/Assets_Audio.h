#pragma once
// The game's sounds, synthesised (no recordings): swarm hums, stings, guards' cries,
// machines and two music loops. Looping sounds end where they begin so the loop is
// seamless. Ogg Vorbis through libvorbisenc; WAV by our own small writer.
#include <string>
#include <vector>

namespace Assets {

// Mono samples in [-1, 1] for the named sound (file name without extension); empty for
// an unknown name. `samples` is the exact length wanted.
std::vector<float> Synthesize(const std::string& name, int rate, int samples);

bool WriteOgg(const std::string& path, const std::vector<float>& mono, int rate, float quality, int serial,
              std::string* error);
bool WriteWav(const std::string& path, const std::vector<float>& mono, int rate, std::string* error);

}  // namespace Assets
