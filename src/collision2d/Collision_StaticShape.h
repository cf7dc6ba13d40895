// StaticCollisionShape, StaticCollisionCircle and StaticCollisionLineSegment: fixed shapes.
#pragma once
// Static shapes of a collision layer: fixed world circles and segments (walls,
// obstacles) read from a layer's static-collision file and bucketed once in the
// layer's grid.
//
// `number` comes from the engine's counter of its kind when the shape is added to a
// layer (it is what older saved games and scripts know the shape by). `slot` is the shape's place in its layer's slot
// array; ContactId() builds the id that contact records carry from the slot and the
// layer number, so the record names the right shape whichever layer it lies in.
#include <cstdint>

#include "collision2d/Collision_EngineSettings.h"
#include "collision2d/Collision_Id.h"
#include "collision2d/Collision_MainCollisionObject.h"
#include "core/Core_Object.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"

namespace Core {
class File;
}

namespace Collision2D {

class StaticCollisionShape : public MainCollisionObject, public Core::Base {
public:
    void SetZCollision(uint8_t group) { zCollision = group; }
    uint8_t GetZCollision() const { return zCollision; }
    void SetUserId(int32_t id) { userId = id; }
    int32_t GetUserId() const { return userId; }
    int32_t GetNumber() const { return number; }
    int32_t GetSlot() const { return slot; }

    // The partner id to write into a contact record with this shape.
    CollisionId ContactId(uint8_t layerNumber) const;

    int32_t number = 0;
    int32_t userId = 0;
    uint8_t zCollision = 0;
    uint8_t tested = 0;
    int32_t slot = 0; // set by the layer; not part of the stream form

protected:
    StaticCollisionShape() = default;
    StaticCollisionShape(const StaticCollisionShape&) = default;
    void SaveCommon(Core::File& file, int32_t counter) const;
    bool LoadCommon(Core::File& file, int32_t& counter);
};

class StaticCollisionCircle : public StaticCollisionShape {
public:
    StaticCollisionCircle();
    ~StaticCollisionCircle() override;
    int PushToScript(lua_State* state) override;
    // Its own copy of the geometry; a new number when added to a layer.
    StaticCollisionCircle(const StaticCollisionCircle& source);
    StaticCollisionCircle& operator=(const StaticCollisionCircle&) = delete;

    // Takes ownership of `circle` (deleting any previous geometry) and returns it.
    Math::Circle2D* SetGeometry(Math::Circle2D* circle);
    Math::Circle2D* GetGeometry() const { return geometry; }

    // Record: kind, centre x, y, radius, counter, number, user id, group, tested.
    void Save(Core::File& file, const EngineSettings& settings) const;
    bool Load(Core::File& file, EngineSettings& settings); // also sets the static-circle counter
    static constexpr int kStreamBytes = 30;

    Math::Circle2D* geometry = nullptr;
};

class StaticCollisionLineSegment : public StaticCollisionShape {
public:
    StaticCollisionLineSegment();
    ~StaticCollisionLineSegment() override;
    int PushToScript(lua_State* state) override;
    StaticCollisionLineSegment(const StaticCollisionLineSegment& source);
    StaticCollisionLineSegment& operator=(const StaticCollisionLineSegment&) = delete;

    Math::LineSegment2D* SetGeometry(Math::LineSegment2D* segment);
    Math::LineSegment2D* GetGeometry() const { return geometry; }

    // Record: kind, ends, counter, number, user id, group, tested.
    void Save(Core::File& file, const EngineSettings& settings) const;
    bool Load(Core::File& file, EngineSettings& settings); // also sets the static-segment counter
    static constexpr int kStreamBytes = 34;

    Math::LineSegment2D* geometry = nullptr;
};

} // namespace Collision2D
