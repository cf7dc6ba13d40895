// Sprite playback over time (frame choice, looping, speed, stop and restart), the frame's
// cell in the sheet, flips, culling and the loop range clamped into the frames.
#include "SceneTestSupport.h"

#include "engine/scene/Engine_Camera.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "engine/scene/Engine_Sprite.h"
#include "engine/scene/Engine_TransformationGroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>

using namespace Engine;

namespace {

// Each call builds its own animation: three 64 × 32 frames along the top row of a 256 × 64 sheet,
// each lasting 0.1 s. The loop range is set after construction, so table cases can pass a start of
// 7 or an end of 9. Those lie past the last index, 2, and the playback table expects the sprite to
// clamp them.
Core::RefPtr<SpriteAnimation> ThreeFrames(int32_t loopStart = 0, int32_t loopEnd = 2)
{
    std::vector<SpriteFrame> frames{{0, 0, 0.1f}, {1, 0, 0.1f}, {2, 0, 0.1f}};
    Core::RefPtr<SpriteAnimation> a(new SpriteAnimation(SceneTest::Texture(256, 64), 64, 32, frames));
    a->SetLoopStartingFrame(loopStart);
    a->SetLoopEndingFrame(loopEnd);
    return a;
}

// A camera 500 above the origin looking down, and one sprite in a group of its own.
struct SpriteUnderCamera {
    SceneGraph root{nullptr};
    Core::RefPtr<TransformationGroup> eye{new TransformationGroup()};
    Core::RefPtr<Camera> camera{new Camera(45, 1, 10000)};
    Core::RefPtr<TransformationGroup> place{new TransformationGroup()};
    // The default animation's 64 × 32 frame size is what the culling test's box positions scale
    // by.
    Core::RefPtr<Sprite> sprite{new Sprite({ThreeFrames()})};

    SpriteUnderCamera()
    {
        root.viewportCount = 1;
        // The sprite stays at the origin, so with no other move it lies straight ahead of this
        // camera.
        eye->SetMatrix(Math::Matrix4::Translation(0, 0, 500));
        eye->AddChild(camera);
        place->AddChild(sprite);
        root.AddChild(eye);
        root.AddChild(place);
    }
};

// One Update of a playback case: the time passed in, then the frame index, end flag and playing
// flag expected after it.
struct Step {
    float dt;
    uint32_t frame;
    bool end;
    bool playing;
};

// The loop range goes to ThreeFrames. The steps run in order on one sprite, so each step's
// expectations depend on the steps before it.
struct PlaybackCase {
    const char* what;
    bool loop;
    float speed;
    int32_t loopStart, loopEnd;
    std::vector<Step> steps;
};

// Test names show the case, not the bytes of the record.
void PrintTo(const PlaybackCase& c, std::ostream* out)
{
    *out << c.what;
}


class SpritePlayback : public testing::TestWithParam<PlaybackCase> {};

TEST_P(SpritePlayback, FramesFollowTheTable)
{
    const PlaybackCase& c = GetParam();
    // A new sprite per case, so no timer or frame carries over from another case.
    Sprite sprite({ThreeFrames(c.loopStart, c.loopEnd)});
    sprite.SetLoop(c.loop);
    sprite.SetAnimationSpeed(c.speed);
    // Every case starts playing from frame 0 with an empty timer before its first Update.
    sprite.Play(true);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        sprite.Update(s.dt);
        EXPECT_EQ(s.frame, sprite.GetCurrentFrameIndex()) << c.what << ", step " << i;
        EXPECT_EQ(s.end, sprite.IsEndOfAnimation()) << c.what << ", step " << i;
        EXPECT_EQ(s.playing, sprite.IsPlaying()) << c.what << ", step " << i;
    }
}

// Trace with 0.1 s frames and 0.15 s steps. Each update passes the delay once, so the frame goes
// 0, 1, 2. The third update wraps to the loop start and sets the end flag for that update only.
// With speed 2, 0.05 s counts as 0.1, which only equals the delay. The second 0.05 s brings the
// total to 0.2, past the delay, and advances the frame. A 5 s step still moves only one frame.
const PlaybackCase kPlayback[] = {
    {"loop wraps with the end flag for one update", true, 1.0f, 0, 2,
     {{0.15f, 1, false, true}, {0.15f, 2, false, true}, {0.15f, 0, true, true}, {0.15f, 1, false, true}}},
    {"without loop playback stops on the last frame", false, 1.0f, 0, 2,
     {{0.15f, 1, false, true}, {0.15f, 2, false, true}, {0.15f, 2, true, false}, {0.15f, 2, true, false}}},
    {"a timer equal to the delay does not advance", true, 1.0f, 0, 2,
     {{0.1f, 0, false, true}, {0.01f, 1, false, true}}},
    {"speed 2 doubles the time", true, 2.0f, 0, 2, {{0.05f, 0, false, true}, {0.05f, 1, false, true}}},
    {"at most one frame per update", true, 1.0f, 0, 2, {{5.0f, 1, false, true}}},
    {"loop range 1 to 2 wraps to 1", true, 1.0f, 1, 2,
     {{0.15f, 1, false, true}, {0.15f, 2, false, true}, {0.15f, 1, true, true}}},
    {"loop end past the last frame is cut at the last frame", true, 1.0f, 0, 9,
     {{0.15f, 1, false, true}, {0.15f, 2, false, true}, {0.15f, 0, true, true}}},
    {"loop start past the last frame wraps to the first", true, 1.0f, 7, 2,
     {{0.15f, 1, false, true}, {0.15f, 2, false, true}, {0.15f, 0, true, true}}},
};

INSTANTIATE_TEST_SUITE_P(Table, SpritePlayback, testing::ValuesIn(kPlayback));

TEST(Sprite, PlayAfterTheEndRestartsAtTheFirstFrame)
{
    Sprite sprite({ThreeFrames()});
    sprite.SetLoop(false);
    sprite.Play(true);
    // Three 0.15 s updates reach frame 2 and then the end, which stops a non-looping sprite (see
    // the second table case).
    for (int i = 0; i < 3; ++i)
        sprite.Update(0.15f);
    ASSERT_TRUE(sprite.IsEndOfAnimation());
    ASSERT_FALSE(sprite.IsPlaying());
    sprite.Play(true);
    EXPECT_EQ(0u, sprite.GetCurrentFrameIndex());
    EXPECT_TRUE(sprite.IsPlaying());
    sprite.Pause();
    EXPECT_TRUE(sprite.IsPaused());
    // A whole second is ten frame delays; the frame staying at 0 shows a paused sprite ignores
    // Update.
    sprite.Update(1.0f);
    EXPECT_EQ(0u, sprite.GetCurrentFrameIndex());
}

TEST(Sprite, AnimationChoice)
{
    Core::RefPtr<SpriteAnimation> idle = ThreeFrames(), run = ThreeFrames();
    idle->SetName(Core::String("idle"));
    run->SetName(Core::String("run"));
    Sprite sprite({idle, run});
    sprite.Play(true);
    // After 0.15 s animation 0 is on frame 1. Switching to a different animation, even unforced,
    // starts it at frame 0.
    sprite.Update(0.15f);
    sprite.SetCurrentAnimationIndex(1, false);
    EXPECT_EQ(1u, sprite.GetCurrentAnimationIndex());
    EXPECT_EQ(0u, sprite.GetCurrentFrameIndex());
    sprite.Update(0.15f);
    sprite.SetCurrentAnimationIndex(1, false); // already current: nothing
    EXPECT_EQ(1u, sprite.GetCurrentFrameIndex());
    sprite.SetCurrentAnimationIndex(1, true); // forced: restarts
    EXPECT_EQ(0u, sprite.GetCurrentFrameIndex());
    // A forced restart clears the timer as well as the frame.
    EXPECT_EQ(0.0f, sprite.GetTimer());
    sprite.SetCurrentAnimationIndex(5, true); // out of range: ignored
    EXPECT_EQ(1u, sprite.GetCurrentAnimationIndex());
    sprite.SetCurrentAnimationName(Core::String("missing"), false); // unknown name: animation 0
    EXPECT_EQ(0u, sprite.GetCurrentAnimationIndex());
    EXPECT_EQ(Core::String("idle"), sprite.GetCurrentAnimationName());
    sprite.SetCurrentFrameIndex(3, true); // past the last frame: ignored
    EXPECT_EQ(0u, sprite.GetCurrentFrameIndex());
    // With three frames the last index is 2, whatever the previous index request did.
    sprite.GoToLastFrame(false);
    EXPECT_EQ(2u, sprite.GetCurrentFrameIndex());
}

TEST(Sprite, TextureMatrixSelectsTheFrameCell)
{
    // 64 × 32 frames on a 256 × 64 sheet: column 3, row 1 -> u 0.25, v 0.5, offset (0.75, 0.5).
    std::vector<SpriteFrame> frames{{3, 1, 0.1f}, {256 + 3, 1, 0.1f}};
    Sprite sprite({Core::RefPtr<SpriteAnimation>(new SpriteAnimation(SceneTest::Texture(256, 64), 64, 32, frames))});
    Math::Matrix4 m;
    sprite.GetTextureMatrix(m);
    // The unit square's two corners map to the cell's corners: (0.75, 0.5) plus the cell size
    // (0.25, 0.5) gives (1, 1).
    const Math::Vector4D low = m.TransformPoint(0, 0, 0), high = m.TransformPoint(1, 1, 0);
    EXPECT_FLOAT_EQ(0.75f, low.x);
    EXPECT_FLOAT_EQ(0.5f, low.y);
    EXPECT_FLOAT_EQ(1.0f, high.x);
    EXPECT_FLOAT_EQ(1.0f, high.y);
    // Only the low 8 bits of the column count: 259 selects column 3 again.
    sprite.SetCurrentFrameIndex(1, true);
    Math::Matrix4 again;
    sprite.GetTextureMatrix(again);
    EXPECT_FLOAT_EQ(0.75f, again.TransformPoint(0, 0, 0).x);
}

TEST(Sprite, SubmitQueuesOneQuadScaledByTheFrameAndFlips)
{
    SceneGraph root(nullptr);
    Core::RefPtr<TransformationGroup> place(new TransformationGroup());
    place->SetMatrix(Math::Matrix4::Translation(100, 50, 0));
    Core::RefPtr<Sprite> sprite(new Sprite({ThreeFrames()}));
    sprite->SetOpacity(0.25f);
    sprite->SetColor(Renderer::Color(1, 0.5f, 0, 0.9f));
    root.AddChild(place);
    place->AddChild(sprite);
    // The group's (100, 50) translation must be in the world matrix before the draw reads it.
    root.UpdateScene(0);

    const struct {
        bool h, v;
        float sx, sy;
    } flips[] = {{false, false, 64, 32}, {true, false, -64, 32}, {false, true, 64, -32}, {true, true, -64, -32}};
    for (const auto& f : flips) {
        sprite->SetFlipHorizontal(f.h);
        sprite->SetFlipVertical(f.v);
        root.GetRenderQueue().Clear();
        root.DrawTree();
        // A sprite goes to the quad lists, not to the item lists that meshes use.
        EXPECT_TRUE(root.GetRenderQueue().GetBlendedItems().empty());
        const std::vector<QuadRecord>& quads = root.GetRenderQueue().GetBlendedQuads();
        ASSERT_EQ(1u, quads.size());
        const QuadRecord& quad = quads[0];
        const Math::Matrix4& world = quad.matrices->world;
        EXPECT_EQ(f.sx, world.At(0, 0));
        EXPECT_EQ(f.sy, world.At(1, 1));
        EXPECT_EQ(100.0f, world.At(0, 3));
        // The corners the batch copies: the unit quad's first corner scaled and moved there.
        EXPECT_EQ(100.0f - 0.5f * f.sx, quad.corners[0][0]);
        EXPECT_EQ(50.0f - 0.5f * f.sy, quad.corners[0][1]);
        // Corner 2 is the opposite corner in x: 100 + 32 = 132 unflipped, 100 − 32 = 68 flipped
        // across.
        EXPECT_EQ(100.0f + 0.5f * f.sx, quad.corners[2][0]);
        EXPECT_EQ(Renderer::Color(1, 0.5f, 0, 0.25f), quad.color); // alpha is the opacity
        EXPECT_EQ(sprite->GetCurrentAnimation()->GetTexture().Get(), quad.texture);
    }

    root.GetRenderQueue().Clear();
    // A hidden sprite queues nothing at all.
    sprite->SetVisible(false, false);
    root.DrawTree();
    EXPECT_TRUE(root.GetRenderQueue().GetBlendedQuads().empty());
}

// Compares bit for bit with memcmp, so any rounding difference between the kept and the fresh quad
// fails the test. The matrices are compared through the records' pointers by content, not by
// pointer.
bool SameQuad(const QuadRecord& a, const QuadRecord& b)
{
    return std::memcmp(a.corners, b.corners, sizeof(a.corners)) == 0 &&
        std::memcmp(a.texCoords, b.texCoords, sizeof(a.texCoords)) == 0 &&
        std::memcmp(&a.color, &b.color, sizeof(a.color)) == 0 && a.texture == b.texture &&
        std::memcmp(&a.depthKey, &b.depthKey, sizeof(a.depthKey)) == 0 && a.affine == b.affine &&
        std::memcmp(a.matrices->world.m, b.matrices->world.m, sizeof(a.matrices->world.m)) == 0 &&
        std::memcmp(a.matrices->texture.m, b.matrices->texture.m, sizeof(a.matrices->texture.m)) == 0;
}

// A sprite keeps its quad between frames while nothing it is made from changes. After each
// change (or none) the quad it submits must be, bit for bit, the one a new copy of it makes
// from scratch.
TEST(Sprite, KeptQuadIsTheQuadAFreshCopyMakes)
{
    SceneGraph root(nullptr);
    Core::RefPtr<TransformationGroup> place(new TransformationGroup());
    place->SetMatrix(Math::Matrix4::Translation(100, 50, -3));
    std::vector<SpriteFrame> wide {{1, 1, 0.1f}};
    // The second animation differs in sheet (128 × 128), frame size (32 × 48) and cell, so
    // switching to it changes every input of the quad at once.
    Core::RefPtr<SpriteAnimation> other(new SpriteAnimation(SceneTest::Texture(128, 128), 32, 48, wide));
    Core::RefPtr<Sprite> sprite(new Sprite({ThreeFrames(), other}));
    root.AddChild(place);
    place->AddChild(sprite);
    root.UpdateScene(0);
    Math::Matrix4 projective = Math::Matrix4::Translation(5, 6, 7);
    // A nonzero entry in the bottom row makes the matrix projective.
    projective.At(3, 0) = 0.001f;

    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"first draw", [] {}},
        {"nothing changed", [] {}},
        {"the group moves",
         [&] {
             // The rotation makes the world matrix more than a translation, so a quad built from a
             // stale matrix would differ in every corner.
             place->SetMatrix(Math::Matrix4::Translation(-7, 9, 2) * Math::Matrix4::RotationZ(33));
             // UpdateScene carries the new group matrix into the world matrix; the later steps use
             // SetNodeMatrix without it.
             root.UpdateScene(0);
         }},
        {"the colour", [&] { sprite->SetColor(Renderer::Color(0.25f, 0.5f, 1, 0.1f)); }},
        {"the opacity", [&] { sprite->SetOpacity(0.3f); }},
        {"flipped across", [&] { sprite->SetFlipHorizontal(true); }},
        {"flipped up", [&] { sprite->SetFlipVertical(true); }},
        {"another frame", [&] { sprite->SetCurrentFrameIndex(2, true); }},
        {"another animation, sheet and frame size", [&] { sprite->SetCurrentAnimationIndex(1, true); }},
        {"played on", [&] {
             sprite->SetCurrentAnimationIndex(0, true);
             sprite->Play(true);
             // 0.15 s passes the 0.1 s delay, so the sprite moves to frame 1 while already drawn
             // once.
             sprite->UpdateAnimation(0.15f);
         }},
        {"the parent's matrix written without an update", [&] { place->SetNodeMatrix(Math::Matrix4::Scale(2, 3, 1)); }},
        {"a projective parent", [&] { place->SetNodeMatrix(projective); }},
        {"back to plain", [&] { place->SetNodeMatrix(Math::Matrix4()); }},
    };
    RenderQueue& queue = root.GetRenderQueue();
    for (const auto& step : steps) {
        step.change();
        // Cleared each step so the queue holds exactly two records: the kept sprite's first, then
        // the copy's.
        queue.Clear();
        sprite->Submit();
        // The copy is made after the change, so it builds its quad from the same state with
        // nothing kept.
        Core::RefPtr<Sprite> fresh(static_cast<Sprite*>(sprite->Clone()));
        fresh->Submit();
        const std::vector<QuadRecord>& quads = queue.GetBlendedQuads();
        ASSERT_EQ(2u, quads.size()) << step.what;
        EXPECT_TRUE(SameQuad(quads[0], quads[1])) << step.what;
        // A projective matrix leaves its quad out of batches: its corners would not be exact.
        EXPECT_EQ(std::strcmp(step.what, "a projective parent") != 0, quads[0].affine) << step.what;
    }
}

TEST(Sprite, CulledOutsideTheFrustumUnlessOverlay)
{
    SpriteUnderCamera scene;
    SceneGraph& root = scene.root;
    Camera* camera = scene.camera.Get();
    Sprite* sprite = scene.sprite.Get();
    TransformationGroup* far = scene.place.Get();
    // At x 5000 with the camera 500 away, the sprite lies far outside a 45° view.
    far->SetMatrix(Math::Matrix4::Translation(5000, 0, 0));
    root.UpdateScene(0);
    // The root's frustum as a render of a 400 × 300 viewport would set it.
    Math::Frustum frustum;
    // SetupProjection only fills the frustum; the root does not get it until SetFrustum.
    camera->SetupProjection(frustum, 400, 300);
    root.SetFrustum(frustum);

    root.DrawTree();
    EXPECT_TRUE(root.GetRenderQueue().GetBlendedQuads().empty());
    sprite->SetOverlayFlag(true);
    root.DrawTree();
    // The queue is not cleared between draws. The counts still hold because the culled draw above
    // queued nothing.
    EXPECT_EQ(1u, root.GetRenderQueue().GetOverlayQuads().size());
    far->SetMatrix(Math::Matrix4::Translation(0, 0, 0));
    sprite->SetOverlayFlag(false);
    root.UpdateScene(0);
    root.DrawTree();
    // Back at the origin and no longer overlay, the sprite is drawn as a blended quad again.
    EXPECT_EQ(1u, root.GetRenderQueue().GetBlendedQuads().size());
}

// A sprite keeps its last frustum test while its world matrix, the scene's frustum and its
// bounding volume stay the same. Each step changes one of them (or nothing) and the sprite
// must be drawn, or culled, and its world box be, as a first test would make them.
// A walk over the scene repeats what a still sprite submitted last without reading it again.
// After each kind of change (or none) the walk must queue, record for record and in order,
// what a fresh copy of the whole scene queues.
TEST(Sprite, WalkQueuesWhatAFreshCopyOfTheSceneQueues)
{
    SpriteUnderCamera scene;
    SceneGraph& root = scene.root;
    Sprite* sprite = scene.sprite.Get();
    TransformationGroup* place = scene.place.Get();
    // Sprites before and after it in the walk, and another group to move it under.
    Core::RefPtr<Sprite> first(new Sprite({ThreeFrames()}));
    Core::RefPtr<Sprite> last(new Sprite({ThreeFrames()}));
    Core::RefPtr<TransformationGroup> other(new TransformationGroup());
    other->SetMatrix(Math::Matrix4::Translation(-40, 10, -2));
    // A different opacity gives this sprite a record that differs from its neighbour's.
    first->SetOpacity(0.5f);
    place->SetMatrix(Math::Matrix4::Translation(30, 20, -1));
    root.AddChild(other);
    other->AddChild(last);
    root.UpdateScene(0);
    // Removing and re-adding the sprite after first puts it second in its group's walk.
    scene.place->RemoveChild(scene.sprite);
    place->AddChild(first);
    place->AddChild(scene.sprite);
    Math::Frustum view;
    root.UpdateScene(0);
    scene.camera->SetupProjection(view, 400, 300);

    struct Queued {
        std::vector<QuadRecord> blended, overlay;
    };
    // Each draw makes its own graph current, updates it and uses the same view. The records are
    // copied out before the queue is cleared again.
    auto draw = [&view](SceneGraph& graph) {
        SceneGraph::SetCurrent(&graph);
        graph.UpdateScene(0);
        graph.SetFrustum(view);
        RenderQueue& queue = graph.GetRenderQueue();
        queue.Clear();
        graph.DrawTree();
        return Queued {queue.GetBlendedQuads(), queue.GetOverlayQuads()};
    };
    // A stream the "its sheet read in again" step hands to the animation's LoadFromFile. The same
    // bytes are read each time that step runs.
    Core::MemoryFile sheet;
    sheet.WriteUInt32(1);
    sheet.WriteInt32(3);
    sheet.WriteInt32(1);
    sheet.WriteFloat(0.1f);
    Core::WriteString(sheet, Core::String("wider"));
    Core::WriteString(sheet, Core::String(""));
    for (int32_t value : {0, 0, 48, 24})
        sheet.WriteInt32(value);

    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"first walk", [] {}},
        {"nothing changed", [] {}},
        {"its group moves", [&] { place->SetMatrix(Math::Matrix4::Translation(-7, 9, 2) * Math::Matrix4::RotationZ(33)); }},
        {"hidden", [&] { sprite->SetVisible(false, false); }},
        {"shown", [&] { sprite->SetVisible(true, false); }},
        {"overlay", [&] { sprite->SetOverlayFlag(true); }},
        {"not overlay", [&] { sprite->SetOverlayFlag(false); }},
        {"another frame", [&] { sprite->SetCurrentFrameIndex(2, true); }},
        {"played on",
         [&] {
             sprite->Play(true);
             sprite->UpdateAnimation(0.15f);
         }},
        {"still again", [&] { sprite->Play(false); }},
        {"the colour", [&] { sprite->SetColor(Renderer::Color(0.25f, 0.5f, 1, 0.1f)); }},
        {"flipped", [&] { sprite->SetFlipHorizontal(true); }},
        {"its box put far off", [&] { sprite->GetBoundingVolume().SetBox(MakeBox(9000, 0, -1, 9001, 1, 0)); }},
        {"its sheet read in again",
         [&] {
             Core::MemoryFile in(sheet.GetData(), size_t(sheet.GetSize()));
             sprite->GetAnimation(0)->LoadFromFile(in);
         }},
        {"the sprite before it hidden", [&] { first->SetVisible(false, false); }},
        {"moved under another group",
         [&] {
             place->RemoveChild(scene.sprite);
             other->AddChild(scene.sprite);
         }},
        {"the new group moves", [&] { other->SetMatrix(Math::Matrix4::Translation(15, -5, 0)); }},
        {"nothing changed again", [] {}},
        {"removed", [&] { other->RemoveChild(scene.sprite); }},
    };
    for (const auto& step : steps) {
        // A frame before the change (making the copy below reshapes every tree, and a walk
        // keeps nothing across that).
        draw(root);
        step.change();
        const Queued walked = draw(root);
        // The copy is made after the change, so it holds nothing kept from earlier walks.
        Core::RefPtr<SceneGraph> fresh(static_cast<SceneGraph*>(root.Clone()));
        // The copy stays until the records, which point into its sprites, are compared.
        const Queued made = draw(*fresh);
        // Makes the root current again before the next step draws it.
        SceneGraph::SetCurrent(&root);
        // Sizes first, so the loops below never index past a shorter list.
        ASSERT_EQ(made.blended.size(), walked.blended.size()) << step.what;
        ASSERT_EQ(made.overlay.size(), walked.overlay.size()) << step.what;
        for (size_t i = 0; i < made.blended.size(); ++i)
            EXPECT_TRUE(SameQuad(made.blended[i], walked.blended[i])) << step.what << ", quad " << i;
        for (size_t i = 0; i < made.overlay.size(); ++i)
            EXPECT_TRUE(SameQuad(made.overlay[i], walked.overlay[i])) << step.what << ", overlay quad " << i;
    }
}

TEST(Sprite, KeptCullingFollowsTheFrustumTheMatrixAndTheBox)
{
    SpriteUnderCamera scene;
    SceneGraph& root = scene.root;
    Camera* camera = scene.camera.Get();
    Sprite* sprite = scene.sprite.Get();
    TransformationGroup* place = scene.place.Get();
    TransformationGroup* eye = scene.eye.Get();
    root.UpdateScene(0);
    // "ahead" is taken with the eye at the origin. "aside" is taken after the eye moves 9000 along
    // x and the scene updates, so it looks at a region that does not contain the sprite.
    Math::Frustum ahead, aside;
    camera->SetupProjection(ahead, 400, 300);
    eye->SetMatrix(Math::Matrix4::Translation(9000, 0, 500));
    root.UpdateScene(0);
    camera->SetupProjection(aside, 400, 300);
    root.SetFrustum(ahead);

    // The sprite's own box, kept so the "and back" step can restore it.
    const Math::Box3D unit = sprite->GetBoundingVolume().GetLocalBox();
    const Math::Box3D farOff = MakeBox(9000, -0.5f, -1, 9001, 0.5f, 0);
    const struct {
        const char* what;
        std::function<void()> change;
        bool drawn;
        float boxX; // the world box's first corner, x: where the box was last moved to
    } steps[] = {
        {"in view", [] {}, true, 32},
        {"nothing changed", [] {}, true, 32},
        {"the frustum looks elsewhere", [&] { root.SetFrustum(aside); }, false, 32},
        {"and back", [&] { root.SetFrustum(ahead); }, true, 32},
        {"the sprite's group moves away",
         [&] {
             place->SetMatrix(Math::Matrix4::Translation(20000, 0, 0));
             root.UpdateScene(0);
         },
         false, 20032},
        {"and back",
         [&] {
             place->SetMatrix(Math::Matrix4());
             root.UpdateScene(0);
         },
         true, 32},
        {"its box is put far off", [&] { sprite->GetBoundingVolume().SetBox(farOff); }, false, 64 * 9001},
        {"and back", [&] { sprite->GetBoundingVolume().SetBox(unit); }, true, 32},
        // The group's next matrix, not yet updated into its world matrix: the viewport test
        // moves the box there, the draw moves it back.
        {"a viewport test moved the box",
         [&] {
             place->SetMatrix(Math::Matrix4::Translation(20000, 0, 0));
             Math::Box3D box;
             sprite->GetFrameTransform(box);
             place->SetMatrix(Math::Matrix4());
         },
         true, 32},
    };
    for (const auto& step : steps) {
        step.change();
        root.GetRenderQueue().Clear();
        root.DrawTree();
        EXPECT_EQ(step.drawn ? 1u : 0u, root.GetRenderQueue().GetBlendedQuads().size()) << step.what;
        // The expected x is the group's x plus 64 (the frame width) times the box's x: 32 at the
        // origin, 20000 + 32 moved away, and 64 × 9001 for the far box.
        EXPECT_EQ(step.boxX, sprite->GetBoundingVolume().GetWorldBox().corners[0].x) << step.what;
    }
}

} // namespace
