/*
 * Builds a pile of equal circular bodies in a walled box, steps it, and feeds the engine its
 * contacts itself rather than through collision detection. The constructor registers FindContacts
 * with the scene as user data, so whenever the engine refreshes its contact list it calls back
 * into AddContacts. AddContacts rebuilds a uniform grid from the current positions and emits
 * floor, wall and body-pair contacts. StateHash folds every body's state into one FNV-1a value, so
 * two runs can be compared bit for bit.
 */
#include "PileScene.h"

#include <cmath>
#include <cstring>

#include "physics2d/Physics_GravityForce.h"

namespace PhysicsTest {

namespace {
const float kRestitution = 0.3f;   // the game's contact coefficients
const float kFriction = 0.5f;

// One FNV-1a step per byte of the float's bit pattern, low byte first: XOR the byte in, then
// multiply by the 64-bit FNV prime. Equal-looking values with different bits, such as 0.0 and
// -0.0, hash differently.
uint64_t Mix(uint64_t hash, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        hash ^= (bits >> (8 * i)) & 0xffu;
        hash *= 1099511628211ull;
    }
    return hash;
}
} // namespace

PileScene::PileScene(const PileSettings& settings)
    : m_settings(settings), m_engine(new Physics2D::PhysicsEngine()), m_newContacts(0)
{
    m_engine->SetScale(settings.scale);
    // Not taken from PileSettings, so every pile shares this maximum step.
    m_engine->SetMaximumSimulationStep(0.02f);
    m_engine->SetAccuracy(settings.accuracy);
    // The engine hands this pointer back to the static FindContacts, which is how the callback
    // reaches this scene's bodies and grid.
    m_engine->SetContactListUpdate(&PileScene::FindContacts);
    m_engine->SetContactListUpdateData(this);

    const float r = settings.radius;
    const float mass = 1.0f;
    // Moment of inertia of a solid disc, one half m r squared.
    const float inertia = 0.5f * mass * r * r;
    // Bodies per row at a spacing of 2.2 r, truncated: with the defaults 240 / 17.6 = 13.6 gives
    // 13.
    const int perRow = static_cast<int>((2.0f * settings.boxHalfWidth) / (2.2f * r));
    for (int i = 0; i < settings.bodyCount; ++i) {
        Physics2D::RigidBody* body = new Physics2D::RigidBody(
            Physics2D::MassProperties(mass, inertia, Math::Vector2D(0.0f, 0.0f)), settings.integratorKind, nullptr,
            nullptr, nullptr);
        const int row = i / perRow;
        const int column = i % perRow;
        // Odd rows shifted by a fraction of a radius so the pile does not stack in columns.
        const float x = -settings.boxHalfWidth + r * 1.1f + column * 2.2f * r + (row % 2) * 0.37f * r;
        const float y = r * 1.05f + row * 2.1f * r;
        body->SetPosition(Math::Vector2D(x, y));
        body->AddForce(new Physics2D::GravityForce(Math::Vector2D(0.0f, -1.0f), settings.gravity));
        // Identifiers are kept in creation order; AddContacts indexes bodies by position in this
        // list, and StateHash hashes them in this order.
        m_ids.push_back(m_engine->AddRigidBody(body));
    }
}

PileScene::~PileScene()
{
    m_engine->Reset();
}

void PileScene::Frame(float dt)
{
    // Both passes get the same dt, velocity pass first.
    m_engine->Update(dt);
    m_engine->PostCollisionUpdate(dt);
}

void PileScene::FindContacts(Physics2D::PhysicsEngine*, void* self)
{
    static_cast<PileScene*>(self)->AddContacts();
}

void PileScene::AddContacts()
{
    Physics2D::PhysicsEngine& engine = *m_engine;
    const float r = m_settings.radius;
    const float w = m_settings.boxHalfWidth;
    // Cells are one diameter wide, so any overlapping pair, whose centres are less than 2 r apart,
    // lies in the same or an adjacent cell.
    const float cellSize = 2.0f * r;
    // Two spare columns: with the defaults ceil(240 / 16) + 2 = 17.
    const int columns = static_cast<int>(std::ceil(2.0f * w / cellSize)) + 2;
    const int rows = 64;
    m_cells.assign(static_cast<size_t>(columns * rows), std::vector<int>());
    std::vector<int> cellOf(m_ids.size(), -1);
    // Reset on each call, so NewContactsLastFrame counts only the latest pass.
    m_newContacts = 0;

    for (size_t i = 0; i < m_ids.size(); ++i) {
        const Math::Vector2D p = engine.GetRigidBody(m_ids[i])->GetPosition();
        // The +1 puts x = -w at the start of column 1, leaving column 0 for bodies past the left
        // wall. For x = -108.24: floor(11.76 / 16) + 1 = 1.
        int cx = static_cast<int>(std::floor((p.x + w) / cellSize)) + 1;
        int cy = static_cast<int>(std::floor(p.y / cellSize));
        // Bodies outside the grid, including any above row 63, are clamped into edge cells so they
        // are still searched.
        cx = cx < 0 ? 0 : (cx >= columns ? columns - 1 : cx);
        cy = cy < 0 ? 0 : (cy >= rows ? rows - 1 : cy);
        cellOf[i] = cy * columns + cx;
        m_cells[static_cast<size_t>(cellOf[i])].push_back(static_cast<int>(i));
    }

    for (size_t i = 0; i < m_ids.size(); ++i) {
        const int id = m_ids[i];
        const Math::Vector2D p = engine.GetRigidBody(id)->GetPosition();
        // Floor and walls: contacts against the static body.
        struct Plane { Math::Vector2D normal; float depth; } planes[3] = {
            {Math::Vector2D(0.0f, 1.0f), r - p.y},
            {Math::Vector2D(1.0f, 0.0f), r - (p.x + w)},
            {Math::Vector2D(-1.0f, 0.0f), r - (w - p.x)},
        };
        for (const Plane& plane : planes) {
            // Depth is how far the circle crosses the plane; exactly touching, at depth 0, makes
            // no contact.
            if (plane.depth <= 0.0f)
                continue;
            // The contact point is the body's deepest point, one radius against the plane normal.
            const Math::Vector2D point = p - plane.normal * r;
            engine.AddContact(id, 0, new Physics2D::Contact(point, plane.normal, p, Math::Vector2D(0.0f, 0.0f),
                                                            plane.depth, kRestitution, kFriction, 0));
            ++m_newContacts;
        }
        // Other bodies: each pair once, from the lower index, searched in the 3 x 3 cells around.
        const int cell = cellOf[i];
        const int cx = cell % columns, cy = cell / columns;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = cx + dx, ny = cy + dy;
                if (nx < 0 || nx >= columns || ny < 0 || ny >= rows)
                    continue;
                for (int j : m_cells[static_cast<size_t>(ny * columns + nx)]) {
                    // Only partners with a higher index, so each pair is added once and no body
                    // meets itself.
                    if (j <= static_cast<int>(i))
                        continue;
                    const Math::Vector2D q = engine.GetRigidBody(m_ids[static_cast<size_t>(j)])->GetPosition();
                    const Math::Vector2D between = p - q;
                    const float distance = between.Length();
                    const float depth = 2.0f * r - distance;
                    // Coincident centres are skipped, which also keeps the division on the next
                    // line away from zero.
                    if (depth <= 0.0f || distance <= 0.0f)
                        continue;
                    const Math::Vector2D normal = between / distance;   // from the other body to this one
                    // The point lies on the other body's surface, facing this one. For p = (0,
                    // 15), q = (0, 0) and r = 8: distance 15, depth 1, normal (0, 1), point (0,
                    // 8).
                    const Math::Vector2D point = q + normal * r;
                    engine.AddContact(id, m_ids[static_cast<size_t>(j)],
                                      new Physics2D::Contact(point, normal, p, q, depth, kRestitution, kFriction, 1));
                    ++m_newContacts;
                }
            }
        }
    }
}

uint64_t PileScene::StateHash() const
{
    uint64_t hash = 14695981039346656037ull;
    for (int id : m_ids) {
        const Physics2D::RigidBody* body = m_engine->GetRigidBody(id);
        hash = Mix(hash, body->GetPosition().x);
        hash = Mix(hash, body->GetPosition().y);
        hash = Mix(hash, body->GetOrientationRadians());
        hash = Mix(hash, body->GetVelocity().x);
        hash = Mix(hash, body->GetVelocity().y);
        hash = Mix(hash, body->GetAngularVelocityRadians());
    }
    return hash;
}

} // namespace PhysicsTest
