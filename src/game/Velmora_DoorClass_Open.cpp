/*
 * Clones an open-starting door; only its sprite part is copied.
 */
#include "game/Velmora_DoorClass_Open.h"

Core::Object* DoorClass_Open::Clone()
{
    return new ("Velmora_DoorClass_Open", __LINE__) DoorClass_Open(*this);
}
