#include <cstdio>

// Placeholder entry point: the engine's main loop and the game replace it.
int main()
{
    std::puts("Velmora: the engine foundation is built; the game itself is not playable yet.");
    return 0;
}
