/*
 * Gathers render items from scene nodes into lists and draws them in a fixed order on Flush:
 * background quads, opaque items sorted by effect, mesh and subset, then lines, points, blended
 * items and quads sorted by depth, screen quads, screen objects, and finally the overlays on the
 * last viewport. The depth lists store references that point either to copied items or to quad
 * records kept in place across frames. Runs of plain quads sharing an effect and a texture are
 * drawn in one call, with their vertices transformed on the CPU. A depth list keeps its last draw
 * plan and vertex arrays and reuses them while its records and their order stay unchanged. Nodes
 * reach the queue through one global pointer.
 */
#include "engine/scene/Engine_RenderQueue.h"

#include "engine/scene/Engine_Camera.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_Pass.h"
#include "renderer/Renderer_Technique.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace Engine {

namespace {

// The queue GetInstance returns. The newest constructed queue or SetInstance sets it, and the
// destructor clears it only if it still points at that queue.
RenderQueue* g_instance = nullptr;

// The unit quad every plain sprite is drawn with: two triangles, corners and texture
// coordinates in the same order.
const float kQuadCorners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                  {0.5f, 0.5f},   {-0.5f, 0.5f}, {-0.5f, -0.5f}};
// Texture coordinates for kQuadCorners entry by entry: corner (-0.5,-0.5) samples (0,0) and corner
// (0.5,0.5) samples (1,1).
const float kQuadTexCoords[6][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}};
// The quad's four distinct corners as vertices of the two triangles, and back.
const int kQuadCornerVertex[4] = {0, 1, 2, 4};
// Each of the six vertices maps to one of the four stored corners. Vertex 3 repeats corner 2 and
// vertex 5 repeats corner 0; kQuadCornerVertex picks vertices 0, 1, 2 and 4 as those corners.
const int kVertexCorner[6] = {0, 1, 2, 2, 3, 0};

// Whether m leaves w at 1: then a point it transforms on the CPU lands where the driver
// would have put it.
bool IsAffine(const Math::Matrix4& m)
{
    // Checks the bottom row, which must be (0,0,0,1) for the product's w to stay 1.
    return m.At(3, 0) == 0.0f && m.At(3, 1) == 0.0f && m.At(3, 2) == 0.0f && m.At(3, 3) == 1.0f;
}

// Technique 0 and its pass 0 of an effect, when it has them.
struct EffectPass {
    Core::RefPtr<Renderer::Technique> technique;
    Core::RefPtr<Renderer::Pass> pass;

    // Begin starts the technique and then applies the pass; End undoes them in reverse order.
    // Either may be absent, and each call skips what is missing.
    void Begin() const
    {
        if (technique)
            technique->Begin();
        if (pass)
            pass->Apply();
    }
    void End() const
    {
        if (pass)
            pass->End();
        if (technique)
            technique->End();
    }
};

// One subset of a mesh with its colour and matrices, through its buffers when it has them.
void DrawMeshSubset(Renderer::IRenderer* r, Mesh* mesh, int32_t subset, const Renderer::Color& color,
                    const Math::Matrix4& world, const Math::Matrix4& texture)
{
    // A mesh with a vertex buffer draws from its buffers, otherwise from its client arrays.
    // Binding, drawing and unbinding use the same kind of storage.
    const bool buffered = mesh->GetVertexBuffer() != nullptr;
    if (buffered)
        mesh->BindBuffers(r, subset);
    else
        mesh->BindArrays(r, subset);
    r->SetCurrentColor(color);
    r->SetWorldMatrix(world);
    r->SetTextureMatrix(0, texture);
    if (buffered) {
        mesh->DrawSubsetBuffered(r, subset);
        mesh->UnbindBuffers(r, subset);
    } else {
        mesh->DrawSubset(r, subset);
        mesh->UnbindArrays(r, subset);
    }
}

// Returns an empty pair when the effect is null or has no techniques, and a null pass when
// technique 0 has no passes.
EffectPass FirstPass(Renderer::Effect* effect)
{
    EffectPass out;
    if (effect && effect->GetTechniqueCount() > 0) {
        out.technique = effect->GetTechnique(0);
        if (out.technique && out.technique->GetPassCount() > 0)
            out.pass = out.technique->GetPass(0);
    }
    return out;
}

template <class T> bool PointerLess(const T* a, const T* b)
{
    // std::less gives a total order even for pointers to unrelated objects, which the built-in <
    // does not promise.
    return std::less<const T*>()(a, b);
}

// The caller's scissor and viewport, kept while a pass draws over the whole window.
struct SavedArea {
    Renderer::ScissorState scissor;
    int32_t x = 0, y = 0, width = 0, height = 0;
    float nearZ = 0.0f, farZ = 1.0f;
};

// Scissor off and the viewport over the whole w x h window, in that order.
void UseWholeWindow(Renderer::IRenderer* r, int32_t w, int32_t h, SavedArea& saved)
{
    // The scissor is saved and disabled before the viewport is saved and replaced; RestoreArea
    // undoes these in the opposite order.
    r->GetScissor(saved.scissor);
    Renderer::ScissorState whole;
    whole.x = 0;
    whole.y = 0;
    whole.width = w;
    whole.height = h;
    whole.enabled = false;
    r->SetScissor(whole);
    r->GetViewport(saved.x, saved.y, saved.width, saved.height, saved.nearZ, saved.farZ);
    r->SetViewport(0, 0, w, h, 0.0f, 1.0f);
}

// Back to the caller's viewport, then its scissor.
void RestoreArea(Renderer::IRenderer* r, const SavedArea& saved)
{
    r->SetViewport(saved.x, saved.y, saved.width, saved.height, saved.nearZ, saved.farZ);
    r->SetScissor(saved.scissor);
}

} // namespace

RenderQueue::RenderQueue()
{
    // The constructor makes this queue the current one, so the most recently built queue wins.
    g_instance = this;
    lineEffect = Renderer::CreateLineEffect();
    pointEffect = Renderer::CreatePointEffect();
    quadEffect = Renderer::CreateQuadEffect();
    screenQuadEffect = Renderer::CreateScreenQuadEffect();
    particleEffect = Renderer::CreateParticleEffect();

    // The shared quad: one subset with indices 0..5, positions from kQuadCorners and no colours,
    // so the current colour set by DrawMeshSubset applies.
    unitQuad = new ("Internal_RenderQueue", 110) Mesh();
    unitQuad->AddSubset(Mesh::Subset {0, 5, -1, true});
    for (const auto& c : kQuadCorners)
        unitQuad->AddPosition(Math::Vector3D(c[0], c[1], 0));
    for (uint32_t i = 0; i < 6; ++i)
        unitQuad->AddIndex(i);
    for (const auto& t : kQuadTexCoords)
        unitQuad->AddTexCoord(t[0], t[1]);
}

RenderQueue::~RenderQueue()
{
    // A queue that goes away must not stay reachable as the current one.
    if (g_instance == this)
        g_instance = nullptr;
}

RenderQueue* RenderQueue::GetInstance()
{
    return g_instance;
}

void RenderQueue::SetInstance(RenderQueue* queue)
{
    g_instance = queue;
}

void RenderQueue::SetCamera(Core::RefPtr<Camera> c)
{
    camera = c;
}

bool RenderQueue::IsLastViewport()
{
    const SceneGraph* scene = SceneGraph::GetCurrent();
    // False when there is no current scene. With two viewports only index 1 counts as last.
    return scene && scene->currentViewportIndex == scene->viewportCount - 1;
}

void RenderQueue::AddItem(RenderItem& item)
{
    // A default-quad item always gets the quad effect and the unit quad, whatever the caller set.
    // Without the overlay flag it always goes to the blended list.
    if (item.defaultQuad) {
        item.effect = quadEffect;
        item.mesh = unitQuad;
        if (item.overlay) {
            if (IsLastViewport())
                overlayList.Add(item);
        } else {
            blendedList.Add(item);
        }
        return;
    }
    // Overlays are taken only on the last viewport, so they draw once even when the scene is drawn
    // once per viewport.
    if (item.overlay) {
        if (!IsLastViewport())
            return;
        if (item.ownBlend)
            item.effect = particleEffect;
        overlayList.Add(item);
        return;
    }
    if (item.mesh) {
        // Blending is read from the item's own effect before ownBlend swaps in the particle
        // effect. A subset index out of range counts as transparent, so only a known opaque subset
        // with an unblended effect goes to the opaque list.
        const bool blended = item.effect && item.effect->IsBlended();
        if (item.ownBlend)
            item.effect = particleEffect;
        bool transparent = true;
        if (item.meshSubset >= 0 && size_t(item.meshSubset) < item.mesh->GetSubsetCount())
            transparent = item.mesh->GetSubset(size_t(item.meshSubset)).transparent;
        if (!transparent && !blended)
            opaqueList.push_back(item);
        else
            blendedList.Add(item);
        return;
    }
    // A meshless item is kept only as points or lines; any other meshless item is dropped.
    if (item.primitiveKind == Renderer::PrimitivePoints || item.primitiveKind == Renderer::PrimitiveLines)
        blendedList.Add(item);
}

// Overlay quads are stored without an owner. Blended quads record the owner so it can reclaim its
// slot next frame.
void RenderQueue::AddQuad(const QuadRecord& quad, bool overlay, const void* owner)
{
    if (overlay) {
        if (IsLastViewport())
            overlayList.Add(quad);
    } else {
        blendedList.Add(quad, owner);
    }
}

// Lets an owner reuse last frame's record untouched. This succeeds only when the next free slot is
// exactly place, the slot exists and the same owner filled it: with quadCount 3, place 3 and
// owners[3] equal to owner, the quad is added and quadCount becomes 4. On false the caller must
// add the quad anew.
bool RenderQueue::AddKeptQuad(size_t place, const void* owner)
{
    DepthList& list = blendedList;
    if (list.quadCount != place || place >= list.quads.size() || list.owners[place] != owner)
        return false;
    ++list.quadCount;
    list.added.push_back(uint32_t(place) | DepthList::kQuadBit);
    list.sorted = false;
    return true;
}

// Precomputes a quad's four world corners, texture coordinates, depth key and affinity, so that
// batched draws copy them without transforming again.
void RenderQueue::PlaceQuad(const QuadMatrices& matrices, QuadRecord& quad)
{
    // Matrix4's product with a point, term for term (z = 0, w = 1), so that a corner made
    // here is the corner the driver would make from the same matrices.
    const float* w = matrices.world.m;
    const float* t = matrices.texture.m;
    for (int c = 0; c < 4; ++c) {
        const float x = kQuadCorners[kQuadCornerVertex[c]][0], y = kQuadCorners[kQuadCornerVertex[c]][1];
        quad.corners[c][0] = w[0] * x + w[4] * y + w[8] * 0.0f + w[12] * 1.0f;
        quad.corners[c][1] = w[1] * x + w[5] * y + w[9] * 0.0f + w[13] * 1.0f;
        quad.corners[c][2] = w[2] * x + w[6] * y + w[10] * 0.0f + w[14] * 1.0f;
        const float s = kQuadTexCoords[kQuadCornerVertex[c]][0], u = kQuadTexCoords[kQuadCornerVertex[c]][1];
        quad.texCoords[c][0] = t[0] * s + t[4] * u + t[8] * 0.0f + t[12] * 1.0f;
        quad.texCoords[c][1] = t[1] * s + t[5] * u + t[9] * 0.0f + t[13] * 1.0f;
    }
    // The same depth key SortByDepth computes for items: the z of the world matrix's translation.
    quad.depthKey = matrices.world.TransformPoint(0, 0, 0).z;
    quad.affine = IsAffine(matrices.world) && IsAffine(matrices.texture);
    // Only a pointer is kept, so the matrices must stay alive until the record's last draw;
    // DrawQuadAlone reads them through it.
    quad.matrices = &matrices;
}

void RenderQueue::DepthList::Add(const RenderItem& item)
{
    // Item references are plain indices into items; quad references carry kQuadBit.
    added.push_back(uint32_t(items.size()));
    items.push_back(item);
    sorted = false;
}

void RenderQueue::DepthList::Add(const QuadRecord& quad, const void* owner)
{
    // Slots are reused by position: the nth quad added this frame lands in slot n from earlier
    // frames.
    const size_t at = quadCount++;
    added.push_back(uint32_t(at) | kQuadBit);
    sorted = false;
    if (at < quads.size()) {
        owners[at] = owner;
        // Compared rather than copied: a still sprite leaves its place as it was.
        QuadRecord& kept = quads[at];
        // Bytes up to affine are compared, and affine is compared on its own. Any difference
        // rewrites the slot and sets quadsChanged, which makes DrawDepthList plan again.
        if (std::memcmp(&kept, &quad, offsetof(QuadRecord, affine)) != 0 || kept.affine != quad.affine) {
            kept = quad;
            quadsChanged = true;
        }
        return;
    }
    quads.push_back(quad);
    owners.push_back(owner);
    quadsChanged = true;
}

// Quads and owners are kept for reuse next frame; only the count and this frame's references are
// reset.
void RenderQueue::DepthList::Clear()
{
    items.clear();
    quadCount = 0;
    added.clear();
    sorted = false;
}

// Resolves each reference given by At into an item pointer or a quad pointer, with the other left
// null.
std::vector<RenderQueue::Entry> RenderQueue::DepthList::Entries() const
{
    std::vector<Entry> out;
    out.reserve(Size());
    for (size_t i = 0; i < Size(); ++i) {
        const uint32_t ref = At(i);
        if (ref & kQuadBit)
            out.push_back({nullptr, &quads[ref & ~kQuadBit]});
        else
            out.push_back({&items[ref], nullptr});
    }
    return out;
}

void RenderQueue::AddScreenQuad(TextRenderContext& quad)
{
    // A quad without a texture is not queued.
    if (!quad.texture)
        return;
    quad.effect = screenQuadEffect;
    backgroundQuads.push_back(quad);
}

void RenderQueue::AddScreenObject(Core::RefPtr<ScreenObject> object)
{
    // Null objects and objects that cannot draw are not queued.
    if (object && object->CanDraw())
        guiObjects.push_back(object);
}

void RenderQueue::SortOpaqueByState()
{
    // Grouping by effect first, then mesh, then subset places items that share state next to each
    // other.
    std::sort(opaqueList.begin(), opaqueList.end(), [](const RenderItem& a, const RenderItem& b) {
        if (a.effect.Get() != b.effect.Get())
            return PointerLess(a.effect.Get(), b.effect.Get());
        if (a.mesh.Get() != b.mesh.Get())
            return PointerLess(a.mesh.Get(), b.mesh.Get());
        return a.meshSubset < b.meshSubset;
    });
}

void RenderQueue::SortByDepth(DepthList& list)
{
    // References are sorted, not items or records. Entries at the same depth keep the order
    // they were added in (the scene's order), so that overlapping pictures of one plane draw
    // the same way every frame.
    const size_t count = list.Size();
    // sorted stays false unless a new or reused order is settled below. An already ordered list
    // returns with it false and its order untouched.
    list.sorted = false;
    list.keys.resize(count);
    bool inOrder = true;
    bool ordinary = true;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t ref = list.added[i];
        float key;
        if (ref & DepthList::kQuadBit) {
            key = list.quads[ref & ~DepthList::kQuadBit].depthKey;
        } else {
            RenderItem& item = list.items[ref];
            // Item keys are recomputed on every sort; quad keys were set by PlaceQuad.
            item.depthKey = item.worldMatrix.TransformPoint(0, 0, 0).z;
            key = item.depthKey;
        }
        list.keys[i] = key;
        // A NaN never compares less, so it does not break the in-order check.
        inOrder = inOrder && (i == 0 || !(key < list.keys[i - 1]));
        ordinary = ordinary && !std::isnan(key);
    }
    if (inOrder)
        return;
    // Without NaN the keys are strictly weakly ordered, and the stable order is the one
    // order where every key is at most the next and equal keys keep their places: the last
    // frame's order, when it is that, is what a new sort would give.
    std::vector<uint32_t>& order = list.order;
    const std::vector<float>& keys = list.keys;
    // Last frame's order is reused only with no NaN and the same count, and only when every
    // neighbouring pair rises in key, or has equal keys with rising index. Example: keys [2,1,1]
    // with order [1,2,0] reads 1,1,2 with indices 1 then 2 on the tie, so the order is reused.
    bool reused = ordinary && order.size() == count;
    for (size_t i = 1; reused && i < count; ++i) {
        const float before = keys[order[i - 1]], after = keys[order[i]];
        reused = before < after || (!(after < before) && order[i - 1] < order[i]);
    }
    if (!reused) {
        // Per thread, as queues may draw on more than one.
        thread_local std::vector<std::pair<float, uint32_t>> pairs;
        pairs.resize(count);
        for (size_t i = 0; i < count; ++i)
            pairs[i] = {keys[i], uint32_t(i)};
        // Comparing keys only keeps equal keys in added order.
        std::stable_sort(
            pairs.begin(), pairs.end(),
            [](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b) { return a.first < b.first; });
        order.resize(count);
        for (size_t i = 0; i < count; ++i)
            order[i] = pairs[i].second;
    }
    list.sorted = true;
}

void RenderQueue::Flush()
{
    // Without a renderer nothing is drawn, and the lists stay until Clear.
    if (!renderer)
        return;
    DrawBackgroundQuads();
    SortOpaqueByState();
    DrawItems(opaqueList);
    DrawLineItems();
    DrawPointItems();
    SortBlendedByDepth();
    DrawDepthList(blendedList);
    DrawScreenQuads();
    DrawScreenObjects();
    if (IsLastViewport())
        DrawOverlayItems();
}

void RenderQueue::Clear()
{
    // The overlay list is cleared only on the last viewport, the only pass that fills it.
    opaqueList.clear();
    blendedList.Clear();
    if (IsLastViewport())
        overlayList.Clear();
    screenQuads.clear();
    backgroundQuads.clear();
    sceneObjects.clear();
    lineItems.clear();
    pointItems.clear();
}

bool RenderQueue::IsBatchable(const RenderItem& item) const
{
    // The conditions under which DrawQuadRun draws an item the same way DrawItem would: a plain
    // default quad on the client-array unit quad, as triangles, with matrices that keep w at 1.
    return item.defaultQuad && !item.ownBlend && item.effect && item.mesh == unitQuad && !unitQuad->GetVertexBuffer() &&
        item.primitiveKind == Renderer::PrimitiveTriangles && IsAffine(item.worldMatrix) &&
        IsAffine(item.textureMatrix);
}

// The vertices of `count` batchable items: every corner moved by its item's world matrix and
// texture matrix here, the item's colour on each vertex.
void RenderQueue::FillQuadRun(const RenderItem* const* items, size_t count)
{
    // Six vertices per item, with 3, 2 and 4 floats each: 10 items give 60 vertices, so 180
    // position, 120 texture and 240 colour floats.
    const size_t vertices = count * 6;
    runPositions.resize(vertices * 3);
    runTexCoords.resize(vertices * 2);
    runColors.resize(vertices * 4);
    float* position = runPositions.data();
    float* texCoord = runTexCoords.data();
    float* colour = runColors.data();
    for (size_t k = 0; k < count; ++k) {
        const RenderItem& item = *items[k];
        // Matrix4::TransformPoint's sums, term for term, inline: a call per corner was a
        // good part of a large run's cost.
        const float* w = item.worldMatrix.m;
        const float* t = item.textureMatrix.m;
        for (int v = 0; v < 6; ++v) {
            const float x = kQuadCorners[v][0], y = kQuadCorners[v][1];
            *position++ = w[0] * x + w[4] * y + w[8] * 0.0f + w[12] * 1.0f;
            *position++ = w[1] * x + w[5] * y + w[9] * 0.0f + w[13] * 1.0f;
            *position++ = w[2] * x + w[6] * y + w[10] * 0.0f + w[14] * 1.0f;
            const float s = kQuadTexCoords[v][0], u = kQuadTexCoords[v][1];
            *texCoord++ = t[0] * s + t[4] * u + t[8] * 0.0f + t[12] * 1.0f;
            *texCoord++ = t[1] * s + t[5] * u + t[9] * 0.0f + t[13] * 1.0f;
            *colour++ = item.color.r;
            *colour++ = item.color.g;
            *colour++ = item.color.b;
            *colour++ = item.color.a;
        }
    }
}

// One draw for `count` plain quads whose vertices are in run*: the effect begun and ended once.
void RenderQueue::DrawQuadRun(Renderer::Effect* effect, Renderer::ITexture* texture, size_t count,
                              const Renderer::Color& lastColor, bool ignoreView, const float* positions,
                              const float* texCoords, const float* colors)
{
    Renderer::IRenderer* r = renderer;
    // As in DrawItem, the texture goes into effect slot 1 and is bound to unit 0 from there.
    effect->SetTexture(1, Core::RefPtr<Renderer::ITexture>(texture));
    const EffectPass ep = FirstPass(effect);
    // The view is saved, and replaced by the identity only for items that ignore it.
    const Math::Matrix4 view = r->GetViewMatrix();
    if (ignoreView)
        r->SetViewMatrix(Math::Matrix4());
    r->SetPrimitiveType(Renderer::PrimitiveTriangles);
    r->SetTexture(0, effect->GetTexture(1));
    ep.Begin();
    // The vertices are already in world and texture space, so identity matrices keep the driver
    // from moving them again.
    r->SetWorldMatrix(Math::Matrix4());
    r->SetTextureMatrix(0, Math::Matrix4());
    // Arrays the run does not use are cleared so that state left from earlier draws does not feed
    // this one.
    r->SetIndexArray(nullptr);
    r->SetNormalArray(nullptr);
    r->SetSecondaryColorArray(nullptr);
    r->SetVertexArray(positions);
    r->SetTexCoordArray(0, texCoords);
    r->SetColorArray(colors);
    r->Draw(int32_t(count * 6));
    r->SetColorArray(nullptr);
    r->SetTexCoordArray(0, nullptr);
    r->SetVertexArray(nullptr);
    // The current colour is undefined after a colour array; leave the last quad's, as a
    // draw of that quad alone would.
    r->SetCurrentColor(lastColor);
    ep.End();
    r->SetTexture(0, nullptr);
    if (ignoreView)
        r->SetViewMatrix(view);
}

void RenderQueue::DrawItems(std::vector<RenderItem>& list)
{
    DrawItemSequence(list.size(), [&list](size_t i) -> RenderItem& { return list[i]; });
}

template <class ItemAt> void RenderQueue::DrawItemSequence(size_t count, ItemAt itemAt)
{
    for (size_t index = 0; index < count; ++index) {
        RenderItem& item = itemAt(index);
        // A run grows while the next item is batchable with the same effect, texture and
        // ignoreView. Example: three plain quads then a mesh make a run of 3, index moves ahead by
        // 2 and the loop's increment reaches the mesh. A run of one falls through to DrawItem.
        if (batching && IsBatchable(item)) {
            runItems.clear();
            runItems.push_back(&item);
            for (size_t end = index + 1; end < count; ++end) {
                const RenderItem& next = itemAt(end);
                if (!IsBatchable(next) || next.effect != item.effect || next.texture != item.texture ||
                    next.ignoreView != item.ignoreView)
                    break;
                runItems.push_back(&next);
            }
            if (runItems.size() >= 2) {
                FillQuadRun(runItems.data(), runItems.size());
                DrawQuadRun(item.effect.Get(), item.texture.Get(), runItems.size(), runItems.back()->color,
                            item.ignoreView, runPositions.data(), runTexCoords.data(), runColors.data());
                index += runItems.size() - 1;
                continue;
            }
        }
        DrawItem(item);
    }
}

void RenderQueue::DrawDepthList(DepthList& list)
{
    const size_t count = list.Size();
    // Quads are batched only when the unit quad uses client arrays, matching IsBatchable.
    const bool batchQuads = batching && !unitQuad->GetVertexBuffer();
    // The last draw's steps and vertices still hold when no record was written since, the
    // same references come in the same order, and quads are batched as they were.
    bool keep =
        list.keptValid && !list.quadsChanged && list.keptBatching == batchQuads && list.keptSequence.size() == count;
    for (size_t i = 0; keep && i < count; ++i)
        keep = list.At(i) == list.keptSequence[i];
    if (!keep)
        PlanDepthList(list, batchQuads);
    for (const DrawStep& step : list.keptSteps) {
        switch (step.kind) {
        case DrawStep::Items:
            // An Items step still goes through DrawItemSequence, so batchable items inside it can
            // form runs of their own.
            DrawItemSequence(step.end - step.begin,
                             [&list, &step](size_t k) -> RenderItem& { return list.items[list.At(step.begin + k)]; });
            break;
        case DrawStep::QuadAlone:
            DrawQuadAlone(list.quads[list.At(step.begin) & ~DepthList::kQuadBit]);
            break;
        case DrawStep::QuadRun:
            // Quad runs always use the quad effect and the view; their vertices start at the
            // step's firstVertex in the kept arrays.
            DrawQuadRun(quadEffect.Get(), step.texture, step.end - step.begin, step.lastColor, false,
                        list.keptPositions.data() + size_t(step.firstVertex) * 3,
                        list.keptTexCoords.data() + size_t(step.firstVertex) * 2,
                        list.keptColors.data() + size_t(step.firstVertex) * 4);
            break;
        }
    }
}

void RenderQueue::PlanDepthList(DepthList& list, bool batchQuads)
{
    const size_t count = list.Size();
    // Splits the sorted list into steps: each maximal stretch of items, each run of two or more
    // affine quads on one texture, and each remaining single quad. It then fills the kept vertex
    // arrays for the runs.
    list.keptSteps.clear();
    list.keptSequence.resize(count);
    for (size_t i = 0; i < count; ++i)
        list.keptSequence[i] = list.At(i);
    size_t vertices = 0;
    size_t index = 0;
    while (index < count) {
        const uint32_t ref = list.At(index);
        if (!(ref & DepthList::kQuadBit)) {
            size_t end = index + 1;
            while (end < count && !(list.At(end) & DepthList::kQuadBit))
                ++end;
            list.keptSteps.push_back({DrawStep::Items, uint32_t(index), uint32_t(end), 0, nullptr, {}});
            index = end;
            continue;
        }
        // A run of quads on one texture: their corners are copied as they are.
        const QuadRecord& first = list.quads[ref & ~DepthList::kQuadBit];
        size_t end = index + 1;
        // Without batching, or when the first quad is not affine, the quad stays alone.
        if (batchQuads && first.affine) {
            while (end < count) {
                const uint32_t next = list.At(end);
                if (!(next & DepthList::kQuadBit))
                    break;
                const QuadRecord& quad = list.quads[next & ~DepthList::kQuadBit];
                if (!quad.affine || quad.texture != first.texture)
                    break;
                ++end;
            }
        }
        // A run that found no second quad is drawn alone through the unit quad.
        if (end - index < 2) {
            list.keptSteps.push_back({DrawStep::QuadAlone, uint32_t(index), uint32_t(end), 0, nullptr, {}});
            index = end;
            continue;
        }
        const QuadRecord& last = list.quads[list.At(end - 1) & ~DepthList::kQuadBit];
        list.keptSteps.push_back(
            {DrawStep::QuadRun, uint32_t(index), uint32_t(end), uint32_t(vertices), first.texture, last.color});
        vertices += (end - index) * 6;
        index = end;
    }
    // The arrays are sized once, after every step is known.
    list.keptPositions.resize(vertices * 3);
    list.keptTexCoords.resize(vertices * 2);
    list.keptColors.resize(vertices * 4);
    for (const DrawStep& step : list.keptSteps) {
        if (step.kind != DrawStep::QuadRun)
            continue;
        float* position = list.keptPositions.data() + size_t(step.firstVertex) * 3;
        float* texCoord = list.keptTexCoords.data() + size_t(step.firstVertex) * 2;
        float* colour = list.keptColors.data() + size_t(step.firstVertex) * 4;
        for (size_t k = step.begin; k < step.end; ++k) {
            const QuadRecord& quad = list.quads[list.At(k) & ~DepthList::kQuadBit];
            for (int v = 0; v < 6; ++v) {
                // The four stored corners expand into two triangles.
                const int c = kVertexCorner[v];
                position[0] = quad.corners[c][0];
                position[1] = quad.corners[c][1];
                position[2] = quad.corners[c][2];
                texCoord[0] = quad.texCoords[c][0];
                texCoord[1] = quad.texCoords[c][1];
                colour[0] = quad.color.r;
                colour[1] = quad.color.g;
                colour[2] = quad.color.b;
                colour[3] = quad.color.a;
                position += 3;
                texCoord += 2;
                colour += 4;
            }
        }
    }
    // Records what the plan was built from, so the next DrawDepthList can tell whether it still
    // holds.
    list.keptBatching = batchQuads;
    list.keptValid = true;
    list.quadsChanged = false;
}

// What DrawItem does for a default-quad item of these matrices, colour and texture.
void RenderQueue::DrawQuadAlone(const QuadRecord& quad)
{
    Renderer::IRenderer* r = renderer;
    Renderer::Effect* effect = quadEffect.Get();
    // Draws one record through the unit quad mesh with the record's own matrices, read through its
    // pointer.
    effect->SetTexture(1, Core::RefPtr<Renderer::ITexture>(quad.texture));
    const EffectPass ep = FirstPass(effect);
    r->SetPrimitiveType(Renderer::PrimitiveTriangles);
    r->SetTexture(0, effect->GetTexture(1));
    ep.Begin();
    DrawMeshSubset(r, unitQuad.Get(), 0, quad.color, quad.matrices->world, quad.matrices->texture);
    ep.End();
    r->SetTexture(0, nullptr);
}

void RenderQueue::DrawItem(RenderItem& item)
{
    Renderer::IRenderer* r = renderer;
    Math::Matrix4 view;
    // An item that ignores the view is drawn with an identity view, and the saved view is put back
    // on every return path.
    if (item.ignoreView) {
        view = r->GetViewMatrix();
        r->SetViewMatrix(Math::Matrix4());
    }
    // Default-quad and own-blend items pass their texture through the effect's slot 1.
    if ((item.defaultQuad || item.ownBlend) && item.effect)
        item.effect->SetTexture(1, item.texture);
    // Lines and points always use the queue's effects; item.effect applies only to other kinds.
    Renderer::Effect* effect = item.primitiveKind == Renderer::PrimitiveLines ? lineEffect.Get()
        : item.primitiveKind == Renderer::PrimitivePoints                     ? pointEffect.Get()
                                                                              : item.effect.Get();
    // An item without an effect has nothing to draw with.
    if (!effect) {
        if (item.ignoreView)
            r->SetViewMatrix(view);
        return;
    }
    const EffectPass ep = FirstPass(effect);
    r->SetPrimitiveType(item.primitiveKind);
    r->SetTexture(0, effect->GetTexture(1));
    if (item.ownBlend) {
        // The blend factors reach the effect only when it really is a ParticleEffect, and Setup
        // then applies them.
        if (Renderer::ParticleEffect* particle = dynamic_cast<Renderer::ParticleEffect*>(effect)) {
            particle->sourceFactor = item.sourceBlendFactor;
            particle->destinationFactor = item.destinationBlendFactor;
            particle->Setup();
        }
    }
    ep.Begin();
    if (item.mesh) {
        DrawMeshSubset(r, item.mesh.Get(), item.meshSubset, item.color, item.worldMatrix, item.textureMatrix);
    } else {
        r->SetWorldMatrix(item.worldMatrix);
        r->SetVertexArray(item.vertexArray);
        r->SetCurrentColor(item.color);
        if (item.vertexArray && item.vertexCount > 0)
            r->Draw(item.vertexCount);
        r->SetVertexArray(nullptr);
        r->SetColorArray(nullptr);
    }
    ep.End();
    r->SetTexture(0, nullptr);
    if (item.ignoreView)
        r->SetViewMatrix(view);
}

void RenderQueue::DrawOverlayItems()
{
    Renderer::IRenderer* r = renderer;
    const Renderer::RendererSettings settings = r->GetSettings();
    const int32_t w = settings.width, h = settings.height;
    // A window of zero size draws no overlays.
    if (w <= 0 || h <= 0)
        return;
    SavedArea saved;
    UseWholeWindow(r, w, h, saved);
    SortOverlayByDepth();
    const Math::Matrix4 savedView = r->GetViewMatrix();
    const Math::Matrix4 savedProjection = r->GetProjectionMatrix();
    // A 45-degree field has a half angle of 22.5 degrees, which is pi/8. Visible height at
    // distance d is 2 d tan(pi/8), so d = h / (2 tan(pi/8)): h 600 gives d of about 724.3.
    r->SetProjectionMatrix(Math::Matrix4::Perspective(45.0f, float(w) / float(h), 1.0f, 10000.0f));
    // At this distance one unit of the z = 0 plane covers one pixel.
    const float d = float(h) / (2.0f * std::tan(3.14159265358979f / 8.0f));
    // Moves the eye back by d so that the z = 0 plane sits at the pixel-for-pixel distance.
    r->SetViewMatrix(Math::Matrix4::Translation(0, 0, -d));
    DrawDepthList(overlayList);
    r->SetViewMatrix(savedView);
    r->SetProjectionMatrix(savedProjection);
    RestoreArea(r, saved);
}

void RenderQueue::DrawBackgroundQuads()
{
    Renderer::IRenderer* r = renderer;
    int32_t x, y, w, h;
    float n, f;
    r->GetViewport(x, y, w, h, n, f);
    const Math::Matrix4 savedView = r->GetViewMatrix();
    const Math::Matrix4 savedProjection = r->GetProjectionMatrix();
    r->SetViewMatrix(Math::Matrix4());
    // Maps one unit to one pixel across the current viewport.
    r->SetProjectionMatrix(Math::Matrix4::Ortho2D(float(x), float(x + w), float(y), float(y + h)));
    for (size_t i = 0; i < backgroundQuads.size(); ++i) {
        TextRenderContext& quad = backgroundQuads[i];
        const Core::RefPtr<Renderer::Effect> effect = quad.GetEffect();
        const EffectPass ep = FirstPass(effect.Get());
        const Core::RefPtr<Renderer::ITexture> texture = quad.GetTexture();
        EffectPass prevPass, nextPass;
        Core::RefPtr<Renderer::ITexture> prevTexture, nextTexture;
        // Each quad is compared with its neighbours: a texture, technique or pass shared with the
        // previous quad is not started again, and one shared with the next is not ended, so
        // consecutive quads with the same state skip the rebinding.
        if (i > 0) {
            prevPass = FirstPass(backgroundQuads[i - 1].effect.Get());
            prevTexture = backgroundQuads[i - 1].texture;
        }
        if (i + 1 < backgroundQuads.size()) {
            nextPass = FirstPass(backgroundQuads[i + 1].effect.Get());
            nextTexture = backgroundQuads[i + 1].texture;
        }
        if (texture && texture != prevTexture)
            r->SetTexture(0, texture);
        if (ep.technique && ep.technique != prevPass.technique)
            ep.technique->Begin();
        if (ep.pass && ep.pass != prevPass.pass)
            ep.pass->Apply();
        r->SetWorldMatrix(*quad.GetMatrix());
        r->SetTextureMatrix(0, *quad.GetTextureMatrix());
        r->SetColorArray(nullptr);
        r->SetSecondaryColorArray(nullptr);
        r->SetNormalArray(nullptr);
        r->SetVertexArray(quad.GetVertices());
        r->SetShortIndexArray(quad.GetIndices());
        r->SetTexCoordArray(0, quad.GetTexCoords());
        r->SetCurrentColor(quad.GetColor());
        r->SetPrimitiveType(Renderer::PrimitiveTriangles);
        const int32_t count = quad.GetIndexCount();
        // Draws indices 0 to count-1; a quad without indices draws nothing.
        if (count != 0)
            r->DrawRange(0, count - 1);
        r->SetColorArray(nullptr);
        r->SetSecondaryColorArray(nullptr);
        r->SetNormalArray(nullptr);
        r->SetVertexArray(nullptr);
        r->SetIndexArray(nullptr);
        r->SetTexCoordArray(0, nullptr);
        if (ep.pass && ep.pass != nextPass.pass)
            ep.pass->End();
        if (ep.technique && ep.technique != nextPass.technique)
            ep.technique->End();
        if (texture && texture != nextTexture)
            r->SetTexture(0, nullptr);
    }
    // The texture matrix goes back to identity, and the projection and view are restored.
    r->SetTextureMatrix(0, Math::Matrix4());
    r->SetProjectionMatrix(savedProjection);
    r->SetViewMatrix(savedView);
}

// Nothing fills the line, point, screen-quad and scene screen-object lists; their passes
// are kept so that a caller who does fill them gets them drawn in the same flush order.
void RenderQueue::DrawLineItems()
{
    if (lineItems.empty())
        return;
    DrawItems(lineItems);
}

void RenderQueue::DrawPointItems()
{
    if (pointItems.empty())
        return;
    DrawItems(pointItems);
}

void RenderQueue::DrawScreenQuads()
{
    if (screenQuads.empty())
        return;
    // Screen quads are sorted by ascending depth before drawing.
    std::sort(screenQuads.begin(), screenQuads.end(),
              [](const TextRenderContext& a, const TextRenderContext& b) { return a.GetDepth() < b.GetDepth(); });
    // Puts the screen quads where DrawBackgroundQuads reads them, then swaps both lists back so
    // the background quads are unchanged.
    std::vector<TextRenderContext> saved;
    saved.swap(backgroundQuads);
    backgroundQuads.swap(screenQuads);
    DrawBackgroundQuads();
    backgroundQuads.swap(screenQuads);
    backgroundQuads.swap(saved);
}

void RenderQueue::DrawScreenObjects()
{
    if (sceneObjects.empty())
        return;
    // Objects are drawn in ascending depth.
    std::sort(sceneObjects.begin(), sceneObjects.end(),
              [](const Core::RefPtr<ScreenObject>& a, const Core::RefPtr<ScreenObject>& b) {
                  return a->GetDepth() < b->GetDepth();
              });
    for (Core::RefPtr<ScreenObject>& object : sceneObjects)
        DrawScreenObject(*object);
}

void RenderQueue::DrawScreenObject(ScreenObject& object)
{
    Renderer::IRenderer* r = renderer;
    const Core::RefPtr<Renderer::Effect> effect = object.GetEffect();
    const EffectPass ep = FirstPass(effect.Get());
    const Core::RefPtr<Renderer::ITexture> texture = object.GetTexture();
    // Prepare runs before the object's matrices and arrays are read.
    object.Prepare();
    if (texture)
        r->SetTexture(0, texture);
    ep.Begin();
    r->SetWorldMatrix(*object.GetMatrix());
    r->SetTextureMatrix(0, *object.GetTextureMatrix());
    r->SetColorArray(nullptr);
    r->SetSecondaryColorArray(nullptr);
    r->SetNormalArray(nullptr);
    r->SetVertexArray(object.GetVertices());
    r->SetShortIndexArray(object.GetIndices());
    r->SetTexCoordArray(0, object.GetTexCoords());
    r->SetCurrentColor(object.GetColor());
    r->SetPrimitiveType(object.GetPrimitiveKind());
    const int32_t count = object.GetIndexCount();
    if (count != 0)
        r->DrawRange(0, count - 1);
    r->SetColorArray(nullptr);
    r->SetSecondaryColorArray(nullptr);
    r->SetNormalArray(nullptr);
    r->SetVertexArray(nullptr);
    r->SetIndexArray(nullptr);
    r->SetTexCoordArray(0, nullptr);
    ep.End();
    if (texture)
        r->SetTexture(0, nullptr);
}

void RenderQueue::DrawGui()
{
    // Without a renderer the GUI objects are dropped, so they do not pile up across frames.
    if (!renderer) {
        guiObjects.clear();
        return;
    }
    Renderer::IRenderer* r = renderer;
    std::sort(guiObjects.begin(), guiObjects.end(),
              [](const Core::RefPtr<ScreenObject>& a, const Core::RefPtr<ScreenObject>& b) {
                  return a->GetDepth() < b->GetDepth();
              });
    const Renderer::RendererSettings settings = r->GetSettings();
    const int32_t w = settings.width, h = settings.height;
    SavedArea saved;
    UseWholeWindow(r, w, h, saved);
    const Math::Matrix4 savedView = r->GetViewMatrix();
    const Math::Matrix4 savedProjection = r->GetProjectionMatrix();
    r->SetViewMatrix(Math::Matrix4());
    // Pixel coordinates over the whole window, with (0,0) at one corner and (w,h) at the other.
    r->SetProjectionMatrix(Math::Matrix4::Ortho2D(0, float(w), 0, float(h)));
    for (Core::RefPtr<ScreenObject>& object : guiObjects)
        DrawScreenObject(*object);
    r->SetTextureMatrix(0, Math::Matrix4());
    r->SetProjectionMatrix(savedProjection);
    r->SetViewMatrix(savedView);
    RestoreArea(r, saved);
    // The list is emptied after each draw, so objects must be added again every frame.
    guiObjects.clear();
}

} // namespace Engine
