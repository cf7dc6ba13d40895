// Collision2D::CollisionLayer: one layer's collision objects and its per-frame pipeline.
#pragma once
// A collision layer: the collision objects of one framework layer and its grid.
//
// Each kind lives in its own 1-based slot array (slot 0 never holds an object): dynamic
// objects, static circles, static segments and tile maps. Objects of different layers
// never meet. Update() runs the per-frame pipeline:
//   1. every dynamic object's geometry update;
//   2. every tile map's update (tile animation, world rectangle);
//   3. every cell's dynamic list emptied;
//   4. every active object (one with a current frame) filed into the cells its swept
//      rectangle covers;
//   5. pairs per cell: A (lower slot) and B when A reacts to B's group and their swept
//      rectangles overlap; the pair goes to the candidate list of A if A moved, else B
//      if B moved, else A if A tests on idle, else B if B does;
//   6. dynamic against dynamic, per candidate (rectangle or geometric pair test);
//   7. dynamic against static shapes (swept when moved, idle tests on UpdateOnIdle) and
//      against tile maps;
//   8. every active object's current pose becomes its old pose.
// Nothing is allocated in a steady state: cell lists, candidate lists and results keep
// their storage from frame to frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "collision2d/Collision_EngineSettings.h"
#include "collision2d/Collision_Grid.h"
#include "collision2d/Collision_Id.h"
#include "collision2d/Collision_Rect.h"
#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

class MainCollisionObject;
class DynamicObject;
class StaticCollisionCircle;
class StaticCollisionLineSegment;
class TileMap;

class CollisionLayer : public Core::Base {
public:
    int PushToScript(lua_State* state) override; // "CollisionLayer"
    struct LoadingTag { };

    // Number from the settings' layer counter, default grid 6 x 4 cells of 100. The
    // layer numbers the objects added to it and reads the interpolation bound from the
    // settings, which must outlive it (its engine's).
    explicit CollisionLayer(EngineSettings& settings);
    // Empty, for Load; leaves the counter alone.
    CollisionLayer(EngineSettings& settings, LoadingTag);
    ~CollisionLayer() override;
    CollisionLayer(const CollisionLayer&) = delete;
    CollisionLayer& operator=(const CollisionLayer&) = delete;

    // Takes ownership and answers the object's id, or 0 (not taken) for an unknown kind
    // or a kind whose slot range is full. A static shape or tile map taken gets its
    // number from the settings' counter of its kind.
    CollisionId AddObject(MainCollisionObject* object, const Math::Vector2D& position);
    // A copy of the object at `value` (the low 16 bits of an id) in a new slot.
    CollisionId CloneObject(int32_t value, const Math::Vector2D& position, void* owner);

    void RemoveDynamicObject(int32_t slot);
    void RemoveStaticCircle(int32_t slot);
    void RemoveStaticLineSegment(int32_t slot);
    void RemoveTileMap(int32_t slot);
    // Delete every static circle (segment) and leave the layer with none; the cells'
    // static lists are emptied too, so the layer stays usable.
    void ClearStaticCircles();
    void ClearStaticLineSegments();

    void SetGrid(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t rows, int32_t columns,
                 int32_t cellSize);
    const CollisionGrid& GetGrid() const { return grid; }

    void Update(float dt);

    // Slot access: null for slot 0, a slot never handed out or an empty slot.
    DynamicObject* GetDynamicObject(int32_t slot) const;
    StaticCollisionCircle* GetStaticCircle(int32_t slot) const;
    StaticCollisionLineSegment* GetStaticLineSegment(int32_t slot) const;
    TileMap* GetTileMap(int32_t slot) const;

    const std::vector<StaticCollisionCircle*>& GetStaticCircles() const { return staticCircles; }
    const std::vector<StaticCollisionLineSegment*>& GetStaticLineSegments() const { return staticSegments; }
    int32_t GetStaticCircleCount() const { return nextCircleSlot; }
    int32_t GetStaticLineSegmentCount() const { return nextSegmentSlot; }
    int32_t GetNextDynamicSlot() const { return nextDynamicSlot; }
    int32_t GetNextTileMapSlot() const { return nextTileMapSlot; }
    uint8_t GetNumber() const { return number; }

    void Save(Core::File& file) const;
    // Reads a layer record into a layer built with the loading constructor; false on a
    // damaged stream (the layer then holds whatever was read and can be deleted). The
    // counters and the interpolation bound in the record go to the settings.
    bool Load(Core::File& file);

    // Read by the pipeline's pair step; kept public so tests can compare the pairs the
    // grid hands out with a brute-force filter.
    int32_t PairCandidatesThisFrame() const { return candidatePairsThisFrame; }

private:
    void RegisterStaticCircle(int32_t slot);
    void RegisterStaticSegment(int32_t slot);
    void FileDynamicObjects();
    void FindPairs();
    void RunPairTests();
    void RunStaticTests();
    void CommitPoses();
    void ClearTestedFlags();
    // Lists the shapes that come in with their tested flag set (added or loaded).
    void NoteTestedShapes();

    std::vector<DynamicObject*> dynamicObjects; // size == capacity
    std::vector<StaticCollisionCircle*> staticCircles;
    std::vector<StaticCollisionLineSegment*> staticSegments;
    std::vector<TileMap*> tileMaps;
    int32_t nextDynamicSlot = 1;
    int32_t nextCircleSlot = 1;
    int32_t nextSegmentSlot = 1;
    int32_t nextTileMapSlot = 1;
    uint8_t number = 0;
    OrvRect rectangle;    // saved and loaded only
    Math::Vector2D point; // saved and loaded only
    std::vector<int32_t> freeDynamicSlots;
    std::vector<int32_t> freeCircleSlots;
    std::vector<int32_t> freeSegmentSlots;
    std::vector<int32_t> freeTileMapSlots;
    int32_t dynamicCapacity = 25;
    int32_t circleCapacity = 10;
    int32_t segmentCapacity = 10;
    int32_t tileMapCapacity = 10;
    CollisionGrid grid;
    EngineSettings* settings;
    int32_t candidatePairsThisFrame = 0;
    // The slots of the shapes whose tested flag may be set: a walk clears the flags of
    // every shape of the layer by clearing these, without visiting the others.
    std::vector<int32_t> testedCircles;
    std::vector<int32_t> testedSegments;
};

// Slot bounds of one layer (what the id ranges can name).
constexpr int32_t kMaxStaticCircleSlot = 2999;
constexpr int32_t kMaxStaticSegmentSlot = 2999;
constexpr int32_t kMaxTileMapSlot = 999;
constexpr int32_t kMaxDynamicSlot = 56000;

} // namespace Collision2D
