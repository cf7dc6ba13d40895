#pragma once
// The part every collision object shares (dynamic object, static circle, static segment,
// tile map): its kind and the game object that owns it. The owner is not owned.
#include <cstdint>

#include "collision2d/Collision_Id.h"

namespace Core {
class File;
}

namespace Collision2D {

class MainCollisionObject {
public:
    MainCollisionObject() = default;
    MainCollisionObject(const MainCollisionObject&) = default;
    MainCollisionObject& operator=(const MainCollisionObject&) = default;
    virtual ~MainCollisionObject() = default;

    void SetOwner(void* owner_) { owner = owner_; }
    void* GetOwner() const { return owner; }
    int32_t GetKind() const { return kind; }

    // Writes `kind` (4 bytes). Load reads it and clears the owner.
    void SaveBase(Core::File& file) const;
    bool LoadBase(Core::File& file);

    int32_t kind = KindUnset;
    void* owner = nullptr;
};

} // namespace Collision2D
