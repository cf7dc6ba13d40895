// The decoder's implementation, in a file of its own so that sanitizer builds can check
// its memory use without reporting its known arithmetic on corrupt input (see
// CMakeLists.txt).
#define STB_IMAGE_IMPLEMENTATION
#include "renderer/Internal_ImageDecoder.h"
