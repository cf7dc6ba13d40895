#pragma once
// A pile of circular bodies dropped into a box, with its own contact finder standing in
// for the collision engine: the physics tests, the step benchmark and the repeatability
// command all run this one scene.
#include <cstdint>
#include <vector>

#include "physics2d/Physics_PhysicsEngine.h"

namespace PhysicsTest {

struct PileSettings {
    int bodyCount = 200;
    float radius = 8.0f;
    float boxHalfWidth = 120.0f;   // walls at -w and +w, the floor at y = 0
    float gravity = 9.8f;
    float scale = 15.0f;           // the game's settings
    unsigned accuracy = 150;
    int integratorKind = 0;
};

class PileScene {
public:
    explicit PileScene(const PileSettings& settings);
    ~PileScene();

    // One game frame: velocity pass, then the post-collision pass that asks for contacts.
    void Frame(float dt);
    // FNV-1a over the bit patterns of every body's position, orientation, velocity and
    // angular velocity, in identifier order.
    uint64_t StateHash() const;
    int ContactCount() const { return static_cast<int>(m_engine->GetContacts().size()); }
    int NewContactsLastFrame() const { return m_newContacts; }
    Physics2D::PhysicsEngine& Engine() { return *m_engine; }
    const std::vector<int>& BodyIds() const { return m_ids; }

private:
    static void FindContacts(Physics2D::PhysicsEngine* engine, void* self);
    void AddContacts();

    PileSettings m_settings;
    Core::RefPtr<Physics2D::PhysicsEngine> m_engine;
    std::vector<int> m_ids;
    int m_newContacts;
    // Uniform grid of body indices for the pair search, rebuilt every frame.
    std::vector<std::vector<int>> m_cells;
};

} // namespace PhysicsTest
