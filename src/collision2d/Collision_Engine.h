// Collision2D::CollisionEngine: the front of the collision subsystem.
#pragma once
// The front of the 2-D collision subsystem.
//
// The engine owns an ordered list of layers; a layer's position in the list is its
// number, which ids carry in bits 24-31. Every request about an object (move it, turn
// it, change its group, read its results, remove it) goes through its CollisionId to the
// right layer and slot. Once per frame the game calls Update, which runs every layer's
// pipeline in order. Ids naming nothing (below 535, the reserved ranges, slot 0, a
// layer or slot that does not exist) give 0, null, false or no change.
//
// The engine keeps its own settings too (Collision_EngineSettings.h): the upper bound of
// a dynamic object's interpolation steps and the counters that number layers, static
// circles, static segments and tile maps; its layers read them from it.
#include <cstdint>
#include <vector>

#include "collision2d/Collision_EngineSettings.h"
#include "collision2d/Collision_Id.h"
#include "collision2d/Collision_Rect.h"
#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

class CollisionLayer;
class CollisionResults;
class MainCollisionObject;

class CollisionEngine : public Core::Base {
public:
    CollisionEngine() = default;
    ~CollisionEngine() override;
    int PushToScript(lua_State* state) override; // "CollisionEngine"
    CollisionEngine(const CollisionEngine&) = delete;
    CollisionEngine& operator=(const CollisionEngine&) = delete;

    int32_t AddLayer();
    int32_t GetLayerCount() const { return static_cast<int32_t>(layers.size()); }
    CollisionLayer* GetLayer(int32_t number) const;
    // cellSize below 50 becomes 50; columns = width / cellSize + 1, rows likewise.
    void SetGrid(int32_t layer, const Math::Vector2D& origin, int32_t width, int32_t height, int32_t cellSize);

    // Takes ownership unless it answers 0.
    CollisionId AddObject(MainCollisionObject* object, int32_t layer, const Math::Vector2D& position);
    CollisionId CloneObject(CollisionId id, const Math::Vector2D& position, void* owner);
    void RemoveObject(CollisionId id);
    void ClearStaticObjects(int32_t layer);
    MainCollisionObject* GetObject(CollisionId id) const;

    CollisionResults* GetCollisionResults(CollisionId id) const;
    bool ObjectInCollision(CollisionId id) const;

    void SetObjectPosition(CollisionId id, const Math::Vector2D& point);
    void SetObjectOldPosition(CollisionId id, const Math::Vector2D& point);
    void SetObjectOrientation(CollisionId id, float degrees);
    void SetObjectOldOrientation(CollisionId id, float degrees);
    void SetObjectOffset(CollisionId id, const Math::Vector2D& offset);
    // The pivot of a dynamic object or tile map; false when the id names neither.
    bool GetObjectOffset(CollisionId id, Math::Vector2D& offset) const;
    // Puts back the pivot of a proxy read from a stream, whose record keeps its position
    // less the pivot but not the pivot itself: unlike SetObjectOffset, the proxy stays put.
    void RestoreObjectOffset(CollisionId id, const Math::Vector2D& offset);
    // Answers the object's slot, the layer byte and the group byte the id carried, packed
    // like an id but without the kind base; 0 for an id naming nothing.
    int32_t SetObjectZCollision(CollisionId id, uint8_t group);
    void SetObjectBoundingRectangle(CollisionId id, const OrvRect& rect);
    OrvRect GetObjectBoundingRectangle(CollisionId id) const;        // all sides 0 for other ids
    OrvRect GetCurrentObjectBoundingRectangle(CollisionId id) const; // all sides 0 for other ids

    void Update(float dt);
    // Deletes every layer and restarts this engine's counters.
    void Reset();

    int32_t GetMaximumInterpolationValue() const { return settings.maximumInterpolationValue; }
    // Only values from 2 to kMaxInterpolationValue are taken.
    void SetMaximumInterpolationValue(int32_t value) { settings.SetMaximumInterpolationValue(value); }
    const EngineSettings& GetSettings() const { return settings; }

    // Layer count, then each layer's record.
    void Save(Core::File& file) const;
    // Appends the layers read. On a damaged stream nothing is appended, the settings
    // stay as they were and false is returned.
    bool Load(Core::File& file);

private:
    template <class T> T* Find(CollisionId id, int32_t kind) const;
    std::vector<CollisionLayer*> layers;
    EngineSettings settings;
};

constexpr int32_t kMaxLayers = 256;

} // namespace Collision2D
