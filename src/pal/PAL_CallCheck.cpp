#include "pal/PAL_CallCheck.h"

#include "pal/PAL_MessageBox.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace PAL {
namespace {
Win32CallContext g_context;
}

void BeginWin32Call(const char* callName, const char* functionName, int line, const char* fileName)
{
    g_context.callName = callName != nullptr ? callName : "";
    g_context.functionName = functionName != nullptr ? functionName : "";
    g_context.fileName = fileName != nullptr ? fileName : "";
    g_context.line = line + 1;
    errno = 0;
    SDL_ClearError();
}

const Win32CallContext& GetWin32CallContext()
{
    return g_context;
}

void CheckWin32Call(bool failed)
{
    if (!failed)
        return;
    // errno first: it is the number the Linux call reported. SDL calls often fail with only
    // a message; they count as error 1 so that the failure is still reported.
    const int savedErrno = errno;
    const char* sdlText = SDL_GetError();
    const bool hasSdlText = sdlText != nullptr && sdlText[0] != '\0';
    int error = savedErrno;
    char systemText[kCallCheckTextSize];
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
    if (error != 0 && hasSdlText)
        std::snprintf(systemText, sizeof systemText, "%s (%s)", std::strerror(error), sdlText);
    else if (error != 0)
        std::snprintf(systemText, sizeof systemText, "%s", std::strerror(error));
    else if (hasSdlText) {
        error = 1;
        std::snprintf(systemText, sizeof systemText, "%s", sdlText);
    } else
        return;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    char text[kCallCheckTextSize];
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
    // snprintf cuts an over-long text (a long path or system message) at the buffer's end.
    std::snprintf(text, sizeof text,
                  "The \"%s\" function failed with error %d: %s\nEnclosing Function: %s\nFile: %s\nLine: %d",
                  g_context.callName, error, systemText, g_context.functionName, g_context.fileName, g_context.line);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    ShowMessageBox("Error", text, kMessageBoxIconError, kAnswerOk);
    // Exit codes keep only 8 bits; an error number that truncates to 0 must not read as success.
    int exitCode = error & 0xFF;
    if (exitCode == 0)
        exitCode = 1;
    std::exit(exitCode);
}
} // namespace PAL
