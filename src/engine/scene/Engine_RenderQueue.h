#pragma once
// Engine::RenderQueue: the one queue every drawable, viewport and the GUI submit to. The
// scene graph holds it by value; constructing it makes it the instance GetInstance answers.
//
// Routing of AddItem:
//   default-quad          -> quad effect + unit quad; overlay list (last viewport only) or blended
//   overlay               -> overlay list, only while the last viewport renders
//   mesh, opaque subset, effect not blended -> opaque list (sorted by effect, mesh, subset)
//   mesh otherwise        -> blended list (sorted by depth, far first)
//   no mesh, points/lines -> blended list; anything else without a mesh is dropped
// Flush order: background quads, opaque list, blended list, overlay list (last viewport).
// The GUI's screen objects are drawn by DrawGui once per frame, after every viewport.
#include <vector>

#include "core/Core_RefPtr.h"
#include "engine/scene/Engine_RenderItem.h"
#include "engine/scene/Engine_ScreenObject.h"
#include "engine/scene/Engine_TextRenderContext.h"
#include "renderer/Renderer_ParticleEffect.h"

namespace Renderer {
class IRenderer;
}

namespace Engine {

class Camera;

class RenderQueue {
public:
    RenderQueue();
    ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    static RenderQueue* GetInstance();
    static void SetInstance(RenderQueue* queue);

    void SetRenderer(Renderer::IRenderer* renderer) { this->renderer = renderer; }
    Renderer::IRenderer* GetRenderer() const { return renderer; }
    void SetCamera(Core::RefPtr<Camera> camera);

    void AddItem(RenderItem& item);
    // A default-quad item routed as AddItem routes one (overlay: only in the last viewport),
    // made in place in its list with the quad effect and unit quad; null when it is dropped.
    // The caller fills in its matrices, colour and texture.
    RenderItem* AddDefaultQuad(bool overlay);
    void AddScreenQuad(TextRenderContext& quad);
    void AddScreenObject(Core::RefPtr<ScreenObject> object);
    void ClearScreenObjects() { guiObjects.clear(); }

    void Flush();
    void Clear();
    void DrawGui();

    // Whether the viewport being rendered is the last of the frame (overlay items live there).
    static bool IsLastViewport();

    const std::vector<RenderItem>& GetOpaqueItems() const { return opaqueList; }
    const std::vector<RenderItem>& GetBlendedItems() const { return blendedList; }
    const std::vector<RenderItem>& GetOverlayItems() const { return overlayList; }
    const std::vector<TextRenderContext>& GetBackgroundQuads() const { return backgroundQuads; }
    const std::vector<Core::RefPtr<ScreenObject>>& GetGuiObjects() const { return guiObjects; }
    const Core::RefPtr<Mesh>& GetUnitQuad() const { return unitQuad; }
    const Core::RefPtr<Renderer::Effect>& GetQuadEffect() const { return quadEffect; }
    const Core::RefPtr<Renderer::Effect>& GetLineEffect() const { return lineEffect; }
    const Core::RefPtr<Renderer::Effect>& GetPointEffect() const { return pointEffect; }
    const Core::RefPtr<Renderer::Effect>& GetScreenQuadEffect() const { return screenQuadEffect; }
    const Core::RefPtr<Renderer::ParticleEffect>& GetParticleEffect() const { return particleEffect; }

    // Runs of consecutive plain sprite quads that share effect, texture and view go to the
    // driver as one draw (on by default); off, every item is its own draw. The pictures agree.
    void SetBatching(bool on) { batching = on; }
    bool GetBatching() const { return batching; }

    void SortOpaqueByState();
    void SortBlendedByDepth() { SortByDepth(blendedList, blendedOrder); }
    void SortOverlayByDepth() { SortByDepth(overlayList, overlayOrder); }

private:
    // `order` is the list's last sorted order, tried first: a scene that did not move sorts
    // the same way every frame.
    static void SortByDepth(std::vector<RenderItem>& list, std::vector<uint32_t>& order);
    void DrawItems(std::vector<RenderItem>& list);
    bool IsBatchable(const RenderItem& item) const;
    void DrawQuadRun(const RenderItem* first, size_t count);
    void DrawBackgroundQuads();
    void DrawOverlayItems();
    void DrawLineItems();
    void DrawPointItems();
    void DrawScreenQuads();
    void DrawScreenObjects();
    void DrawScreenObject(ScreenObject& object);

    Renderer::IRenderer* renderer = nullptr;
    Core::RefPtr<Camera> camera;
    std::vector<RenderItem> opaqueList;
    std::vector<RenderItem> overlayList;
    std::vector<RenderItem> blendedList;
    std::vector<RenderItem> lineItems;
    std::vector<RenderItem> pointItems;
    std::vector<TextRenderContext> screenQuads;
    std::vector<Core::RefPtr<ScreenObject>> sceneObjects;
    std::vector<Core::RefPtr<ScreenObject>> guiObjects;
    std::vector<TextRenderContext> backgroundQuads;
    Core::RefPtr<Renderer::Effect> lineEffect;
    Core::RefPtr<Renderer::Effect> pointEffect;
    Core::RefPtr<Renderer::Effect> quadEffect;
    Core::RefPtr<Renderer::Effect> screenQuadEffect;
    Core::RefPtr<Renderer::ParticleEffect> particleEffect;
    Core::RefPtr<Mesh> unitQuad;
    bool batching = true;
    // A run's vertices, kept between frames so a steady scene allocates nothing.
    std::vector<float> runPositions, runTexCoords, runColors;
    std::vector<uint32_t> blendedOrder, overlayOrder;
};

} // namespace Engine
