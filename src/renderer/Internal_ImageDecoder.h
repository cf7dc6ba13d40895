#pragma once
// The one image decoder of the engine (stb_image from the system's libstb-dev), configured
// here for both its users: PNG, BMP and JPG only, from memory only, and no image larger
// than this on an edge (refused before any pixel memory is reserved).
#define STBI_MAX_DIMENSIONS 16384
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>
