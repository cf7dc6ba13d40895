// The PNG writer of the GUI tests and the screenshot tool (skins made by the tests,
// screenshots).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
