#include "engine/scene/Engine_SceneGraph.h"

#include "engine/scene/Engine_Sprite.h"
#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_Texture.h"

#include <cstring>
#include <typeinfo>

namespace Engine {

namespace {
SceneGraph* g_current = nullptr;
uint64_t g_lastFrustumVersion = 0;
} // namespace

SceneGraph::SceneGraph(Renderer::IRenderer* r) : frustum(), renderer(r)
{
    NewFrustumVersion();
    queue.SetRenderer(renderer);
    g_current = this;
}

void SceneGraph::NewFrustumVersion()
{
    frustumVersion = ++g_lastFrustumVersion;
}

SceneGraph::SceneGraph(const SceneGraph& other)
    : Group(other), viewportCount(other.viewportCount), currentViewportIndex(other.currentViewportIndex), frustum(),
      renderer(other.renderer), effect(Renderer::CreateBoundingVolumeEffect())
{
    NewFrustumVersion();
    queue.SetRenderer(renderer);
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->Visit(this);
    g_current = this;
}

SceneGraph::~SceneGraph()
{
    if (g_current == this)
        g_current = nullptr;
}

SceneGraph* SceneGraph::GetCurrent()
{
    return g_current;
}

void SceneGraph::SetCurrent(SceneGraph* graph)
{
    g_current = graph;
    RenderQueue::SetInstance(graph != nullptr ? &graph->queue : nullptr);
}

Core::Object* SceneGraph::Clone()
{
    return new ("Engine_SceneGraph", 1) SceneGraph(*this);
}

void SceneGraph::Update(float dt)
{
    // Nothing sets the root's matrix but its owner, by hand.
    if (std::memcmp(updatedMatrix.m, GetNodeMatrix().m, sizeof(updatedMatrix.m)) != 0) {
        updatedMatrix = GetNodeMatrix();
        NoteMatrixWritten();
    }
    if (CanSkipUpdate())
        return;
    RunUpdateCallback(dt);
    UpdateControllers(dt);
    boundingVolume.Transform(GetNodeMatrix());
    const bool childrenSettled = UpdateChildren(dt);
    FinishUpdate(childrenSettled && IsQuiet());
}

void SceneGraph::Submit()
{
    if (!GetDrawBoundingVolumeFlag())
        return;
    boundingVolume.RefreshMesh();
    RenderItem item;
    item.effect = effect;
    item.mesh = boundingVolume.GetMesh();
    item.primitiveKind = Renderer::PrimitiveTriangles;
    item.meshSubset = 0;
    if (RenderQueue* current = RenderQueue::GetInstance())
        current->AddItem(item);
}

void SceneGraph::DrawTree()
{
    if (drawListShape != GetTreeShapeVersion()) {
        BuildDrawList();
        drawListShape = GetTreeShapeVersion();
        kept.assign(drawList.size(), KeptDraw());
    }
    RenderQueue* queue = RenderQueue::GetInstance();
    const SceneGraph* current = GetCurrent();
    KeptContext context;
    context.queue = queue;
    context.scene = current;
    context.frustumVersion = current ? current->GetFrustumVersion() : 0;
    context.sheetVersion = SpriteAnimation::GetSheetVersion();
    context.textureSizeVersion = Renderer::GetTextureSizeVersion();
    const bool contextHolds = context == keptContext;
    keptContext = context;
    // The nodes lie scattered through memory and a large scene's do not stay in the caches
    // between frames: what the entries a little further on will read is asked for now, so
    // that it has arrived by their turn. Their parents' matrices (a leaf places itself by its
    // parent's) are asked for nearer, once the entry's own pointer to its parent has come.
    constexpr size_t kAhead = 12, kParentAhead = 6;
    const size_t count = drawList.size();
    const DrawEntry* entries = drawList.data();
    // A sprite whose submission is kept is not read at all, so nothing of it is asked for.
    const KeptDraw* keptDraws = kept.data();
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count && !(contextHolds && keptDraws[i + kAhead].state != KeptDraw::Unknown)) {
            const DrawEntry& ahead = entries[i + kAhead];
            const char* node = reinterpret_cast<const char*>(ahead.node);
            __builtin_prefetch(node);
            __builtin_prefetch(node + 64);
            for (uint32_t offset = 0; offset < ahead.readBytes; offset += 64)
                __builtin_prefetch(ahead.readRegion + offset);
        }
        if (i + kParentAhead < count && !(contextHolds && keptDraws[i + kParentAhead].state != KeptDraw::Unknown)) {
            if (const Node* parent = entries[i + kParentAhead].node->GetParent()) {
                const char* matrix = reinterpret_cast<const char*>(&parent->GetNodeMatrix());
                __builtin_prefetch(matrix);
                __builtin_prefetch(matrix + sizeof(Math::Matrix4) - 1);
            }
        }
        const DrawEntry& entry = entries[i];
        if (entry.sprite && queue)
            DrawSprite(i, queue, contextHolds);
        else if (entry.group)
            entry.node->Submit();
        else
            entry.node->DrawTree();
    }
}

void SceneGraph::DrawSprite(size_t i, RenderQueue* queue, bool contextHolds)
{
    KeptDraw& k = kept[i];
    const uint64_t* versions = Node::GetDrawVersions();
    if (contextHolds && k.state != KeptDraw::Unknown && versions[k.slot] == k.version &&
        versions[k.parentSlot] == k.parentVersion) {
        if (k.state == KeptDraw::Nothing || queue->AddKeptQuad(k.place, drawList[i].node))
            return;
    }
    Node* node = drawList[i].node;
    const size_t blended = queue->GetBlendedQuadCount(), overlay = queue->GetOverlayQuadCount();
    node->DrawTree();
    // A sprite submits at most one quad; an overlay sprite's is not kept (whether it is
    // queued depends on the viewport too).
    const size_t blendedNow = queue->GetBlendedQuadCount();
    if (node->GetOverlayFlag() || queue->GetOverlayQuadCount() != overlay)
        k.state = KeptDraw::Unknown;
    else if (blendedNow == blended)
        k.state = KeptDraw::Nothing;
    else if (blendedNow == blended + 1)
        k.state = KeptDraw::Quad;
    else
        k.state = KeptDraw::Unknown;
    const Node* parent = node->GetParent();
    versions = Node::GetDrawVersions();
    k.slot = node->GetDrawSlot();
    k.parentSlot = parent ? parent->GetDrawSlot() : k.slot;
    k.version = versions[k.slot];
    k.parentVersion = versions[k.parentSlot];
    k.place = uint32_t(blended);
}

void SceneGraph::BuildDrawList()
{
    // Group::DrawTree's walk, from this root: a group submits, then, unless it lies deeper
    // than the walk goes (the root is level 1), walks its children in order.
    drawList.clear();
    std::vector<std::pair<Node*, int>> pending {{this, 1}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        Group* group = node->IsLeaf() ? nullptr : dynamic_cast<Group*>(node);
        if (!group) {
            const void* region = nullptr;
            uint32_t bytes = 0;
            node->GetDrawReadRegion(region, bytes);
            // Only a sprite of that very class: another's draw may do more than a sprite's.
            const bool sprite = typeid(*node) == typeid(Sprite);
            drawList.push_back({node, static_cast<const char*>(region), bytes, false, sprite});
            continue;
        }
        // A group's own Submit draws nothing without its bounding volume shown.
        if (group->GetDrawBoundingVolumeFlag())
            drawList.push_back({group, nullptr, 0, true, false});
        if (level > kMaxTreeDepth)
            continue;
        const std::vector<Core::RefPtr<Node>>& children = group->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it)
                pending.emplace_back(it->Get(), level + 1);
    }
}

void SceneGraph::Flush()
{
    if (RenderQueue* current = RenderQueue::GetInstance()) {
        current->Flush();
        current->Clear();
    }
}

void SceneGraph::UpdateScene(float dt)
{
    g_current = this;
    Update(dt);
}

void SceneGraph::Render(Core::RefPtr<Camera> camera, Core::RefPtr<Viewport> viewport)
{
    RenderQueue* current = RenderQueue::GetInstance();
    // An empty viewport has no aspect ratio to project with.
    if (!camera || !viewport || !renderer || !current || viewport->width <= 0 || viewport->height <= 0)
        return;
    current->SetCamera(camera);
    viewport->Begin(renderer);
    camera->Apply(renderer, viewport->width, viewport->height);
    SetFrustum(camera->GetFrustum());
    Draw(&frustum);
    viewport->Clear(renderer);
    viewport->DrawBackground();
    Flush();
    camera->Restore(renderer);
    viewport->End(renderer);
}

void SceneGraph::SetFrustum(const Math::Frustum& next)
{
    // Every float of it, compared as bits: a frustum that is the same to the last bit gives
    // every test the same answer.
    if (std::memcmp(&next, &frustum, sizeof(frustum)) == 0)
        return;
    frustum = next;
    NewFrustumVersion();
}

void SceneGraph::ClearScreen(const Renderer::Color& color)
{
    if (!renderer)
        return;
    const Renderer::RendererSettings settings = renderer->GetSettings();
    Viewport whole(0, 0, settings.width, settings.height, 0);
    whole.Begin(renderer);
    whole.SetClearColor(color);
    whole.ClearColor(renderer);
    whole.End(renderer);
}

void SceneGraph::SaveToFile(Core::File& file)
{
    Node::SaveToFile(file);
    file.WriteUInt32(0);
}

void SceneGraph::LoadFromFile(Core::File& file)
{
    Node::LoadFromFile(file);
    if (file.ReadUInt32() != 0)
        file.MarkFailed();
}

} // namespace Engine
