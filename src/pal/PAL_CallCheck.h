// The call check: PAL::BeginWin32Call and PAL::CheckWin32Call, and PAL::Win32CallContext,
// the record of the call begun. (No class of the file's name.)
#pragma once

// The checked path for platform calls whose failure the engine cannot recover from
// (the window's destruction, the OpenGL context, pixel-format and display-mode calls).
//
//     PAL::BeginWin32Call("SDL_GL_MakeCurrent", "Renderer::Foo::Bar", __LINE__, "Renderer_Foo");
//     PAL::CheckWin32Call(SDL_GL_MakeCurrent(window, context) != 0);
//
// The begin step records the call and clears errno and the SDL error text; the call must
// follow on the very next line, because the recorded line is the caller's line + 1. When
// the check is told the call failed and an error is pending, it shows the "Error" box and
// ends the process. The names keep their Win32 spelling because every call site in the
// engine is written against them.

namespace PAL {
struct Win32CallContext {
    const char* callName = "";
    const char* functionName = "";
    const char* fileName = "";
    int line = 0;
};

void BeginWin32Call(const char* callName, const char* functionName, int line, const char* fileName);

// Does nothing unless failed is true and an error is pending: errno when the call set it,
// else 1 when only SDL has a message. Otherwise never returns: the box is shown and the
// process exits with the error number (never 0, even after the 8-bit truncation).
void CheckWin32Call(bool failed);

// The record of the last call begun (for tests and diagnostics).
const Win32CallContext& GetWin32CallContext();

// The text the check shows, cut to fit the fixed-size buffer it is built in.
constexpr int kCallCheckTextSize = 512;
} // namespace PAL
