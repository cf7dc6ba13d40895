/*
 * Clones through the copy constructor, which gives the copy a fresh group of its own.
 */
#include "game/Velmora_BeeSpawnPoint_30.h"

Core::Object* BeeSpawnPoint_30::Clone()
{
    return new ("Velmora_BeeSpawnPoint_30", __LINE__) BeeSpawnPoint_30(*this);
}
