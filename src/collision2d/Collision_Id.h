// ObjectKind, IdBase and the CollisionId functions: packed collision identifiers.
#pragma once
// Packed collision identifiers.
//
// Every collision object added to a layer is named by a 32-bit id:
//   bits 0-15  kind base + slot of the object in its layer (slot 0 is never used),
//   bits 16-23 the object's collision group when the id was made,
//   bits 24-31 the layer number.
// The contact records carry the partner's id built the same way, so a reader can
// hand a record's id straight back to the engine.
#include <cstdint>

namespace Collision2D {

using CollisionId = int32_t;

// Kind codes of MainCollisionObject::kind.
enum ObjectKind : int32_t {
    KindUnset = -1,
    KindDynamicObject = 0,
    KindStaticCircle = 2,
    KindStaticLineSegment = 3,
    KindTileMap = 6,
};

// Bases of the low 16 bits per kind; a slot index is added to them.
enum IdBase : int32_t {
    StaticCircleIdBase = 535,
    StaticLineSegmentIdBase = 3535,
    ReservedIdBase1 = 6535,
    ReservedIdBase2 = 7535,
    TileMapIdBase = 8535,
    DynamicObjectIdBase = 9535,
};

// code | group << 16 | layer << 24. The code is deliberately not masked: a slot past
// its range spills into the next kind's range exactly as the id table says.
inline CollisionId EncodeCollisionId(int32_t code, uint8_t layer, uint8_t group)
{
    return static_cast<CollisionId>(static_cast<uint32_t>(code) | (static_cast<uint32_t>(group) << 16) |
                                    (static_cast<uint32_t>(layer) << 24));
}

struct DecodedCollisionId {
    int32_t value; // low 16 bits
    uint8_t layer; // bits 24-31
    uint8_t group; // bits 16-23
    int32_t kind;  // ObjectKind, or KindUnset when the value names nothing
    int32_t slot;  // value minus the kind's base; 0 names nothing
};

inline DecodedCollisionId DecodeCollisionId(CollisionId id)
{
    const uint32_t u = static_cast<uint32_t>(id);
    DecodedCollisionId d;
    d.value = static_cast<int32_t>(u & 0xFFFFu);
    d.layer = static_cast<uint8_t>(u >> 24);
    d.group = static_cast<uint8_t>(u >> 16);
    d.kind = KindUnset;
    d.slot = 0;
    if (d.value < StaticCircleIdBase) {
        return d;
    } else if (d.value < StaticLineSegmentIdBase) {
        d.kind = KindStaticCircle;
        d.slot = d.value - StaticCircleIdBase;
    } else if (d.value < ReservedIdBase1) {
        d.kind = KindStaticLineSegment;
        d.slot = d.value - StaticLineSegmentIdBase;
    } else if (d.value < TileMapIdBase) {
        return d; // reserved ranges hold no objects
    } else if (d.value < DynamicObjectIdBase) {
        d.kind = KindTileMap;
        d.slot = d.value - TileMapIdBase;
    } else {
        d.kind = KindDynamicObject;
        d.slot = d.value - DynamicObjectIdBase;
    }
    if (d.slot == 0)
        d.kind = KindUnset;
    return d;
}

} // namespace Collision2D
