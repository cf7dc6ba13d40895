// physics_pile_hash [frames] [bodies]
// Drops a pile of bodies into a box, runs the given number of 1/60 s frames (1200 by
// default, 200 bodies) and prints one hash of every body's final state. Two runs, and
// Debug and Release builds, must print the same hash.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "PileScene.h"

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 1200;
    PhysicsTest::PileSettings settings;
    if (argc > 2)
        settings.bodyCount = std::atoi(argv[2]);
    if (frames < 0 || settings.bodyCount < 1 || settings.bodyCount > 400) {
        std::fprintf(stderr, "usage: physics_pile_hash [frames >= 0] [bodies 1..400]\n");
        return 2;
    }
    PhysicsTest::PileScene pile(settings);
    for (int frame = 0; frame < frames; ++frame)
        pile.Frame(1.0f / 60.0f);
    std::printf("%d bodies, %d frames, %d contacts: %016" PRIx64 "\n", settings.bodyCount, frames, pile.ContactCount(),
                pile.StateHash());
    return 0;
}
