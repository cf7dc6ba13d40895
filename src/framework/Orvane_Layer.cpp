/*
 * Implements the layer's object bookkeeping, its static collision shapes and its saved form.
 * AddGameObject and RemoveGameObject only queue: the name index changes at once, while the scene
 * group and the identifier map change when UpdatePass serves the queues (additions before
 * removals) and runs OnStart or OnEnd and Cleanup. Each name keeps a list, and each object keeps a
 * record of its place in that list, so removing or renaming an object does not search. Every
 * change to the name index moves a generation counter that all layers share. Collision work
 * reaches the running game's engine through m_collisionId and is skipped when no game runs.
 * SaveToFile writes snapshot lists in a fixed order, and LoadFromFile reads the same order back,
 * checking each count and object type and marking the file failed when the data is damaged.
 */
#include "framework/Orvane_Layer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_StaticShape.h"
#include "core/Core_File.h"
#include "framework/Orvane_Circle.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_LayerCollisionFile.h"
#include "framework/Orvane_Line.h"
#include "framework/net/Orvane_OrvNet.h"
#include "math/Math_Matrix4.h"

namespace Orvane {

namespace {

// Answers null when no game runs; each caller in this file then skips its collision work.
Collision2D::CollisionEngine* CollisionEngineOfGame()
{
    Game* game = GetGame();
    return game ? game->GetCollisionEngine() : nullptr;
}

// The network layer whose session runs (the game's, in a game); null without a session.
OrvNet* NetworkOfGame()
{
    return OrvNet::GetCurrentNetwork();
}

Core::RefPtr<Engine::TransformationGroup> NewSceneGroup()
{
    return Core::RefPtr<Engine::TransformationGroup>(new ("Orvane_Layer", __LINE__) Engine::TransformationGroup());
}

// Most names, objects per list and queue entries a saved layer may claim: each entry takes
// bytes, so a claim beyond the bytes left is damage; these caps bound it further.
constexpr uint32_t kMaxSavedLayerEntries = 1u << 20;

// Example: a count of 500 with 200 bytes left fails, as does any count above 1048576. The file is
// marked failed, so the caller returns and no later read goes on.
bool ReadCount(Core::File& file, uint32_t& count)
{
    count = file.ReadUInt32();
    if (file.Failed() || count > kMaxSavedLayerEntries || count > file.GetBytesLeft()) {
        file.MarkFailed();
        return false;
    }
    return true;
}

} // namespace

// Registers a factory under the class name, so a Layer can be created from that name alone.
static Core::ClassRegistrar s_layerRegistrar("Orvane::Layer", &Core::CreateInstance<Layer>);

// The matrix is built from the default fields (z 0, rotation 0, scale 1), so the group is placed
// correctly from the start.
Layer::Layer() : m_sceneGroup(NewSceneGroup())
{
    BuildTransform();
}

Layer::Layer(float zOrder) : m_sceneGroup(NewSceneGroup()), m_zOrder(zOrder)
{
    // The engine's layer number is kept as a byte; without a game the id stays 0.
    if (Collision2D::CollisionEngine* collision = CollisionEngineOfGame())
        m_collisionId = static_cast<uint8_t>(collision->AddLayer());
    BuildTransform();
}

uint64_t Layer::s_nameIndexGeneration = 0;
int Layer::s_readingSavedGame = 0;

Layer::~Layer()
{
    // Name lists are about to disappear, so gatherers by name must see a new generation.
    // CleanupObjects comes before the maps are cleared because it walks m_objects, and its
    // m_cleaned guard stops a second cleanup.
    ++s_nameIndexGeneration;
    CleanupObjects();
    m_pendingAdditions.clear();
    m_pendingRemovals.clear();
    m_serving.clear();
    m_circleDisplays.clear();
    m_lineDisplays.clear();
    m_namePlaces.clear();
    m_byName.clear();
    m_objects.clear();
    m_sceneGroup.Release();
}

int Layer::PushToScript(lua_State* state)
{
    return Core::Base::PushUserdata(state, this, "Layer");
}

// ---------------------------------------------------------------------------------------
// Settings

void Layer::BuildTransform()
{
    // Each setter calls this after changing a field, so the group's matrix always reflects the z
    // order, rotation and scale together.
    m_sceneGroup->SetMatrix(Math::Matrix4::Translation(0.0f, 0.0f, m_zOrder) * Math::Matrix4::RotationZ(m_rotation) *
                            Math::Matrix4::Scale(m_scaleX, m_scaleY, 1.0f));
}

void Layer::SetZOrder(float z)
{
    m_zOrder = z;
    BuildTransform();
}

void Layer::SetScale(float sx, float sy)
{
    m_scaleX = sx;
    m_scaleY = sy;
    BuildTransform();
}

void Layer::SetRotation(float degrees)
{
    m_rotation = degrees;
    BuildTransform();
}

// ---------------------------------------------------------------------------------------
// Collision grid and static shapes

void Layer::SetCollisionProperties(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t cellSize)
{
    // The fields are stored even when no engine exists, so a save still records the grid.
    if (Collision2D::CollisionEngine* collision = CollisionEngineOfGame())
        collision->SetGrid(m_collisionId, origin, width, height, cellSize);
    m_gridOrigin = origin;
    m_gridWidth = width;
    m_gridHeight = height;
    m_gridCellSize = cellSize;
}

int32_t Layer::AddStaticLineSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint8_t group, int32_t userId)
{
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    if (collision == nullptr)
        return 0;
    // The engine owns the shape only when AddObject answers a nonzero id; a geometry is attached
    // before the shape is offered.
    auto* shape = new Collision2D::StaticCollisionLineSegment();
    shape->SetGeometry(new Math::LineSegment2D(a, b));
    shape->SetZCollision(group);
    shape->SetUserId(userId);
    const Collision2D::CollisionId id = collision->AddObject(shape, m_collisionId, Math::Vector2D(0.0f, 0.0f));
    // Not taken (no such layer, or its slots are full): still ours to delete.
    if (id == 0)
        delete shape;
    return id;
}

int32_t Layer::AddStaticCircle(const Math::Vector2D& centre, float radius, uint8_t group, int32_t userId)
{
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    if (collision == nullptr)
        return 0;
    auto* shape = new Collision2D::StaticCollisionCircle();
    shape->SetGeometry(new Math::Circle2D(centre, radius));
    shape->SetZCollision(group);
    shape->SetUserId(userId);
    const Collision2D::CollisionId id = collision->AddObject(shape, m_collisionId, Math::Vector2D(0.0f, 0.0f));
    if (id == 0)
        delete shape;
    return id;
}

// Every segment is added before any circle, whatever their interleaving in the file; the collision
// ids of refused shapes are dropped.
void Layer::ReadInformation_StaticCollision(const Core::String& path)
{
    std::vector<StaticSegmentRecord> segments;
    std::vector<StaticCircleRecord> circles;
    LayerCollisionFile::Read(path, segments, circles);
    for (const StaticSegmentRecord& s : segments)
        AddStaticLineSegment(s.a, s.b, s.group, s.userId);
    for (const StaticCircleRecord& c : circles)
        AddStaticCircle(c.centre, c.radius, c.group, c.userId);
}

// ---------------------------------------------------------------------------------------
// Objects

void Layer::AddToNameIndex(GameObject* object, const Core::String& name)
{
    ++s_nameIndexGeneration;
    // operator[] creates an empty list for a new name. std::list iterators stay valid across other
    // inserts and erases, so the stored place remains correct.
    NameList& list = m_byName[name];
    list.push_back(Core::RefPtr<GameObject>(object));
    m_namePlaces[object] = NamePlace {&list, std::prev(list.end())};
}

void Layer::RemoveFromNameIndex(GameObject* object)
{
    auto it = m_namePlaces.find(object);
    if (it == m_namePlaces.end())
        return;
    // An unknown object returns before this point, so it leaves the generation unchanged.
    ++s_nameIndexGeneration;
    // The list entry may hold the last reference; keep the object alive past the erase.
    Core::RefPtr<GameObject> keep(object);
    // The list and place are copied before the map entry is erased, because the erase invalidates
    // it. A list emptied here stays in m_byName as an empty entry.
    NameList* list = it->second.list;
    NameList::iterator place = it->second.place;
    m_namePlaces.erase(it);
    list->erase(place);
}

bool Layer::AddGameObject(GameObject* object, bool network, OrvPlayer* owner)
{
    if (object == nullptr || object->GetLayer() != nullptr || object->IsDestroyed() || s_readingSavedGame > 0)
        return false;
    // Two objects under one identifier would leave one of them in the scene and in the
    // engines with nobody to end it.
    const uint32_t id = object->GetID();
    // Both the live map and the pending set are checked: an object with id 7 that is queued but
    // not yet served still blocks a second id 7.
    if (m_objects.count(id) != 0 || m_pendingIds.count(id) != 0)
        return false;
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    const Collision2D::CollisionId cid = object->GetLinkedCollisionId();
    if (collision != nullptr && cid != 0) {
        collision->SetObjectPosition(cid, object->GetPosition());
        collision->SetObjectOrientation(cid, object->GetRotationAngle());
        // Placed where it starts, so its first sweep does not run from an earlier place.
        if (Collision2D::DynamicObject* proxy = object->GetDynamicObject())
            proxy->ResetOldPose();
    }
    // Network registration comes before queueing, so a refused registration leaves the object out
    // of every queue and name list.
    if (network) {
        OrvNet* net = NetworkOfGame();
        if (net == nullptr || !net->AddNetworkObject(object, m_index, owner))
            return false;
    }
    QueueGameObject(object);
    return true;
}

void Layer::RemoveGameObject(GameObject* object)
{
    if (object == nullptr || object->GetLayer() != this || object->IsDestroyed())
        return;
    // Already queued: a second removal would end and clean it up twice.
    if (m_namePlaces.count(object) == 0)
        return;
    // In a network game only the host removes a networked object, telling the clients first.
    // Outside one (never started, or ended) it leaves like any object.
    if (object->IsNetworkObject()) {
        OrvNet* net = NetworkOfGame();
        // Example: a client in a network game returns here, and so does a host whose send fails;
        // only a host whose send succeeds goes on to queue the removal.
        if (net != nullptr && net->IsNetworkGame() && (!net->IsServer() || !net->SendRemoveObject(object)))
            return;
    }
    QueueGameObjectRemoval(object);
}

GameObject* Layer::AddNetworkGameObject(const Core::String& templateName, OrvPlayer* owner)
{
    OrvNet* net = NetworkOfGame();
    if (net == nullptr || !net->IsNetworkGame() || !net->IsServer())
        return nullptr;
    GameObject* source = net->FindNetworkObjectByName(templateName);
    if (source == nullptr)
        return nullptr;
    // The clone is held by a RefPtr, so a refused addition frees it when the RefPtr goes out of
    // scope. On success the pending queue holds a reference, which keeps the returned pointer
    // valid.
    Core::RefPtr<GameObject> clone(dynamic_cast<GameObject*>(source->Clone()));
    if (!clone)
        return nullptr;
    clone->SetNetworkTemplateName(source->GetNetworkTemplateName());
    if (!AddGameObject(clone.Get(), true, owner))
        return nullptr;
    return clone.Get();
}

void Layer::QueueGameObject(GameObject* object)
{
    // Setting the layer first makes a repeated AddGameObject of the same object fail its GetLayer
    // test. Name lookups see the object at once, but FindGameObject and GetGameObjects see it only
    // after UpdatePass.
    object->SetLayer(this);
    m_pendingAdditions.push_back(Core::RefPtr<GameObject>(object));
    m_pendingIds.insert(object->GetID());
    AddToNameIndex(object, object->GetName());
}

void Layer::QueueGameObjectRemoval(GameObject* object)
{
    m_pendingRemovals.push_back(Core::RefPtr<GameObject>(object));
    // Dropping the object from the name index now is also the mark that RemoveGameObject and
    // RenameGameObject read as "already queued".
    RemoveFromNameIndex(object);
}

void Layer::RenameGameObject(GameObject* object, const Core::String& oldName, const Core::String& newName)
{
    // An object queued for removal is in no name list and stays out of them.
    if (m_namePlaces.count(object) == 0)
        return;
    Core::RefPtr<GameObject> keep(object);
    RemoveFromNameIndex(object);
    // The object moves to the end of the new name's list, behind every object already under that
    // name.
    AddToNameIndex(object, newName);
}

void Layer::GetGameObjects(std::vector<GameObject*>& objects) const
{
    // Output is in ascending identifier order, because m_objects is a std::map; queued objects are
    // absent.
    objects.clear();
    objects.reserve(m_objects.size());
    for (const auto& entry : m_objects)
        objects.push_back(entry.second.Get());
}

void Layer::GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& objects) const
{
    objects.clear();
    auto it = m_byName.find(name);
    if (it == m_byName.end())
        return;
    // Includes queued additions, because the name index is updated when an object is queued.
    for (const Core::RefPtr<GameObject>& object : it->second)
        objects.push_back(object.Get());
}

GameObject* Layer::FindGameObject(uint32_t id) const
{
    auto it = m_objects.find(id);
    return it != m_objects.end() ? it->second.Get() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Passes

template <class Pass> void Layer::ForEachObject(Pass pass)
{
    // Objects only queue changes during a pass, so the map does not change under the walk.
    for (auto& entry : m_objects)
        pass(*entry.second);
}

void Layer::UpdatePass(float dt)
{
    // Additions, in queue order. Objects queued while these start wait for the next update.
    m_serving.swap(m_pendingAdditions);
    for (Core::RefPtr<GameObject>& object : m_serving) {
        // The pending id is dropped as the object enters m_objects, so the duplicate check in
        // AddGameObject moves from one set to the other.
        m_pendingIds.erase(object->GetID());
        m_sceneGroup->AddChild(object->GetSceneNodeRef());
        m_objects[object->GetID()] = object;
        object->OnStart();
    }
    m_serving.clear();

    // Removals, in queue order.
    m_serving.swap(m_pendingRemovals);
    for (Core::RefPtr<GameObject>& object : m_serving) {
        m_sceneGroup->RemoveChild(object->GetSceneNodeRef());
        auto it = m_objects.find(object->GetID());
        // The map entry is erased only when it holds this very object, so a removal never takes
        // out another object that holds the same identifier.
        if (it != m_objects.end() && it->second == object.Get())
            m_objects.erase(it);
        object->OnEnd();
        object->Cleanup();
    }
    m_serving.clear();

    // The layer hook runs before the objects, and the objects update in ascending identifier
    // order.
    Update(dt);
    ForEachObject([dt](GameObject& object) { object.Update(dt); });
}

void Layer::PreUpdatePass(float dt)
{
    ForEachObject([dt](GameObject& object) {
        // Remote-driven objects skip PreUpdate and PrePhysicsUpdate but still receive Update and
        // UpdateTransform.
        if (!object.IsRemoteDriven())
            object.PreUpdate(dt);
    });
}

void Layer::PrePhysicsUpdatePass(float dt)
{
    ForEachObject([dt](GameObject& object) {
        if (!object.IsRemoteDriven())
            object.PrePhysicsUpdate(dt);
    });
}

void Layer::TransformPass()
{
    ForEachObject([](GameObject& object) { object.UpdateTransform(); });
}

void Layer::EndObjects()
{
    ForEachObject([](GameObject& object) { object.OnEnd(); });
}

void Layer::CleanupObjects()
{
    // m_cleaned is saved and loaded, so a layer read back after cleanup does not clean up again.
    if (m_cleaned)
        return;
    ForEachObject([](GameObject& object) { object.Cleanup(); });
    if (Collision2D::CollisionEngine* collision = CollisionEngineOfGame())
        collision->ClearStaticObjects(m_collisionId);
    m_cleaned = true;
}

// ---------------------------------------------------------------------------------------
// Display of the static shapes

void Layer::SetVisibleCollisionData(bool on)
{
    m_collisionDataVisible = on;
    if (!on) {
        for (const Core::RefPtr<Circle>& circle : m_circleDisplays)
            circle->Destroy();
        for (const Core::RefPtr<Line>& line : m_lineDisplays)
            line->Destroy();
        m_circleDisplays.clear();
        m_lineDisplays.clear();
        return;
    }
    Collision2D::CollisionEngine* collision = CollisionEngineOfGame();
    Collision2D::CollisionLayer* shapes = collision ? collision->GetLayer(m_collisionId) : nullptr;
    if (shapes == nullptr)
        return;
    // Slots are numbered from 1; displays exist for the first slots already.
    for (int32_t slot = static_cast<int32_t>(m_circleDisplays.size()) + 1; slot < shapes->GetStaticCircleCount();
         ++slot) {
        Collision2D::StaticCollisionCircle* shape = shapes->GetStaticCircle(slot);
        if (shape == nullptr || shape->GetGeometry() == nullptr)
            continue;
        auto* display = new ("Orvane_Layer", __LINE__) Circle(shape->GetGeometry()->radius);
        display->SetPosition(shape->GetGeometry()->center);
        display->SetVisible(true);
        display->SetModulationColor(m_collisionDataColour[0], m_collisionDataColour[1], m_collisionDataColour[2],
                                    m_collisionDataColour[3]);
        // The hold is taken before AddGameObject, so a refused display is freed when the hold
        // ends; only a queued display is kept.
        Core::RefPtr<Circle> hold(display);
        if (AddGameObject(display))
            m_circleDisplays.push_back(hold);
    }
    for (int32_t slot = static_cast<int32_t>(m_lineDisplays.size()) + 1; slot < shapes->GetStaticLineSegmentCount();
         ++slot) {
        Collision2D::StaticCollisionLineSegment* shape = shapes->GetStaticLineSegment(slot);
        if (shape == nullptr || shape->GetGeometry() == nullptr)
            continue;
        auto* display = new ("Orvane_Layer", __LINE__) Line(shape->GetGeometry()->pointA, shape->GetGeometry()->pointB);
        display->SetVisible(true);
        display->SetModulationColor(m_collisionDataColour[0], m_collisionDataColour[1], m_collisionDataColour[2],
                                    m_collisionDataColour[3]);
        Core::RefPtr<Line> hold(display);
        if (AddGameObject(display))
            m_lineDisplays.push_back(hold);
    }
}

void Layer::SetCollisionDataColor(const float colour[4])
{
    // The stored colour also paints displays made later by SetVisibleCollisionData.
    std::copy(colour, colour + 4, m_collisionDataColour);
    for (const Core::RefPtr<Circle>& circle : m_circleDisplays)
        circle->SetModulationColor(colour[0], colour[1], colour[2], colour[3]);
    for (const Core::RefPtr<Line>& line : m_lineDisplays)
        line->SetModulationColor(colour[0], colour[1], colour[2], colour[3]);
}

void Layer::SetLayerPartitionColor(const float colour[4])
{
    std::copy(colour, colour + 4, m_layerPartitionColour);
    for (GameObject* display : m_partitionDisplays)
        display->SetModulationColor(colour[0], colour[1], colour[2], colour[3]);
}

// ---------------------------------------------------------------------------------------
// Stream form

void Layer::TakeSaveLists()
{
    // Copied into flat lists in their order: a few allocations, not one a node.
    m_saveLists.reset(new SaveLists());
    // The copies hold a reference to each object, so objects stay alive while scripts run. Names
    // come in sorted order and identifiers in ascending order, following the std::map order.
    m_saveLists->byName.reserve(m_byName.size());
    for (const auto& entry : m_byName)
        m_saveLists->byName.emplace_back(
            entry.first, std::vector<Core::RefPtr<GameObject>>(entry.second.begin(), entry.second.end()));
    m_saveLists->objects.assign(m_objects.begin(), m_objects.end());
    m_saveLists->additions = m_pendingAdditions;
    m_saveLists->removals = m_pendingRemovals;
}

void Layer::SaveToFile(Core::File& file)
{
    // LoadFromFile reads these fields in exactly this order; a change here needs the same change
    // there.
    Core::WriteString(file, m_name);
    file.WriteFloat(m_zOrder);
    file.WriteFloat(m_scaleX);
    file.WriteFloat(m_scaleY);
    file.WriteFloat(m_rotation);
    file.WriteUInt32(m_index);
    file.WriteBool(m_cleaned);
    file.WriteByte(m_collisionId);

    // Writing an object runs its script's "Save", which may rename, destroy or copy objects
    // of this layer: the lists are walked as they were when the save began, each object
    // held meanwhile, so the walk neither reads freed entries nor grows without end.
    if (!m_saveLists)
        TakeSaveLists();
    // Moving the lists out leaves m_saveLists empty, so a later save takes fresh lists; the lists
    // are freed when this write ends.
    const std::unique_ptr<SaveLists> lists = std::move(m_saveLists);
    const auto& byName = lists->byName;
    const auto& objects = lists->objects;
    const auto& additions = lists->additions;
    const auto& removals = lists->removals;
    file.WriteUInt32(static_cast<uint32_t>(byName.size()));
    for (const auto& entry : byName) {
        Core::WriteString(file, entry.first);
        file.WriteUInt32(static_cast<uint32_t>(entry.second.size()));
        for (const Core::RefPtr<GameObject>& object : entry.second)
            file.WriteObject(object.Get());
    }
    file.WriteUInt32(static_cast<uint32_t>(objects.size()));
    for (const auto& entry : objects) {
        file.WriteUInt32(entry.first);
        file.WriteObject(entry.second.Get());
    }
    file.WriteUInt32(static_cast<uint32_t>(additions.size()));
    for (const Core::RefPtr<GameObject>& object : additions)
        file.WriteObject(object.Get());
    file.WriteUInt32(static_cast<uint32_t>(removals.size()));
    for (const Core::RefPtr<GameObject>& object : removals)
        file.WriteObject(object.Get());

    // These trailing settings are written after the queues and read back last.
    file.WriteBool(m_collisionDataVisible);
    file.WriteBool(m_layerPartitionVisible);
    for (float c : m_collisionDataColour)
        file.WriteFloat(c);
    for (float c : m_layerPartitionColour)
        file.WriteFloat(c);
    file.WriteFloat(m_gridOrigin.x);
    file.WriteFloat(m_gridOrigin.y);
    file.WriteInt32(m_gridWidth);
    file.WriteInt32(m_gridHeight);
    file.WriteInt32(m_gridCellSize);
}

void Layer::LoadFromFile(Core::File& file)
{
    Core::ReadString(file, m_name);
    m_zOrder = file.ReadFloat();
    m_scaleX = file.ReadFloat();
    m_scaleY = file.ReadFloat();
    m_rotation = file.ReadFloat();
    m_index = file.ReadUInt32();
    m_cleaned = file.ReadBool();
    m_collisionId = file.ReadByte();
    // The matrix is rebuilt from the values just read, before any count can stop the read.
    BuildTransform();

    // The read adds to the existing maps and name lists, so gatherers by name must see a new
    // generation.
    ++s_nameIndexGeneration;
    uint32_t names = 0;
    // A failed count returns at once, leaving the rest of the layer at its earlier values.
    if (!ReadCount(file, names))
        return;
    for (uint32_t n = 0; n < names && !file.Failed(); ++n) {
        Core::String name;
        Core::ReadString(file, name);
        uint32_t count = 0;
        if (!ReadCount(file, count))
            return;
        NameList& list = m_byName[name];
        for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
            // Only game objects, each in one list: another class or a repeat is damage.
            GameObject* object = dynamic_cast<GameObject*>(file.ReadObject());
            // Example: an object listed under both "a" and "b" already has a place record when it
            // is seen the second time, so the read stops there.
            if (object == nullptr || m_namePlaces.count(object) != 0) {
                file.MarkFailed();
                return;
            }
            list.push_back(Core::RefPtr<GameObject>(object));
            m_namePlaces[object] = NamePlace {&list, std::prev(list.end())};
        }
    }
    uint32_t live = 0;
    if (!ReadCount(file, live))
        return;
    for (uint32_t i = 0; i < live && !file.Failed(); ++i) {
        const uint32_t id = file.ReadUInt32();
        GameObject* object = dynamic_cast<GameObject*>(file.ReadObject());
        if (object == nullptr || m_objects.count(id) != 0) {
            file.MarkFailed();
            return;
        }
        m_objects[id] = Core::RefPtr<GameObject>(object);
        // Only live objects join the scene group here; queued additions join when UpdatePass
        // serves them.
        m_sceneGroup->AddChild(object->GetSceneNodeRef());
    }
    // Additions are read before removals, the order SaveToFile writes them.
    for (std::vector<Core::RefPtr<GameObject>>* queue : {&m_pendingAdditions, &m_pendingRemovals}) {
        uint32_t count = 0;
        if (!ReadCount(file, count))
            return;
        for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
            GameObject* object = dynamic_cast<GameObject*>(file.ReadObject());
            if (object == nullptr) {
                file.MarkFailed();
                return;
            }
            queue->push_back(Core::RefPtr<GameObject>(object));
            if (queue == &m_pendingAdditions)
                m_pendingIds.insert(object->GetID());
        }
    }
    // These trailing reads run only if every count was accepted.
    m_collisionDataVisible = file.ReadBool();
    m_layerPartitionVisible = file.ReadBool();
    for (float& c : m_collisionDataColour)
        c = file.ReadFloat();
    for (float& c : m_layerPartitionColour)
        c = file.ReadFloat();
    m_gridOrigin.x = file.ReadFloat();
    m_gridOrigin.y = file.ReadFloat();
    m_gridWidth = file.ReadInt32();
    m_gridHeight = file.ReadInt32();
    m_gridCellSize = file.ReadInt32();
}

} // namespace Orvane
