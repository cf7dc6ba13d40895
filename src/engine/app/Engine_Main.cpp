/*
 * Brackets the application's whole life with Core's runtime and the box-merge scratch, so both
 * exist from before the factory runs until after the application is released.
 */
#include "engine/app/Engine_Main.h"

#include "core/Core_Runtime.h"
#include "math/Math_Box3D.h"
#include "pal/PAL_MessagePump.h"

namespace Engine {

int Main(const char* commandLine, ApplicationFactory create)
{
    Core::Runtime runtime;
    runtime.Initialize();
    Math::Box3D::CreateMergeScratch();
    int exitCode = 0;
    {
        Core::RefPtr<Application> application = create(commandLine);
        if (application) {
            // A quit message already waiting ends the loop before the first frame.
            while (PAL::PumpMessages()) {
                application->BeginFrame();
                application->Frame();
                application->EndFrame();
            }
            // The exit code is read after Shutdown, so a code set there is the one returned.
            application->Shutdown();
            exitCode = application->GetExitCode();
        }
    }
    Math::Box3D::DestroyMergeScratch();
    runtime.Shutdown();
    return exitCode;
}

} // namespace Engine
