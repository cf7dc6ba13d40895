#pragma once
// Engine::RenderQueue: the one queue every drawable, viewport and the GUI submit to. The
// scene graph holds it by value; constructing it makes it the instance GetInstance answers.
//
// Sprites hand AddQuad a QuadRecord, a plain copyable record of what their quad draws, into
// the blended (or overlay) list beside that list's render items; the list's depth order
// covers both.
//
// Routing of AddItem:
//   default-quad          -> quad effect + unit quad; overlay list (last viewport only) or blended
//   overlay               -> overlay list, only while the last viewport renders
//   mesh, opaque subset, effect not blended -> opaque list (sorted by effect, mesh, subset)
//   mesh otherwise        -> blended list (sorted by depth, far first)
//   no mesh, points/lines -> blended list; anything else without a mesh is dropped
// Flush order: background quads, opaque list, blended list, overlay list (last viewport).
// The GUI's screen objects are drawn by DrawGui once per frame, after every viewport.
#include <cstddef>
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

// The matrices a plain quad was made from; read only when the quad is drawn on its own.
struct QuadMatrices {
    Math::Matrix4 world;   // the unit quad to the world
    Math::Matrix4 texture; // texture unit 0
};

// A plain textured quad (the unit quad drawn with the queue's quad effect) as the sorted lists
// keep it: its four corners and texture coordinates already moved by its matrices, so a batch
// of quads is copied together rather than computed, and the record is copied rather than
// counted. The corners are the unit quad's (-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5)
// and the texture corners (0, 0), (1, 0), (1, 1), (0, 1), each moved as the driver's own
// matrix product would move it.
struct QuadRecord {
    float corners[4][3];
    float texCoords[4][2];
    Renderer::Color color;
    Renderer::ITexture* texture = nullptr;  // not counted: its holder lives until the flush
    const QuadMatrices* matrices = nullptr; // not owned; must live until the flush
    float depthKey = 0.0f;                  // the world matrix's translation, z
    bool affine = false;                    // both matrices leave w at 1: the corners are exact
};

// Everything before `affine` is compared as bytes: no padding may hide in it.
static_assert(offsetof(QuadRecord, affine) ==
                  sizeof(float) * 20 + sizeof(Renderer::Color) + 2 * sizeof(void*) + sizeof(float),
              "a quad record's fields before its affinity are packed");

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
    // A quad routed as AddItem routes a default-quad item: the overlay list (only in the last
    // viewport, dropped elsewhere) or the blended list.
    // `owner`, when given, is remembered with the blended list's record: see AddKeptQuad.
    void AddQuad(const QuadRecord& quad, bool overlay, const void* owner = nullptr);
    // The blended list's next quad is the record already at that place, as `owner` last
    // added it, and nothing is compared or copied. Refused (false, nothing added) unless
    // the list is at `place` and `owner` wrote the record there last; the caller answers
    // for the record being what the owner would add now.
    bool AddKeptQuad(size_t place, const void* owner);
    // Quads in the blended and overlay lists this frame.
    size_t GetBlendedQuadCount() const { return blendedList.quadCount; }
    size_t GetOverlayQuadCount() const { return overlayList.quadCount; }
    // Fills a record's corners, texture corners, depth key and affinity from its matrices,
    // which it then refers to (colour and texture are the caller's).
    static void PlaceQuad(const QuadMatrices& matrices, QuadRecord& quad);
    void AddScreenQuad(TextRenderContext& quad);
    void AddScreenObject(Core::RefPtr<ScreenObject> object);
    void ClearScreenObjects() { guiObjects.clear(); }

    void Flush();
    void Clear();
    void DrawGui();

    // Whether the viewport being rendered is the last of the frame (overlay items live there).
    static bool IsLastViewport();

    // One entry of a sorted list: an item or a quad record (the other null).
    struct Entry {
        const RenderItem* item;
        const QuadRecord* quad;
    };

    const std::vector<RenderItem>& GetOpaqueItems() const { return opaqueList; }
    // The blended and overlay lists' items and quads, each in the order they were added.
    const std::vector<RenderItem>& GetBlendedItems() const { return blendedList.items; }
    std::vector<QuadRecord> GetBlendedQuads() const { return blendedList.Quads(); }
    const std::vector<RenderItem>& GetOverlayItems() const { return overlayList.items; }
    std::vector<QuadRecord> GetOverlayQuads() const { return overlayList.Quads(); }
    // Items and quads together, in the order a flush draws them once the list is sorted
    // (added order before that).
    std::vector<Entry> GetBlendedEntries() const { return blendedList.Entries(); }
    std::vector<Entry> GetOverlayEntries() const { return overlayList.Entries(); }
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
    void SortBlendedByDepth() { SortByDepth(blendedList); }
    void SortOverlayByDepth() { SortByDepth(overlayList); }

private:
    // How a list's last draw went, kept with the vertices it made: a list whose records and
    // draw order come back unchanged is drawn from them again without copying a corner.
    struct DrawStep {
        enum Kind : uint8_t { Items, QuadAlone, QuadRun } kind;
        uint32_t begin, end;  // positions in draw order
        uint32_t firstVertex; // a run's first vertex in the kept arrays
        Renderer::ITexture* texture;
        Renderer::Color lastColor;
    };

    // A list sorted by depth: items and quad records, each kind in its own array, and the
    // order they were added in as references into those arrays (quads marked by kQuadBit).
    // Quad records stay in their array between frames: a record added at the place holding
    // the same record is not written again, so that an unchanged frame is known as such.
    struct DepthList {
        static constexpr uint32_t kQuadBit = 0x80000000u;
        std::vector<RenderItem> items;
        std::vector<QuadRecord> quads;   // this frame's first quadCount; past them, earlier frames'
        std::vector<const void*> owners; // who added each record last (null: not said)
        size_t quadCount = 0;
        std::vector<uint32_t> added;
        // Positions in `added`, farthest first: the last sort's, kept between frames and
        // tried first, as a scene that did not move sorts the same way every frame.
        std::vector<uint32_t> order;
        bool sorted = false; // `order` is this frame's; otherwise draw in `added` order
        std::vector<float> keys;

        // A record was written since the kept steps and vertices were made.
        bool quadsChanged = true;
        // The last draw: its steps, its references in draw order, whether quads were batched,
        // and the corners of its runs.
        bool keptValid = false;
        bool keptBatching = false;
        std::vector<DrawStep> keptSteps;
        std::vector<uint32_t> keptSequence;
        std::vector<float> keptPositions, keptTexCoords, keptColors;

        size_t Size() const { return added.size(); }
        uint32_t At(size_t i) const { return added[sorted ? order[i] : i]; }
        std::vector<Entry> Entries() const;
        std::vector<QuadRecord> Quads() const
        {
            return std::vector<QuadRecord>(quads.begin(), quads.begin() + std::ptrdiff_t(quadCount));
        }
        void Add(const RenderItem& item);
        void Add(const QuadRecord& quad, const void* owner = nullptr);
        void Clear();
    };

    static void SortByDepth(DepthList& list);
    void DrawItems(std::vector<RenderItem>& list);
    void DrawDepthList(DepthList& list);
    // Makes the list's steps, draw sequence and run vertices again from its records.
    void PlanDepthList(DepthList& list, bool batchQuads);
    // The items drawn one by one, runs of batchable quads among them as one draw each.
    template <class ItemAt> void DrawItemSequence(size_t count, ItemAt itemAt);
    void DrawItem(RenderItem& item);
    void DrawQuadAlone(const QuadRecord& quad);
    bool IsBatchable(const RenderItem& item) const;
    void FillQuadRun(const RenderItem* const* items, size_t count);
    // Draws `count` quads whose six vertices each are in the arrays given.
    void DrawQuadRun(Renderer::Effect* effect, Renderer::ITexture* texture, size_t count,
                     const Renderer::Color& lastColor, bool ignoreView, const float* positions, const float* texCoords,
                     const float* colors);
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
    DepthList overlayList;
    DepthList blendedList;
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
    std::vector<const RenderItem*> runItems;
};

} // namespace Engine
