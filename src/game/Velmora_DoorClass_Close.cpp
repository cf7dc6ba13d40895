/*
 * Clones a closed-starting door; only its sprite part is copied.
 */
#include "game/Velmora_DoorClass_Close.h"

Core::Object* DoorClass_Close::Clone()
{
    return new ("Velmora_DoorClass_Close", __LINE__) DoorClass_Close(*this);
}
