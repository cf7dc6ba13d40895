// Renderer::ExtensionEntryPoints and the extension-string helpers (named for the OpenGL extensions).
#include "renderer/Renderer_OpenGLExtensions.h"

#include "renderer/Internal_OGLRenderer.h"

#include <SDL.h>

namespace Renderer {

// One process-wide table, filled by LoadExtensionEntryPoints.
ExtensionEntryPoints Extensions;

namespace {
template <class F> void Fetch(F& slot, const char* name)
{
    // SDL returns null for a name it cannot resolve, so each slot may be null and is tested before
    // use.
    slot = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}
} // namespace

void LoadExtensionEntryPoints()
{
    Fetch(Extensions.glActiveTextureARB, "glActiveTextureARB");
    Fetch(Extensions.glClientActiveTextureARB, "glClientActiveTextureARB");
    Fetch(Extensions.glSecondaryColorPointer, "glSecondaryColorPointer");
    Fetch(Extensions.glFogCoordPointer, "glFogCoordPointer");
    Fetch(Extensions.glSecondaryColorPointerEXT, "glSecondaryColorPointerEXT");
    Fetch(Extensions.glBindBufferARB, "glBindBufferARB");
    Fetch(Extensions.glBufferDataARB, "glBufferDataARB");
    Fetch(Extensions.glBufferSubDataARB, "glBufferSubDataARB");
    Fetch(Extensions.glDeleteBuffersARB, "glDeleteBuffersARB");
    Fetch(Extensions.glGenBuffersARB, "glGenBuffersARB");
    Fetch(Extensions.glMapBufferARB, "glMapBufferARB");
    Fetch(Extensions.glUnmapBufferARB, "glUnmapBufferARB");
}

// Splits on single spaces, e.g. "GL_A GL_B " gives {"GL_A", "GL_B"}; a null text gives an empty
// list.
std::vector<std::string> SplitExtensionString(const char* text)
{
    std::vector<std::string> names;
    if (!text)
        return names;
    const char* p = text;
    while (*p) {
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        size_t len = static_cast<size_t>(p - start);
        // Each name is cut to at most 255 characters.
        if (len > 255)
            len = 255;
        names.emplace_back(start, len);
        // Only one space is skipped, so two spaces in a row produce an empty name between them.
        if (*p == ' ')
            ++p;
    }
    return names;
}

bool HasGLExtension(const char* name)
{
    // With no current OpenGL renderer or a null name the answer is false.
    OGLRenderer* r = GetCurrentOGLRenderer();
    if (!r || !name)
        return false;
    for (const std::string& e : r->GetGLExtensions())
        if (e == name)
            return true;
    return false;
}

} // namespace Renderer
