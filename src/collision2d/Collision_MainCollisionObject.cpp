/*
 * Saves and loads the base record every collision object shares: its kind as one 32-bit value.
 */
#include "collision2d/Collision_MainCollisionObject.h"

#include "collision2d/Collision_RecordStream.h"

namespace Collision2D {

void MainCollisionObject::SaveBase(Core::File& file) const
{
    RecordStream::WriteInt32(file, kind);
}

bool MainCollisionObject::LoadBase(Core::File& file)
{
    // Cleared before the read, so the owner is null even when the read fails.
    owner = nullptr;
    return RecordStream::ReadInt32(file, kind);
}

} // namespace Collision2D
