#pragma once
// Engine::SceneGraph: the root. It owns the process's render queue, remembers the
// renderer and renders the tree once per viewport through a camera. It is also the
// current scene graph that drawables cull against and whose viewport count and index
// decide which viewport draws the overlay items.
#include "engine/scene/Engine_Camera.h"
#include "engine/scene/Engine_Group.h"
#include "engine/scene/Engine_RenderQueue.h"
#include "engine/scene/Engine_Viewport.h"
#include "math/Math_Frustum.h"
#include "renderer/Renderer_Color.h"

namespace Renderer {
class IRenderer;
}

namespace Engine {

class SceneGraph : public Group {
public:
    explicit SceneGraph(Renderer::IRenderer* renderer);
    SceneGraph(const SceneGraph& other);
    ~SceneGraph() override;

    static SceneGraph* GetCurrent();
    // Makes a root and its queue the current ones (null: none).
    static void SetCurrent(SceneGraph* graph);

    Core::Object* Clone() override;
    // The root is written as an empty group: a node saved under it names it as its parent,
    // and that record must read back as a whole group (the root's children are saved by
    // whoever saves them, never through the root, so a saved subtree does not drag the
    // whole scene along).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    const char* GetClassName() const override { return "Engine::Group"; }
    int32_t GetKind() const override { return 5; }
    void Update(float dt) override;
    void Submit() override;
    // The group walk's submissions in its order, through the list of nodes it submits (see
    // drawList).
    void DrawTree() override;

    virtual void Reserved() { }
    virtual void Flush();
    virtual void UpdateScene(float dt);

    void Render(Core::RefPtr<Camera> camera, Core::RefPtr<Viewport> viewport);
    void ClearScreen(const Renderer::Color& color);

    const Math::Frustum& GetFrustum() const { return frustum; }
    // Changes whenever the frustum does, and differs between scene graphs: a test against
    // the frustum can be kept while this stays the same.
    uint64_t GetFrustumVersion() const { return frustumVersion; }
    // The frustum drawables cull against; Render sets the camera's.
    void SetFrustum(const Math::Frustum& next);
    RenderQueue& GetRenderQueue() { return queue; }
    Renderer::IRenderer* GetRenderer() const { return renderer; }

    int32_t viewportCount = 0;
    int32_t currentViewportIndex = 0;

private:
    void NewFrustumVersion();
    void BuildDrawList();

    Math::Frustum frustum;
    uint64_t frustumVersion = 0;
    Math::Matrix4 updatedMatrix; // the matrix of the last update
    // The nodes the group walk submits, in its order: groups showing their bounding volume
    // (their own Submit) and leaves (their DrawTree). Made again when the tree's shape
    // version moves, so a frame's draw reads one list instead of every group of the tree;
    // nothing a draw calls changes the tree.
    struct DrawEntry {
        Node* node;
        const char* readRegion; // what the node's draw reads beyond its first lines
        uint32_t readBytes;
        bool group;
        bool sprite; // a plain sprite, whose draw the walk may keep (see KeptDraw)
    };
    std::vector<DrawEntry> drawList;
    uint64_t drawListShape = 0;

    // What a sprite's last submission did, beside its draw entry, and the draw versions of
    // it and its parent then: while neither version moves (and the scene, frustum, queue,
    // sheets and texture sizes are those of the last walk) the same submission would do the
    // same, so it is repeated from here without reading either node.
    struct KeptDraw {
        enum State : uint8_t { Unknown, Nothing, Quad };
        uint64_t version = 0;
        uint64_t parentVersion = 0;
        uint32_t slot = 0;
        uint32_t parentSlot = 0;
        uint32_t place = 0; // the blended list's record the quad landed on
        State state = Unknown;
    };
    struct KeptContext {
        const RenderQueue* queue = nullptr;
        const SceneGraph* scene = nullptr; // the scene sprites cull against
        uint64_t frustumVersion = 0;
        uint64_t sheetVersion = 0;
        uint64_t textureSizeVersion = 0;
        bool operator==(const KeptContext& o) const
        {
            return queue == o.queue && scene == o.scene && frustumVersion == o.frustumVersion &&
                sheetVersion == o.sheetVersion && textureSizeVersion == o.textureSizeVersion;
        }
    };
    std::vector<KeptDraw> kept;
    KeptContext keptContext;
    // Submits the sprite of entry i again, or repeats its kept submission.
    void DrawSprite(size_t i, RenderQueue* queue, bool contextHolds);
    Renderer::IRenderer* renderer;
    Core::RefPtr<Renderer::Effect> effect;
    RenderQueue queue;
};

} // namespace Engine
