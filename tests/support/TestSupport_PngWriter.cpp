// The PNG (and BMP, JPEG) writer every test program shares, in a file of its own: its JPEG
// encoder shifts negative values, which sanitizer builds leave unreported here alone.
// Test code includes <stb_image_write.h> for the declarations.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
