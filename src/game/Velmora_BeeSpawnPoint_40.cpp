/*
 * Clones through the copy constructor, which gives the copy a fresh group of its own.
 */
#include "game/Velmora_BeeSpawnPoint_40.h"

Core::Object* BeeSpawnPoint_40::Clone()
{
    return new ("Velmora_BeeSpawnPoint_40", __LINE__) BeeSpawnPoint_40(*this);
}
