// The decoder's implementation, in a file of its own so that sanitizer builds can leave
// out the one check it trips harmlessly (memcpy of 0 bytes to a null buffer, for a PNG
// data chunk of length 0); see CMakeLists.txt.
#define STB_IMAGE_IMPLEMENTATION
#include "renderer/Internal_ImageDecoder.h"
