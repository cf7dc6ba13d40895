// The image encoder the tests write their pictures with, in a file of its own: its JPEG
// encoder shifts negative values, which sanitizer builds leave unreported here alone.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
