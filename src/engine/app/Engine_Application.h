#pragma once
#include "core/Core_Object.h"

namespace Engine {

// The abstract application the main loop turns: begin frame, the frame's work, end frame,
// until the quit message; then shutdown.
class Application : public Core::Object {
public:
    Application();
    ~Application() override;

    virtual void BeginFrame() { }
    virtual void Frame() { }
    virtual void EndFrame() { }
    virtual void Shutdown() { }

    // Posts the quit message: the loop ends at its next pump.
    static void Quit();
    // What the program's exit code will be when the loop ends (0 unless set): an
    // application that stops because something failed sets a non-zero code, so that a
    // script or a player's shell sees the failure.
    void SetExitCode(int code) { exitCode = code; }
    int GetExitCode() const { return exitCode; }
    // The process-wide application; null before one is built and after it is gone.
    static Application* GetInstance();

protected:
    // Makes another live application the process-wide one (a process that runs several
    // switches between them).
    static void SetInstance(Application* application);

private:
    int exitCode = 0;
};

} // namespace Engine
