// Time of the contact tests.
//
//  * BM_Pair*: one pair test between two prepared dynamic objects (both moving, the
//    contact found), and one swept test against a static segment: microseconds per call.
//  * BM_BeeSwarmLayer: a layer with 200 moving circles (bees), 30 moving boxes of four
//    one-sided segments and 300 static segments, one full layer update per iteration.
//  * BM_BeeSwarmBox2D: the same scene, frame by frame, through Box2D 2.4's dynamic tree
//    (swept boxes moved in the tree, queried per moving object) and its time of impact
//    for every shape pair of every candidate pair. The ratio of the two is the figure
//    to compare.
//
//   build-*/bin/bench_collision_contacts
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_PairTests.h"
#include "collision2d/Collision_StaticShape.h"
#include "collision2d/Collision_StaticTests.h"

#if VELMORA_WITH_BOX2D
#include <box2d/box2d.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_time_of_impact.h>
#endif

namespace
{
    using namespace Collision2D;
    using Math::Vector2D;

    // The world spans 1024 by 768 units. Every random start point is drawn at least 60 units
    // inside each edge.
    constexpr float kWorldWidth = 1024.0f;
    constexpr float kWorldHeight = 768.0f;
    // Positions and angles are taken from frame % kPeriod, so frame 240 poses the scene exactly
    // like frame 0. Both layer and Box2D benchmarks run one full period before timing, so every
    // timed frame repeats a configuration already stepped.
    constexpr int kPeriod = 240;  // frames per orbit: the scene repeats
    // The same radius sizes the layer's bee circle and its bounding rectangle, the Box2D circle,
    // and the Box2D proxy box, so both engines test the same bees.
    constexpr float kBeeRadius = 4.0f;
    // Corners sit at ±12. The bounding rectangles use 1.5 times this, 18, because a rotated box
    // reaches 12·√2 ≈ 16.97 from its centre.
    constexpr float kBoxHalf = 12.0f;

    // An actor with one animation holding one frame. The frame pointer is kept so derived
    // constructors can add shapes to it; they run after this constructor, so the frame already
    // exists.
    struct OneFrameActor
    {
        CollisionActor actor;
        CollisionFrame* frame = nullptr;
        OneFrameActor()
        {
            auto* a = new CollisionAnimation();
            frame = new CollisionFrame();
            a->AddCollisionFrame(frame);
            actor.AddCollisionAnimation(a);
        }
        ~OneFrameActor() { actor.DeleteContents(); }
    };

    // One circle of radius 4 at the origin, with a bounding rectangle of ±4.
    struct BeeActor : OneFrameActor
    {
        BeeActor()
        {
            frame->SetBoundingRectangle(OrvRect(kBeeRadius, -kBeeRadius, kBeeRadius, -kBeeRadius), false);
            frame->AddCircle(Vector2D(0, 0), kBeeRadius, 1, false);
        }
    };

    // Four segments facing out.
    const Vector2D kBoxCorners[4] = {Vector2D(-kBoxHalf, -kBoxHalf), Vector2D(kBoxHalf, -kBoxHalf),
                                     Vector2D(kBoxHalf, kBoxHalf), Vector2D(-kBoxHalf, kBoxHalf)};

    // Four segments, each running from corner i+1 back to corner i, the reverse of the corner
    // order in kBoxCorners.
    struct BoxActor : OneFrameActor
    {
        BoxActor()
        {
            const float r = kBoxHalf * 1.5f;  // room for the rotated box
            frame->SetBoundingRectangle(OrvRect(r, -r, r, -r), false);
            for (int i = 0; i < 4; ++i)
                frame->AddLineSegment(kBoxCorners[(i + 1) % 4], kBoxCorners[i], i, false);
        }
    };

    // One circular path. Bees use spin 0 and boxes 1.5, so only boxes turn.
    struct Orbit
    {
        Vector2D centre;
        float radius;
        float phase;
        float spin;  // degrees per frame
    };

    // The angle advances 2π per kPeriod frames from the orbit's phase. For example, with phase 0
    // and frame 60, a = π/2, so the point is centre + (0, radius).
    Vector2D OrbitPosition(const Orbit& o, int frame)
    {
        const float a = o.phase + 6.2831853f * static_cast<float>(frame % kPeriod) / kPeriod;
        return Vector2D(o.centre.x + o.radius * std::cos(a), o.centre.y + o.radius * std::sin(a));
    }

    // The result is in degrees, growing by spin each frame and returning to 0 when frame reaches a
    // multiple of kPeriod. For a box, frame 239 gives 358.5.
    float OrbitAngle(const Orbit& o, int frame) { return o.spin * static_cast<float>(frame % kPeriod); }

    // The scene's layout, shared by both engines.
    struct SwarmLayout
    {
        std::vector<Orbit> bees;
        std::vector<Orbit> boxes;
        std::vector<std::pair<Vector2D, Vector2D>> walls;
        // The fixed seed makes the layout identical on every run and for both engines. The draws
        // come in a fixed order (walls, then bees, then boxes), so reordering the loops changes
        // every position.
        SwarmLayout()
        {
            std::mt19937 rng(777);
            std::uniform_real_distribution<float> x(60.0f, kWorldWidth - 60.0f), y(60.0f, kWorldHeight - 60.0f);
            std::uniform_real_distribution<float> radius(20.0f, 160.0f), angle(0.0f, 6.2831853f);
            std::uniform_real_distribution<float> length(30.0f, 100.0f);
            // A wall starts inside the margin, but its far end can lie up to 100 units away, so it
            // may reach past the world's edges.
            for (int i = 0; i < 300; ++i)
            {
                const Vector2D a(x(rng), y(rng));
                const float t = angle(rng), l = length(rng);
                walls.emplace_back(a, Vector2D(a.x + l * std::cos(t), a.y + l * std::sin(t)));
            }
            for (int i = 0; i < 200; ++i)
                bees.push_back({Vector2D(x(rng), y(rng)), radius(rng), angle(rng), 0.0f});
            for (int i = 0; i < 30; ++i)
                boxes.push_back({Vector2D(x(rng), y(rng)), radius(rng), angle(rng), 1.5f});
        }
    };

    // The function-local static is built once, on the first call. The layer scene, the Box2D scene
    // and every Step read the same orbits by index.
    const SwarmLayout& Layout()
    {
        static const SwarmLayout layout;
        return layout;
    }

    // ---- micro-benchmarks of single pair tests ------------------------------------------

    struct Prepared
    {
        DynamicObject object;
        // The actor is attached first. The old and new poses are then written directly, and
        // UpdateGeometry runs last with default-constructed EngineSettings, so it works from the
        // pose just set.
        void Pose(CollisionActor& actor, Vector2D from, Vector2D to, float fromDeg, float toDeg)
        {
            object.SetCollisionActor(&actor, 0, 0);
            object.collisionType = 1;
            object.oldPosition = from;
            object.position = to;
            object.oldOrientation = fromDeg;
            object.orientation = toDeg;
            object.UpdateGeometry(EngineSettings());
        }
    };

    // The circles have radius 4, so centres closer than 8 touch. a moves from (0,0) to (6,0) and b
    // from (14,1) to (8,1): their distance is about 14.04 at the start and about 2.24 at the end,
    // so the swept test finds a contact.
    void BM_PairCircles(benchmark::State& state)
    {
        BeeActor actor;
        Prepared a, b;
        a.Pose(actor.actor, Vector2D(0, 0), Vector2D(6, 0), 0, 0);
        b.Pose(actor.actor, Vector2D(14, 1), Vector2D(8, 1), 0, 0);
        const uint8_t layer = 0;
        for (auto _ : state)
        {
            // Both result stores are cleared each iteration so counts do not pile up. The counter
            // below then reports a single test's contacts.
            a.object.results.Reset();
            b.object.results.Reset();
            CollideWithDynamicObject(a.object, b.object, &layer);
            // Keeps the compiler from discarding the call whose result is never otherwise used.
            benchmark::DoNotOptimize(a.object.results.geometryCount);
        }
        state.counters["contacts"] = static_cast<double>(a.object.results.geometryCount);
    }
    BENCHMARK(BM_PairCircles)->Unit(benchmark::kMicrosecond);

    // The facing edges start 8 apart (a's right edge at 12, b's left at 20). After the move, the
    // centres are 20 apart, so the edges overlap by about 4 while the boxes turn by ±4 degrees.
    void BM_PairSegments(benchmark::State& state)
    {
        BoxActor actor;
        Prepared a, b;
        a.Pose(actor.actor, Vector2D(0, 0), Vector2D(6, 0), 0, 4);
        b.Pose(actor.actor, Vector2D(32, 2), Vector2D(26, 2), 0, -4);
        const uint8_t layer = 0;
        for (auto _ : state)
        {
            a.object.results.Reset();
            b.object.results.Reset();
            CollideWithDynamicObject(a.object, b.object, &layer);
            benchmark::DoNotOptimize(a.object.results.geometryCount);
        }
        state.counters["contacts"] = static_cast<double>(a.object.results.geometryCount);
    }
    BENCHMARK(BM_PairSegments)->Unit(benchmark::kMicrosecond);

    // The box's bottom edge starts at y = -12, 3 units above the wall at y = -15. It ends at -18,
    // so the sweep crosses the wall while the box turns 3 degrees.
    void BM_StaticSegment(benchmark::State& state)
    {
        BoxActor actor;
        Prepared a;
        a.Pose(actor.actor, Vector2D(0, 0), Vector2D(0, -6), 0, 3);
        StaticCollisionLineSegment wall;
        wall.SetGeometry(new Math::LineSegment2D(Vector2D(-40, -15), Vector2D(40, -15)));
        const uint8_t layer = 0;
        for (auto _ : state)
        {
            a.object.results.Reset();
            SweepAgainstStaticLineSegment(a.object, wall, &layer);
            // Contacts with static segments are counted in lineSegmentCount, not geometryCount.
            benchmark::DoNotOptimize(a.object.results.lineSegmentCount);
        }
        state.counters["contacts"] = static_cast<double>(a.object.results.lineSegmentCount);
    }
    BENCHMARK(BM_StaticSegment)->Unit(benchmark::kMicrosecond);

    // ---- the bee swarm through a collision layer -----------------------------------

    struct LayerScene
    {
        BeeActor bee;
        BoxActor box;
        EngineSettings settings;
        // settings is declared before layer, so it is constructed first and the layer receives a
        // fully built object. Swapping the two declarations would hand the layer an unconstructed
        // settings.
        CollisionLayer layer{settings};
        std::vector<DynamicObject*> bees, boxes;
        int frame = 0;

        LayerScene()
        {
            const SwarmLayout& l = Layout();
            // The grid covers the whole 1024 by 768 world from the origin.
            layer.SetGrid(Vector2D(0, 0), static_cast<int32_t>(kWorldWidth), static_cast<int32_t>(kWorldHeight), 12,
                          16, 64);
            for (const auto& w : l.walls)
            {
                auto* s = new StaticCollisionLineSegment();
                s->SetGeometry(new Math::LineSegment2D(w.first, w.second));
                // Wall endpoints are already world coordinates, so each wall is added at a zero
                // offset.
                layer.AddObject(s, Vector2D(0, 0));
            }
            // Each mover is placed at its frame-0 orbit position. The orientation is set before
            // ResetOldPose, so both position and orientation are in place when it runs.
            auto add = [&](CollisionActor& actor, const Orbit& o, std::vector<DynamicObject*>& into) {
                auto* d = new DynamicObject();
                d->SetCollisionActor(&actor, 0, 0);
                d->SetCollisionType(1);
                d->SetCanCollid(0, true);
                layer.AddObject(d, OrbitPosition(o, 0));
                d->orientation = OrbitAngle(o, 0);
                d->ResetOldPose();
                // The index in bees or boxes equals the orbit's index in Layout(), which Step
                // relies on to find each object's path.
                into.push_back(d);
            };
            for (const Orbit& o : l.bees)
                add(bee.actor, o, bees);
            for (const Orbit& o : l.boxes)
                add(box.actor, o, boxes);
        }

        // The frame counter is incremented before poses are set, so the first call poses frame 1.
        // Bees get only a position; boxes also get an orientation. Then one layer update runs at
        // 1/60 s.
        void Step()
        {
            ++frame;
            const SwarmLayout& l = Layout();
            for (size_t i = 0; i < bees.size(); ++i)
                bees[i]->SetPosition(OrbitPosition(l.bees[i], frame));
            for (size_t i = 0; i < boxes.size(); ++i)
            {
                boxes[i]->SetPosition(OrbitPosition(l.boxes[i], frame));
                boxes[i]->orientation = OrbitAngle(l.boxes[i], frame);
            }
            layer.Update(1.0f / 60.0f);
        }
    };

    void BM_BeeSwarmLayer(benchmark::State& state)
    {
        LayerScene scene;
        for (int i = 0; i < kPeriod; ++i)
            scene.Step();
        long long pairs = 0, frames = 0, contacts = 0;
        for (auto _ : state)
        {
            scene.Step();
            pairs += scene.layer.PairCandidatesThisFrame();
            // Contact records are summed over every mover after each update, covering both dynamic
            // pairs and static segments.
            for (DynamicObject* d : scene.bees)
                contacts += d->results.geometryCount + d->results.lineSegmentCount;
            for (DynamicObject* d : scene.boxes)
                contacts += d->results.geometryCount + d->results.lineSegmentCount;
            ++frames;
        }
        state.counters["pairs/frame"] = static_cast<double>(pairs) / static_cast<double>(frames);
        state.counters["records/frame"] = static_cast<double>(contacts) / static_cast<double>(frames);
    }
    BENCHMARK(BM_BeeSwarmLayer)->Unit(benchmark::kMicrosecond);

#if VELMORA_WITH_BOX2D
    // ---- the same scene through Box2D's broad phase tree and time of impact ---------------

    struct Box2DScene
    {
        // isBee selects the shape set, orbit indexes bees or boxes in Layout(), proxy is the tree
        // id, and swept is the box covering old and new positions.
        struct Mover
        {
            bool isBee;
            int orbit;
            int proxy;
            b2Vec2 oldPos, pos;
            float oldAngle, angle;
            b2AABB swept;
        };
        b2DynamicTree tree;
        b2CircleShape beeShape;
        b2EdgeShape boxEdges[4];
        std::vector<b2EdgeShape> walls;
        std::vector<Mover> movers;
        int frame = 0;
        // These counters accumulate across Step calls; the benchmark zeroes them after the
        // warm-up.
        long long candidates = 0;
        long long toiCalls = 0;
        long long hits = 0;

        // The box is a square of half-size r around p (4 for a bee, 18 for a box) and ignores the
        // angle, since 18 covers any rotation of the box.
        static b2AABB BoxOf(const Mover& m, const b2Vec2& p)
        {
            const float r = m.isBee ? kBeeRadius : kBoxHalf * 1.5f;
            b2AABB box;
            box.lowerBound.Set(p.x - r, p.y - r);
            box.upperBound.Set(p.x + r, p.y + r);
            return box;
        }

        Box2DScene()
        {
            const SwarmLayout& l = Layout();
            beeShape.m_radius = kBeeRadius;
            beeShape.m_p.SetZero();
            for (int i = 0; i < 4; ++i)
            {
                const Vector2D a = kBoxCorners[(i + 1) % 4], b = kBoxCorners[i];
                // The corner order matches BoxActor, but Box2D edges are two-sided, so direction
                // does not change the tests.
                boxEdges[i].SetTwoSided(b2Vec2(a.x, a.y), b2Vec2(b.x, b.y));
            }
            walls.resize(l.walls.size());
            for (size_t i = 0; i < l.walls.size(); ++i)
            {
                const auto& w = l.walls[i];
                walls[i].SetTwoSided(b2Vec2(w.first.x, w.first.y), b2Vec2(w.second.x, w.second.y));
                b2AABB box;
                walls[i].ComputeAABB(&box, b2Transform(b2Vec2_zero, b2Rot(0.0f)), 0);
                // A wall's user data is -1 - i: wall 0 becomes -1 and wall 299 becomes -300.
                // Negative tags keep walls apart from movers' indices, which are 0 or more.
                // QueryCallback recovers i as -1 - tag.
                tree.CreateProxy(box, reinterpret_cast<void*>(static_cast<intptr_t>(-1 - static_cast<int>(i))));
            }
            auto add = [&](bool isBee, int orbit, const Orbit& o) {
                Mover m;
                m.isBee = isBee;
                m.orbit = orbit;
                const Vector2D p = OrbitPosition(o, 0);
                m.oldPos = m.pos = b2Vec2(p.x, p.y);
                // 0.017453292 ≈ π/180, which converts the orbit's degrees to Box2D's radians.
                m.oldAngle = m.angle = OrbitAngle(o, 0) * 0.017453292f;
                m.swept = BoxOf(m, m.pos);
                // The tag is read before push_back, so it equals the new mover's index.
                m.proxy = tree.CreateProxy(m.swept, reinterpret_cast<void*>(static_cast<intptr_t>(movers.size())));
                movers.push_back(m);
            };
            // Bees are added first, so movers 0 to 199 are bees and 200 to 229 are boxes.
            for (size_t i = 0; i < l.bees.size(); ++i)
                add(true, static_cast<int>(i), l.bees[i]);
            for (size_t i = 0; i < l.boxes.size(); ++i)
                add(false, static_cast<int>(i), l.boxes[i]);
        }

        void Toi(const b2Shape& a, int ia, const b2Sweep& sa, const b2Shape& b, int ib, const b2Sweep& sb)
        {
            b2TOIInput in;
            in.proxyA.Set(&a, ia);
            in.proxyB.Set(&b, ib);
            in.sweepA = sa;
            in.sweepB = sb;
            // tMax 1 covers the whole sweep from the previous frame's pose to the current one.
            in.tMax = 1.0f;
            b2TOIOutput out;
            b2TimeOfImpact(&out, &in);
            ++toiCalls;
            if (out.state == b2TOIOutput::e_touching)
                ++hits;
        }

        static b2Sweep SweepOf(const Mover& m)
        {
            b2Sweep s;
            s.localCenter.SetZero();
            s.c0 = m.oldPos;
            s.c = m.pos;
            s.a0 = m.oldAngle;
            s.a = m.angle;
            // alpha0 0 means each sweep starts at the beginning of the frame.
            s.alpha0 = 0.0f;
            return s;
        }

        void TestPair(const Mover& m, const Mover& o)
        {
            const b2Sweep sm = SweepOf(m), so = SweepOf(o);
            // This gives 1 time-of-impact call for bee against bee, 4 for bee against box, and 16
            // for box against box.
            const int nm = m.isBee ? 1 : 4, no = o.isBee ? 1 : 4;
            for (int i = 0; i < nm; ++i)
                for (int j = 0; j < no; ++j)
                    Toi(m.isBee ? static_cast<const b2Shape&>(beeShape) : boxEdges[i], 0, sm,
                        o.isBee ? static_cast<const b2Shape&>(beeShape) : boxEdges[j], 0, so);
        }

        void TestWall(const Mover& m, const b2EdgeShape& wall)
        {
            b2Sweep still;
            still.localCenter.SetZero();
            // The wall's vertices are world coordinates, so its sweep stays at the identity
            // transform.
            still.c0 = still.c = b2Vec2_zero;
            still.a0 = still.a = 0.0f;
            still.alpha0 = 0.0f;
            const b2Sweep sm = SweepOf(m);
            const int nm = m.isBee ? 1 : 4;
            for (int i = 0; i < nm; ++i)
                Toi(m.isBee ? static_cast<const b2Shape&>(beeShape) : boxEdges[i], 0, sm, wall, 0, still);
        }

        // Query state.
        int current = 0;
        // tree.Query calls this for each proxy whose stored box overlaps the current mover's swept
        // box; returning true continues the query. Each wall hit is counted and tested. A mover
        // pair is tested only from its lower index (tag > current), so each pair runs once and the
        // mover's own proxy is skipped. b2TestOverlap rechecks the tight swept boxes, because the
        // tree stores enlarged boxes.
        bool QueryCallback(int32 proxyId)
        {
            const intptr_t tag = reinterpret_cast<intptr_t>(tree.GetUserData(proxyId));
            if (tag < 0)
            {
                ++candidates;
                TestWall(movers[static_cast<size_t>(current)], walls[static_cast<size_t>(-1 - tag)]);
            }
            else if (tag > current)
            {
                const Mover& o = movers[static_cast<size_t>(tag)];
                const b2AABB& a = movers[static_cast<size_t>(current)].swept;
                if (b2TestOverlap(a, o.swept))
                {
                    ++candidates;
                    TestPair(movers[static_cast<size_t>(current)], o);
                }
            }
            return true;
        }

        // All movers are moved before any query, so every swept box is current when pairs are
        // tested. The loop sets current, which QueryCallback reads.
        void Step()
        {
            ++frame;
            const SwarmLayout& l = Layout();
            for (Mover& m : movers)
            {
                const Orbit& o = m.isBee ? l.bees[static_cast<size_t>(m.orbit)] : l.boxes[static_cast<size_t>(m.orbit)];
                m.oldPos = m.pos;
                m.oldAngle = m.angle;
                const Vector2D p = OrbitPosition(o, frame);
                m.pos = b2Vec2(p.x, p.y);
                m.angle = OrbitAngle(o, frame) * 0.017453292f;
                b2AABB swept;
                swept.Combine(BoxOf(m, m.oldPos), BoxOf(m, m.pos));
                m.swept = swept;
                // The displacement passed to MoveProxy lets the tree extend the stored box in the
                // direction of motion.
                tree.MoveProxy(m.proxy, swept, m.pos - m.oldPos);
            }
            for (current = 0; current < static_cast<int>(movers.size()); ++current)
                tree.Query(this, movers[static_cast<size_t>(current)].swept);
        }
    };

    void BM_BeeSwarmBox2D(benchmark::State& state)
    {
        Box2DScene scene;
        for (int i = 0; i < kPeriod; ++i)
            scene.Step();
        // The warm-up's counts are discarded, so the reported rates cover only timed frames.
        scene.candidates = scene.toiCalls = scene.hits = 0;
        long long frames = 0;
        for (auto _ : state)
        {
            scene.Step();
            ++frames;
        }
        state.counters["pairs/frame"] = static_cast<double>(scene.candidates) / static_cast<double>(frames);
        state.counters["toi/frame"] = static_cast<double>(scene.toiCalls) / static_cast<double>(frames);
        state.counters["hits/frame"] = static_cast<double>(scene.hits) / static_cast<double>(frames);
    }
    BENCHMARK(BM_BeeSwarmBox2D)->Unit(benchmark::kMicrosecond);
#endif
}

BENCHMARK_MAIN();
