#include "ShellTestSupport.h"

#include "core/Core_Runtime.h"
#include "math/Math_Box3D.h"

void EnsureRuntime()
{
    static Core::Runtime* runtime = [] {
        Core::Runtime* r = new Core::Runtime();
        r->Initialize();
        Math::Box3D::CreateMergeScratch();
        return r;
    }();
    (void)runtime;
}
