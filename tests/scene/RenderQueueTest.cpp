// Routing of render items into the queue's lists, the depth order of the blended list,
// overlay items kept only on the last viewport, background quads and GUI objects.
#include "SceneTestSupport.h"

#include "engine/scene/Engine_RenderQueue.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "renderer/Renderer_BuiltInEffects.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Engine;

namespace {

// Opaque, Blended and Overlay are in the same order as the `counts` array in the routing test,
// which indexes it with `int(expected)`; Dropped names no list and means the item must land
// nowhere.
enum class List { Opaque, Blended, Overlay, Dropped };

// One routing row; each flag is copied onto the RenderItem field of the same meaning, `primitive`
// becomes `primitiveKind`, and `lastViewport` picks viewport index 1 of two.
struct RouteCase {
    const char* what;
    bool defaultQuad, overlay, ownBlend, withMesh, transparentSubset, blendedEffect;
    int32_t primitive;
    bool lastViewport;
    List expected;
};

// Test names show the case, not the bytes of the record.
void PrintTo(const RouteCase& c, std::ostream* out)
{
    *out << c.what;
}


// The rows pin these rules: overlay items reach the overlay list only on the last viewport and are
// dropped elsewhere; a mesh goes to the blended list when its subset is transparent or its effect
// is blended; an own-blend mesh with an opaque subset stays opaque; a meshless item without a
// default quad is kept only for the points and lines rows.
const RouteCase kRoutes[] = {
    // what                                   quad   ovl    own    mesh   transp blendFx prim last   list
    {"default quad",                          true,  false, false, false, false, false,  4,   true,  List::Blended},
    {"default quad overlay, last viewport",   true,  true,  false, false, false, false,  4,   true,  List::Overlay},
    {"default quad overlay, other viewport",  true,  true,  false, false, false, false,  4,   false, List::Dropped},
    {"overlay mesh, last viewport",           false, true,  false, true,  false, false,  4,   true,  List::Overlay},
    {"overlay mesh, other viewport",          false, true,  false, true,  false, false,  4,   false, List::Dropped},
    {"overlay lines, last viewport",          false, true,  false, false, false, false,  1,   true,  List::Overlay},
    {"mesh, opaque subset, opaque effect",    false, false, false, true,  false, false,  4,   true,  List::Opaque},
    {"mesh, opaque subset, blended effect",   false, false, false, true,  false, true,   4,   true,  List::Blended},
    {"mesh, transparent subset",              false, false, false, true,  true,  false,  4,   true,  List::Blended},
    {"own-blend mesh, opaque subset",         false, false, true,  true,  false, false,  4,   true,  List::Opaque},
    {"no mesh, lines",                        false, false, false, false, false, false,  1,   true,  List::Blended},
    {"no mesh, points",                       false, false, false, false, false, false,  0,   true,  List::Blended},
    {"no mesh, triangles",                    false, false, false, false, false, false,  4,   true,  List::Dropped},
    {"no mesh, line strip",                   false, false, false, false, false, false,  2,   true,  List::Dropped},
};

class RenderQueueRouting : public testing::TestWithParam<RouteCase> {};

TEST_P(RenderQueueRouting, ItemLandsInItsList)
{
    const RouteCase& c = GetParam();
    // A fresh root per case makes its own queue current, so the queue fetched below starts empty
    // and only this case's item is counted.
    SceneGraph scene(nullptr);
    scene.viewportCount = 2;
    // With two viewports, index 1 is the last one, which is what decides whether overlay items are
    // kept.
    scene.currentViewportIndex = c.lastViewport ? 1 : 0;
    RenderQueue& queue = *RenderQueue::GetInstance();

    RenderItem item;
    item.defaultQuad = c.defaultQuad;
    item.overlay = c.overlay;
    item.ownBlend = c.ownBlend;
    item.primitiveKind = c.primitive;
    // Every row gets the same effect kind; only its blended flag varies, so `blendedEffect` alone
    // separates the two opaque-subset mesh rows.
    item.effect = Renderer::CreateTextEffect();
    item.effect->SetBlended(c.blendedEffect);
    if (c.withMesh) {
        item.mesh = new Mesh();
        item.mesh->AddSubset(Mesh::Subset{0, 5, -1, c.transparentSubset});
        item.meshSubset = 0;
    }
    queue.AddItem(item);

    // Indexed by List, so `counts[int(c.expected)]` reads the expected list's size.
    const size_t counts[3] = {queue.GetOpaqueItems().size(), queue.GetBlendedItems().size(),
                              queue.GetOverlayItems().size()};
    const size_t total = counts[0] + counts[1] + counts[2];
    if (c.expected == List::Dropped) {
        EXPECT_EQ(0u, total) << c.what;
        return;
    }
    // Exactly one list may hold the item, so a single AddItem never files it twice.
    ASSERT_EQ(1u, total) << c.what;
    EXPECT_EQ(1u, counts[int(c.expected)]) << c.what;
    const std::vector<RenderItem>& list = c.expected == List::Opaque    ? queue.GetOpaqueItems()
                                          : c.expected == List::Blended ? queue.GetBlendedItems()
                                                                        : queue.GetOverlayItems();
    // The queue replaces a default-quad item's effect and mesh with its own quad effect and unit
    // quad, whatever the item carried.
    if (c.defaultQuad) {
        EXPECT_EQ(queue.GetQuadEffect().Get(), list[0].effect.Get()) << c.what;
        EXPECT_EQ(queue.GetUnitQuad().Get(), list[0].mesh.Get()) << c.what;
    }
    // An own-blend item has its effect swapped for the queue's particle effect.
    if (c.ownBlend) {
        EXPECT_EQ(static_cast<Renderer::Effect*>(queue.GetParticleEffect().Get()), list[0].effect.Get()) << c.what;
    }
}

// Runs the fixture once per kRoutes row, and PrintTo names each run after its `what` text.
INSTANTIATE_TEST_SUITE_P(Table, RenderQueueRouting, testing::ValuesIn(kRoutes));

// Constructing a root makes both it and its queue current, and a nested root takes over from the
// outer one.
TEST(RenderQueue, ConstructedRootMakesItsQueueCurrent)
{
    SceneGraph first(nullptr);
    EXPECT_EQ(&first.GetRenderQueue(), RenderQueue::GetInstance());
    EXPECT_EQ(&first, SceneGraph::GetCurrent());
    {
        SceneGraph second(nullptr);
        EXPECT_EQ(&second.GetRenderQueue(), RenderQueue::GetInstance());
        EXPECT_EQ(&second, SceneGraph::GetCurrent());
    }
    // A destroyed root leaves no dangling current queue or scene behind.
    EXPECT_EQ(nullptr, RenderQueue::GetInstance());
    // `first` is still alive here, yet both lookups are null: destroying `second` clears the
    // current pointers rather than handing them back to `first`.
    EXPECT_EQ(nullptr, SceneGraph::GetCurrent());
}

// Six vertices form two triangles of a side-1 square centred on the origin. Vertex 3 repeats
// vertex 2 and vertex 5 repeats vertex 0, and texture coordinates run from 0 to 1 across the
// square.
TEST(RenderQueue, UnitQuadIsACentredSquareOfTwoTriangles)
{
    SceneGraph scene(nullptr);
    const Mesh& quad = *scene.GetRenderQueue().GetUnitQuad();
    ASSERT_EQ(1u, quad.GetSubsetCount());
    EXPECT_EQ(0, quad.GetSubset(0).firstIndex);
    EXPECT_EQ(5, quad.GetSubset(0).lastIndex);
    const float expected[6][4] = {{-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 1},
                                  {0.5f, 0.5f, 1, 1},   {-0.5f, 0.5f, 0, 1}, {-0.5f, -0.5f, 0, 0}};
    ASSERT_EQ(6u, quad.GetPositions().size());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(expected[i][0], quad.GetPositions()[i].x) << i;
        EXPECT_EQ(expected[i][1], quad.GetPositions()[i].y) << i;
        EXPECT_EQ(expected[i][2], quad.GetTexCoords()[i].u) << i;
        EXPECT_EQ(expected[i][3], quad.GetTexCoords()[i].v) << i;
    }
}

// Submits one blended entry at this world matrix: a default-quad item, or a quad record made
// from `matrices` (which must outlive the queue's use of it).
void SubmitBlended(RenderQueue& queue, bool asQuad, const Math::Matrix4& world, QuadMatrices& matrices)
{
    // The quad path stores the matrix in the caller's `matrices`, which the record keeps pointing
    // to (`entry.quad->matrices`), so it must live as long as the queue uses the entry.
    if (asQuad) {
        matrices.world = world;
        QuadRecord quad;
        RenderQueue::PlaceQuad(matrices, quad);
        queue.AddQuad(quad, false);
        return;
    }
    RenderItem item;
    item.defaultQuad = true;
    item.worldMatrix = world;
    queue.AddItem(item);
}

// An entry carries either a quad record or an item; a non-null `quad` marks the quad kind.
float DepthOf(const RenderQueue::Entry& entry)
{
    return entry.quad ? entry.quad->depthKey : entry.item->depthKey;
}

const Math::Matrix4& WorldOf(const RenderQueue::Entry& entry)
{
    return entry.quad ? entry.quad->matrices->world : entry.item->worldMatrix;
}

// Odd positions are submitted as quads and even ones as items, giving 3 items and 2 quads. The
// depth key equals the z translation, unaffected by the x/y scale, and farthest first means the
// most negative z leads.
TEST(RenderQueue, BlendedItemsAndQuadsSortFarthestFirst)
{
    SceneGraph scene(nullptr);
    RenderQueue& queue = scene.GetRenderQueue();
    const float depths[] = {-5.0f, 3.0f, -20.0f, 0.0f, 7.5f};
    QuadMatrices matrices[5];
    for (size_t i = 0; i < 5; ++i)
        SubmitBlended(queue, i % 2 == 1, Math::Matrix4::Translation(1, 2, depths[i]) * Math::Matrix4::Scale(4, 4, 1),
                      matrices[i]);
    EXPECT_EQ(3u, queue.GetBlendedItems().size());
    EXPECT_EQ(2u, queue.GetBlendedQuads().size());
    // After sorting, GetBlendedEntries yields both kinds interleaved in one depth order.
    queue.SortBlendedByDepth();
    const std::vector<RenderQueue::Entry> blended = queue.GetBlendedEntries();
    ASSERT_EQ(5u, blended.size());
    const float sorted[] = {-20.0f, -5.0f, 0.0f, 3.0f, 7.5f};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(sorted[i], DepthOf(blended[i])) << i;
}

// Frames of depths through one queue, items and quads taking turns: the order a sort found
// is tried again on the next frame, and must give way whenever it is not the stable order of
// the new depths (equal depths in the order they were submitted, whichever their kind).
TEST(RenderQueue, DepthOrderOfEachFrameIsItsOwnStableOrder)
{
    SceneGraph scene(nullptr);
    RenderQueue& queue = scene.GetRenderQueue();
    const struct {
        std::vector<float> depths;
        // Each value is a submission position, read back from the x translation. For example,
        // depths {3, 1, 1} give {1, 2, 0}: the two depth-1 entries keep their submit order ahead
        // of depth 3.
        std::vector<int> order; // submitted positions, farthest first
    } frames[] = {
        {{3, 2, 1}, {2, 1, 0}},
        // The last order puts the depths in order, but the two equal ones the wrong way round.
        {{3, 1, 1}, {1, 2, 0}},
        {{3, 1, 1}, {1, 2, 0}},
        {{1, 3, 2, 0}, {3, 0, 2, 1}},
        {{0, 3, 2, 1}, {0, 3, 2, 1}},
        {{-0.0f, 3, 0.0f, -1}, {3, 0, 2, 1}},
        {{2, 2, 2, 1}, {3, 0, 1, 2}},
    };
    // The pass flips which positions are quads: on pass 0 odd positions are quads, on pass 1 even
    // ones are, so ties are tested across both kinds.
    for (int quadsFirst = 0; quadsFirst < 2; ++quadsFirst) {
        for (const auto& frame : frames) {
            // Clearing empties the lists, but, as the test's opening comment states, the previous
            // frame's order is still what the next sort tries first.
            queue.Clear();
            // Declared inside the frame loop, so the quad records' matrices stay valid until the
            // entries are read back at the end of the frame.
            std::vector<QuadMatrices> matrices(frame.depths.size());
            for (size_t i = 0; i < frame.depths.size(); ++i)
                SubmitBlended(queue, (i % 2 == 0) == (quadsFirst == 1),
                              Math::Matrix4::Translation(float(i), 0, frame.depths[i]), matrices[i]);
            queue.SortBlendedByDepth();
            const std::vector<RenderQueue::Entry> blended = queue.GetBlendedEntries();
            ASSERT_EQ(frame.order.size(), blended.size());
            for (size_t i = 0; i < blended.size(); ++i)
                EXPECT_EQ(float(frame.order[i]), WorldOf(blended[i]).At(0, 3))
                    << "frame of " << frame.depths.size() << ", place " << i << ", quads first " << quadsFirst;
        }
    }
}

TEST(RenderQueue, OpaqueItemsSortByEffectThenMeshThenSubset)
{
    SceneGraph scene(nullptr);
    RenderQueue& queue = scene.GetRenderQueue();
    Core::RefPtr<Renderer::Effect> effects[2] = {Renderer::CreateTextEffect(), Renderer::CreateTextEffect()};
    Core::RefPtr<Mesh> meshes[2] = {new Mesh(), new Mesh()};
    for (auto& mesh : meshes)
        for (int s = 0; s < 3; ++s)
            mesh->AddSubset(Mesh::Subset{0, 2, -1, false});
    // Every combination, submitted in a scrambled order.
    const int order[][3] = {{1, 0, 2}, {0, 1, 0}, {1, 1, 1}, {0, 0, 2}, {1, 0, 0}, {0, 1, 2}, {0, 0, 0}, {1, 1, 0}};
    for (const auto& o : order) {
        RenderItem item;
        item.effect = effects[o[0]];
        item.mesh = meshes[o[1]];
        item.meshSubset = o[2];
        queue.AddItem(item);
    }
    queue.SortOpaqueByState();
    const std::vector<RenderItem>& opaque = queue.GetOpaqueItems();
    ASSERT_EQ(8u, opaque.size());
    // Two checks run on each adjacent pair: a change of effect must never be followed by that
    // effect reappearing, and within one effect and mesh the subset indices must not decrease.
    for (size_t i = 1; i < opaque.size(); ++i) {
        const RenderItem& a = opaque[i - 1];
        const RenderItem& b = opaque[i];
        if (a.effect.Get() != b.effect.Get()) {
            // One effect's items are contiguous.
            for (size_t k = i + 1; k < opaque.size(); ++k)
                EXPECT_NE(a.effect.Get(), opaque[k].effect.Get());
        } else if (a.mesh.Get() == b.mesh.Get()) {
            EXPECT_LE(a.meshSubset, b.meshSubset);
        }
    }
}

// Only a clear on the last viewport discards overlay items; an earlier clear empties the blended
// list but keeps them, so they are drawn once after every viewport.
TEST(RenderQueue, ClearKeepsOverlayItemsUntilTheLastViewport)
{
    SceneGraph scene(nullptr);
    RenderQueue& queue = scene.GetRenderQueue();
    scene.viewportCount = 2;
    scene.currentViewportIndex = 1;
    RenderItem overlay;
    overlay.defaultQuad = true;
    overlay.overlay = true;
    queue.AddItem(overlay);
    RenderItem plain;
    plain.defaultQuad = true;
    queue.AddItem(plain);
    ASSERT_EQ(1u, queue.GetOverlayItems().size());

    scene.currentViewportIndex = 0; // a clear outside the last viewport
    queue.Clear();
    EXPECT_EQ(0u, queue.GetBlendedItems().size());
    EXPECT_EQ(1u, queue.GetOverlayItems().size());
    scene.currentViewportIndex = 1;
    queue.Clear();
    EXPECT_EQ(0u, queue.GetOverlayItems().size());
}

TEST(RenderQueue, ScreenQuadsAndGuiObjectsNeedWhatTheyDrawWith)
{
    SceneGraph scene(nullptr);
    RenderQueue& queue = scene.GetRenderQueue();

    // A new context defaults to kind 0 and six indices forming two triangles that share vertices 0
    // and 2. It starts opaque black, visible and with primitive kind 4, and CanDraw is false until
    // it has what it draws with.
    TextRenderContext fresh;
    EXPECT_EQ(0, fresh.GetKind());
    EXPECT_EQ(6, fresh.GetIndexCount());
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(quad[i], fresh.GetIndices()[i]);
    EXPECT_EQ(Renderer::Color(0, 0, 0, 1), fresh.GetColor());
    EXPECT_TRUE(fresh.IsVisible());
    EXPECT_EQ(4, fresh.GetPrimitiveKind());
    EXPECT_FALSE(fresh.CanDraw());

    queue.AddScreenQuad(fresh); // no texture: refused
    EXPECT_TRUE(queue.GetBackgroundQuads().empty());
    fresh.texture = SceneTest::Texture(8, 8);
    // Accepting a screen quad assigns the queue's screen-quad effect to the context itself, which
    // the next check reads back.
    queue.AddScreenQuad(fresh);
    ASSERT_EQ(1u, queue.GetBackgroundQuads().size());
    EXPECT_EQ(queue.GetScreenQuadEffect().Get(), fresh.effect.Get());

    Core::RefPtr<TextRenderContext> gui(new TextRenderContext());
    queue.AddScreenObject(gui); // no effect: refused
    EXPECT_TRUE(queue.GetGuiObjects().empty());
    gui->effect = Renderer::CreateQuadEffect();
    queue.AddScreenObject(gui);
    EXPECT_EQ(1u, queue.GetGuiObjects().size());
    // Reset drops the effect, so the object can no longer draw.
    gui->Reset();
    EXPECT_FALSE(gui->CanDraw());
    EXPECT_FALSE(gui->effect);
    // GUI objects are emptied by ClearScreenObjects, while background quads go with the ordinary
    // Clear.
    queue.ClearScreenObjects();
    EXPECT_TRUE(queue.GetGuiObjects().empty());
    queue.Clear();
    EXPECT_TRUE(queue.GetBackgroundQuads().empty());
}

} // namespace
