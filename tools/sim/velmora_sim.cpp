// velmora_sim: the game headless, for tests and for proving levels winnable.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "Sim_Runner.h"
#include "core/Core_Runtime.h"
#include "math/Math_Box3D.h"

int main(int argc, char** argv)
{
    // Help is looked for before parsing, so --help anywhere wins even beside invalid arguments.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(SimUsage(), stdout);
            return 0;
        }
    SimOptions options;
    std::string error;
    if (!ParseSimArguments(argc, argv, options, error)) {
        std::fprintf(stderr, "velmora_sim: %s\n%s", error.c_str(), SimUsage());
        return 2;
    }
    Core::Runtime runtime;
    runtime.Initialize();
    Math::Box3D::CreateMergeScratch();
    int code = 0;
    {
        SimRunner runner(std::cout);
        if (!runner.Start(options, error)) {
            std::fprintf(stderr, "velmora_sim: %s\n", error.c_str());
            code = 2;
        } else {
            code = runner.Run();
        }
    }
    Math::Box3D::DestroyMergeScratch();
    runtime.Shutdown();
    return code;
}
