#include "ShellTestSupport.h"

#include "core/Core_Runtime.h"
#include "math/Math_Box3D.h"

void EnsureRuntime()
{
    // Once for the whole program, and never shut down: the tests' games come and go on it.
    static Core::Runtime runtime;
    static const bool started = [] {
        runtime.Initialize();
        Math::Box3D::CreateMergeScratch();
        return true;
    }();
    (void)started;
}
