#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "renderer/Renderer_TextureCache.h"

namespace Renderer {

// Pictures decoded before there is a device. A launch spends most of its time making the
// window and its OpenGL context, on one core, while the others stand idle: the first
// screen's files are read and decoded then, each at its own size (with every mip level
// where asked). That is the very picture any device makes of a file it can take at its
// own size (one that takes sizes other than powers of two, or a picture of power-of-two
// sides, no larger than its maximum); the texture cache takes it from here for such a
// device, and makes its own for any other. Process-wide; any thread may call these.
namespace PicturesBeforeDevice {

// Lists the files (name, whole mip chain or first level alone), after any listed before,
// and starts up to `workers` threads the first time.
void Start(const std::vector<std::pair<std::string, bool>>& files, unsigned workers);

// The picture made here of the file, now the caller's (it is let go here), for a device of
// these limits whose picture of exactly these file bytes would be the same; waits while it
// is being made. Null when the file was not listed, is still waiting (the caller makes it
// now), did not decode, has other bytes now, or the device would make another picture of
// it, and when the levels asked for are not the ones made.
TextureCache::PicturePtr Take(const std::string& fileName, const std::vector<uint8_t>& fileBytes, bool wholeChain,
                              bool nonPowerOfTwoAllowed, int32_t maximumSize);

// Returns once no listed file is waiting or being made.
void WaitForAll();

// Stops the threads once the file each is making is done, and lets every picture go.
void Stop();

// Files listed, being made, or made and not taken.
size_t GetCount();

} // namespace PicturesBeforeDevice

} // namespace Renderer
