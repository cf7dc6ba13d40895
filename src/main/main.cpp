#include "engine/app/Engine_Main.h"
#include "main/Main_DemoApplication.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::puts("Velmora: the game itself is not built yet; this is the engine's demo.");
    std::fflush(stdout);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return Engine::Main(commandLine.c_str(), &DemoApplication::Create);
}
