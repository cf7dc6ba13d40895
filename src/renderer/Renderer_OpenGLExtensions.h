// Renderer::ExtensionEntryPoints and the extension-string helpers (named for the OpenGL extensions).
#pragma once
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

namespace Renderer {

// Entry points of OpenGL extensions, fetched at run time; each is null until found.
// The platform's own window-system entries (extension strings, swap interval,
// pixel-format choice) have no counterpart here: SDL provides those services.
struct ExtensionEntryPoints {
    PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
    PFNGLSECONDARYCOLORPOINTERPROC glSecondaryColorPointer = nullptr;
    PFNGLFOGCOORDPOINTERPROC glFogCoordPointer = nullptr;
    PFNGLSECONDARYCOLORPOINTEREXTPROC glSecondaryColorPointerEXT = nullptr;
    PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
    PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
    PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB = nullptr;
    PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
    PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
    PFNGLMAPBUFFERARBPROC glMapBufferARB = nullptr;
    PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB = nullptr;
};

extern ExtensionEntryPoints Extensions;

// Asks SDL for every entry point by its own name; needs a current OpenGL context.
void LoadExtensionEntryPoints();

// Splits a space-separated extension string; a run of two spaces gives an empty name,
// a null string an empty list. Names are cut at 255 bytes.
std::vector<std::string> SplitExtensionString(const char* text);

// Whether the name equals, byte for byte, an entry of the current renderer's GL list.
bool HasGLExtension(const char* name);

} // namespace Renderer
