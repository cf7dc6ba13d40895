/*
 * Clones through the copy constructor, so the copy starts with an empty group of its own.
 */
#include "game/Velmora_BeeSpawnPoint_5.h"

Core::Object* BeeSpawnPoint_5::Clone()
{
    return new ("Velmora_BeeSpawnPoint_5", __LINE__) BeeSpawnPoint_5(*this);
}
