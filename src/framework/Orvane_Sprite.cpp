/*
 * Sprite is a game object that shows an Engine::Sprite, built from SpriteAnimation sheets, as a
 * child of its scene node, and passes animation controls through to it, answering false or 0 when
 * there is none. Each Update hands the current animation index, frame index and flips to the
 * collision proxy and refreshes the collision display before the game object's own update. The
 * collision display is a pool of Line and Circle objects plus four bounding edges, added to the
 * sprite's layer, reused frame after frame and destroyed when hidden. SaveToFile and LoadFromFile
 * share one field order, and the loader checks each count against a limit and the bytes left.
 */
#include "framework/Orvane_Sprite.h"

#include <algorithm>

#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Rect.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "framework/Internal_KindsServices.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Circle.h"
#include "framework/Orvane_Game.h"
#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "framework/Orvane_Line.h"
#include "framework/Orvane_Viewport.h"
#include "math/Math_Box3D.h"
#include "math/Math_Frustum.h"
#include "math/Math_Vector4D.h"

namespace Orvane {

namespace {

// The display objects sit just above the sprite.
constexpr float kDisplayLift = 0.1f;

// Applies all four colour components as the object's modulation colour; every display line and
// circle is tinted through this.
void Colour(GameObject& object, const Renderer::Color& c)
{
    object.SetModulationColor(c.r, c.g, c.b, c.a);
}
} // namespace

Sprite::Sprite() = default;

// Null entries are skipped, so the engine sprite can hold fewer animations than were passed, and
// animation indices then shift down.
Sprite::Sprite(const std::vector<Core::RefPtr<SpriteAnimation>>& animations)
{
    std::vector<Core::RefPtr<Engine::SpriteAnimation>> scene;
    scene.reserve(animations.size());
    for (const Core::RefPtr<SpriteAnimation>& a : animations)
        if (a)
            scene.push_back(a->GetSceneAnimation());
    ReplaceSceneSprite(scene);
}

// Copies the display settings and colours but none of the display objects, so the copy starts with
// empty pools and zero counts and builds its own lines, circles and edges on its first display
// update.
Sprite::Sprite(const Sprite& other)
    : GameObject(other), collisionActorIndex(other.collisionActorIndex),
      collisionDataVisible(other.collisionDataVisible), boundingRectangleVisible(other.boundingRectangleVisible),
      collisionDataColour(other.collisionDataColour), boundingRectangleColour(other.boundingRectangleColour)
{
    if (other.sceneSprite) {
        // The engine sprite is cloned rather than shared and attached to the copy's own scene
        // node, so the two sprites animate independently.
        sceneSprite.Assign(static_cast<Engine::Sprite*>(other.sceneSprite->Clone()));
        m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneSprite.Get()));
    }
    // Runs once the copy's engine sprite is in place.
    CallOnClone(other);
}

Sprite::~Sprite() = default;

void Sprite::ReplaceSceneSprite(const std::vector<Core::RefPtr<Engine::SpriteAnimation>>& animations)
{
    // The old engine sprite is detached first, so the scene node never carries two sprites after a
    // replacement.
    if (sceneSprite)
        m_sceneNode->RemoveChild(Core::RefPtr<Engine::Node>(sceneSprite.Get()));
    sceneSprite.Assign(new ("Orvane_Sprite", __LINE__) Engine::Sprite(animations));
    m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneSprite.Get()));
}

int Sprite::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, "Sprite");
}

Core::Object* Sprite::Clone()
{
    return new ("Orvane_Sprite", __LINE__) Sprite(*this);
}

// ---- animation controls -------------------------------------------------------------------

void Sprite::Play(bool playing)
{
    // Each animation control does nothing without an engine sprite.
    if (sceneSprite)
        sceneSprite->Play(playing);
}

void Sprite::Pause()
{
    if (sceneSprite)
        sceneSprite->Pause();
}

bool Sprite::IsPlaying() const
{
    return sceneSprite && sceneSprite->IsPlaying();
}

bool Sprite::IsPaused() const
{
    return sceneSprite && sceneSprite->IsPaused();
}

bool Sprite::IsEndOfAnimation() const
{
    return sceneSprite && sceneSprite->IsEndOfAnimation();
}

void Sprite::SetLoop(bool loop)
{
    if (sceneSprite)
        sceneSprite->SetLoop(loop);
}

bool Sprite::GetLoop() const
{
    return sceneSprite && sceneSprite->GetLoop();
}

void Sprite::SetAnimationSpeed(float speed)
{
    // Negative speeds are clamped to 0, so a script cannot run an animation backwards through this
    // setter.
    if (sceneSprite)
        sceneSprite->SetAnimationSpeed(speed < 0.0f ? 0.0f : speed);
}

float Sprite::GetAnimationSpeed() const
{
    return sceneSprite ? sceneSprite->GetAnimationSpeed() : 0.0f;
}

void Sprite::SetCurrentAnimationIndex(int32_t index, bool force)
{
    // Negative indices and the index already current are both ignored. Setting the current
    // animation again never resets it, even with force.
    if (sceneSprite && index >= 0 && static_cast<uint32_t>(index) != sceneSprite->GetCurrentAnimationIndex())
        sceneSprite->SetCurrentAnimationIndex(static_cast<uint32_t>(index), force);
}

int32_t Sprite::GetCurrentAnimationIndex() const
{
    return sceneSprite ? static_cast<int32_t>(sceneSprite->GetCurrentAnimationIndex()) : 0;
}

int32_t Sprite::GetAnimationsCount() const
{
    return sceneSprite ? static_cast<int32_t>(sceneSprite->GetAnimationsCount()) : 0;
}

void Sprite::SetCurrentAnimationName(const Core::String& name, bool force)
{
    // As with the index, naming the current animation again is skipped whatever force says.
    if (sceneSprite && name != sceneSprite->GetCurrentAnimationName())
        sceneSprite->SetCurrentAnimationName(name, force);
}

Core::String Sprite::GetCurrentAnimationName() const
{
    return sceneSprite ? sceneSprite->GetCurrentAnimationName() : Core::String();
}

void Sprite::SetCurrentFrameIndex(int32_t index, bool force)
{
    // Same rule for frames: a negative index or the current frame is ignored, even with force.
    if (sceneSprite && index >= 0 && static_cast<uint32_t>(index) != sceneSprite->GetCurrentFrameIndex())
        sceneSprite->SetCurrentFrameIndex(static_cast<uint32_t>(index), force);
}

int32_t Sprite::GetCurrentFrameIndex() const
{
    return sceneSprite ? static_cast<int32_t>(sceneSprite->GetCurrentFrameIndex()) : 0;
}

void Sprite::GoToFirstFrame(bool force)
{
    if (sceneSprite)
        sceneSprite->GoToFirstFrame(force);
}

void Sprite::GoToLastFrame(bool force)
{
    if (sceneSprite)
        sceneSprite->GoToLastFrame(force);
}

void Sprite::SetFlipHorizontal(bool on)
{
    // The flip is passed on only when it changes.
    if (sceneSprite && sceneSprite->GetFlipHorizontal() != on)
        sceneSprite->SetFlipHorizontal(on);
}

void Sprite::SetFlipVertical(bool on)
{
    if (sceneSprite && sceneSprite->GetFlipVertical() != on)
        sceneSprite->SetFlipVertical(on);
}

bool Sprite::GetFlipHorizontal() const
{
    return sceneSprite && sceneSprite->GetFlipHorizontal();
}

bool Sprite::GetFlipVertical() const
{
    return sceneSprite && sceneSprite->GetFlipVertical();
}

float Sprite::GetCurrentFrameDelay() const
{
    // The engine call yields the current frame itself; its delay field is the answer, and 0 when
    // there is no frame.
    const Engine::SpriteFrame* frame = sceneSprite ? sceneSprite->GetCurrentFrameDelay() : nullptr;
    return frame ? frame->delay : 0.0f;
}

float Sprite::GetFrameDelay(int32_t animation, int32_t frame) const
{
    // This check also covers a missing engine sprite: GetAnimationsCount answers 0 then, so every
    // index fails and sceneSprite is never used while null.
    if (animation < 0 || animation >= GetAnimationsCount() || frame < 0)
        return 0.0f;
    Core::RefPtr<Engine::SpriteAnimation> a = sceneSprite->GetAnimation(static_cast<uint32_t>(animation));
    if (!a || static_cast<uint32_t>(frame) >= a->GetFramesCount())
        return 0.0f;
    return a->GetFrame(static_cast<uint32_t>(frame)).delay;
}

int32_t Sprite::GetFramesCount(int32_t animation) const
{
    if (animation < 0 || animation >= GetAnimationsCount())
        return 0;
    Core::RefPtr<Engine::SpriteAnimation> a = sceneSprite->GetAnimation(static_cast<uint32_t>(animation));
    return a ? static_cast<int32_t>(a->GetFramesCount()) : 0;
}

int32_t Sprite::GetFrameWidth(int32_t animation) const
{
    if (animation < 0 || animation >= GetAnimationsCount())
        return 0;
    Core::RefPtr<Engine::SpriteAnimation> a = sceneSprite->GetAnimation(static_cast<uint32_t>(animation));
    return a ? a->GetFrameWidth() : 0;
}

int32_t Sprite::GetFrameHeight(int32_t animation) const
{
    if (animation < 0 || animation >= GetAnimationsCount())
        return 0;
    Core::RefPtr<Engine::SpriteAnimation> a = sceneSprite->GetAnimation(static_cast<uint32_t>(animation));
    return a ? a->GetFrameHeight() : 0;
}

void Sprite::SetHUDObject(bool on)
{
    // HUD status is the engine sprite's overlay flag. Without an engine sprite it can be neither
    // set nor reported as on.
    if (sceneSprite)
        sceneSprite->SetOverlayFlag(on);
}

bool Sprite::IsHUDObject() const
{
    return sceneSprite && sceneSprite->GetOverlayFlag() != 0;
}

// ---- per frame ------------------------------------------------------------------------------

void Sprite::Update(float dt)
{
    // Only a sprite with a nonzero collision id and a proxy gets its collision frame set. This
    // happens before GameObject::Update.
    if (m_collisionId != 0) {
        if (Collision2D::DynamicObject* proxy = GetDynamicObject()) {
            if (sceneSprite)
                proxy->SetCurrentCollisionFrame(GetCurrentAnimationIndex(), GetCurrentFrameIndex(), GetFlipHorizontal(),
                                                GetFlipVertical());
            // Refreshes the display whether or not an engine sprite exists; UpdateCollisionDisplay
            // makes its own checks.
            UpdateCollisionDisplay();
        }
    }
    GameObject::Update(dt);
}

void Sprite::SyncRenderState(float)
{
    if (!sceneSprite)
        return;
    sceneSprite->SetOpacity(m_opacity);
    sceneSprite->SetColor(Renderer::Color(m_colour[0], m_colour[1], m_colour[2], m_colour[3]));
}

// ---- collision display ------------------------------------------------------------------------

Line* Sprite::GetSegmentDisplayObject(size_t i) const
{
    // Out-of-range indices answer null rather than failing.
    return i < segmentDisplays.size() ? segmentDisplays[i].Get() : nullptr;
}

Line* Sprite::GetBoundingRectangleEdge(int32_t i) const
{
    return (i >= 0 && i < 4) ? edges[i].Get() : nullptr;
}

void Sprite::DestroyCollisionDisplay()
{
    // Destroys each display object, then empties both pools and zeroes both counts. The next
    // update with collision data shown creates fresh objects.
    for (Core::RefPtr<Line>& line : segmentDisplays)
        if (line)
            line->Destroy();
    for (Core::RefPtr<Circle>& circle : circleDisplays)
        if (circle)
            circle->Destroy();
    segmentDisplays.clear();
    circleDisplays.clear();
    segmentDisplayCount = 0;
    circleDisplayCount = 0;
}

void Sprite::DestroyBoundingRectangle()
{
    for (Core::RefPtr<Line>& edge : edges) {
        if (edge)
            edge->Destroy();
        // Releasing each slot after Destroy leaves it empty, which makes UpdateCollisionDisplay
        // create a new edge.
        edge.Release();
    }
}

void Sprite::SetVisibleCollisionData(bool on)
{
    collisionDataVisible = on;
    if (!on)
        DestroyCollisionDisplay();
}

void Sprite::SetVisibleBoundingRectangle(bool on)
{
    boundingRectangleVisible = on;
    if (!on)
        DestroyBoundingRectangle();
}

void Sprite::UpdateCollisionDisplay()
{
    // An actor index of -1 means no collision actor, so nothing is drawn.
    if (collisionActorIndex == -1)
        return;
    Collision2D::DynamicObject* proxy = GetDynamicObject();
    if (!proxy)
        return;
    // A sprite at z order 5 draws its outlines at 5.1.
    const float z = m_zOrder + kDisplayLift;
    if (collisionDataVisible) {
        // The proxy's world lists are sized for the actor's largest frame; the shown frame
        // uses their first entries.
        const std::vector<Math::LineSegment2D>& segments = proxy->GetCurrentLineSegments();
        // Clamped to both the list's length and the frame's count, with a negative count read as
        // 0. With 8 list entries and a 3-segment frame, three lines are placed.
        const size_t segmentCount =
            std::min(segments.size(), static_cast<size_t>(std::max(0, proxy->FrameLineSegmentCount())));
        for (size_t i = 0; i < segmentCount; ++i) {
            const Math::Vector2D& a = segments[i].pointA;
            const Math::Vector2D& b = segments[i].pointB;
            // A pooled line is moved, shown and recoloured. Only slots past the end of the pool
            // create a new line.
            if (i < segmentDisplays.size()) {
                Line& line = *segmentDisplays[i];
                line.SetPointA(a);
                line.SetPointB(b);
                line.SetVisible(true);
                Colour(line, collisionDataColour);
                continue;
            }
            // A new line needs a layer to join. Without one the loop stops, leaving fewer lines
            // than segments.
            if (!m_layer)
                break;
            Core::RefPtr<Line> line(new ("Orvane_Sprite", __LINE__) Line(a, b));
            line->SetZOrder(z);
            line->SetVisible(true);
            Colour(*line, collisionDataColour);
            segmentDisplays.push_back(line);
            m_layer->AddGameObject(line.Get());
        }
        // The stored count is the frame's segment count, even when a missing layer stopped some
        // lines from being made.
        segmentDisplayCount = static_cast<int32_t>(segmentCount);
        const std::vector<Math::Circle2D>& circles = proxy->GetCurrentCircles();
        // Circles follow the same clamp: the smaller of the list's length and the frame's circle
        // count.
        const size_t circleCount =
            std::min(circles.size(), static_cast<size_t>(std::max(0, proxy->FrameCircleCount())));
        for (size_t i = 0; i < circleCount; ++i) {
            if (i < circleDisplays.size()) {
                Circle& circle = *circleDisplays[i];
                circle.SetRadius(circles[i].radius);
                circle.SetPosition(circles[i].center);
                circle.SetVisible(true);
                Colour(circle, collisionDataColour);
                continue;
            }
            // As with lines, a missing layer stops circle creation for this update.
            if (!m_layer)
                break;
            Core::RefPtr<Circle> circle(new ("Orvane_Sprite", __LINE__) Circle(circles[i].radius));
            circle->SetZOrder(z);
            circle->SetPosition(circles[i].center);
            circle->SetVisible(true);
            Colour(*circle, collisionDataColour);
            circleDisplays.push_back(circle);
            m_layer->AddGameObject(circle.Get());
        }
        circleDisplayCount = static_cast<int32_t>(circleCount);
    }
    if (boundingRectangleVisible) {
        Collision2D::OrvRect r;
        proxy->GetCurrentBoundingRectangle(r);
        // Corners are top-left, top-right, bottom-right and bottom-left. Edge i joins corner i to
        // corner (i+1)%4, so edge 3 closes back to top-left.
        const Math::Vector2D corners[4] = {Math::Vector2D(r.left, r.top), Math::Vector2D(r.right, r.top),
                                           Math::Vector2D(r.right, r.bottom), Math::Vector2D(r.left, r.bottom)};
        for (int32_t i = 0; i < 4; ++i) {
            const Math::Vector2D& a = corners[i];
            const Math::Vector2D& b = corners[(i + 1) % 4];
            // An existing edge is moved and recoloured, but SetVisible is called only when the
            // edge is first made.
            if (edges[i]) {
                edges[i]->SetPointA(a);
                edges[i]->SetPointB(b);
                Colour(*edges[i], boundingRectangleColour);
                continue;
            }
            // Without a layer this edge stays unmade. The slot is still empty on the next update,
            // which tries again.
            if (!m_layer)
                continue;
            edges[i].Assign(new ("Orvane_Sprite", __LINE__) Line(a, b));
            edges[i]->SetZOrder(z);
            edges[i]->SetVisible(true);
            Colour(*edges[i], boundingRectangleColour);
            m_layer->AddGameObject(edges[i].Get());
        }
    }
}

bool Sprite::IsInViewport(Viewport* viewport) const
{
    if (!viewport || !viewport->GetCamera() || !sceneSprite)
        return false;
    Math::Frustum frustum;
    // The frustum comes from the viewport's camera at the viewport's width and height.
    viewport->GetCamera()->BuildFrustum(frustum, viewport->GetWidth(), viewport->GetHeight());
    Math::Box3D box;
    sceneSprite->GetFrameTransform(box);
    // Any overlap counts as in view; only a frame box wholly outside the frustum answers false.
    return frustum.ClassifyBox(box) != Math::IntersectionCode::Outside;
}

bool Sprite::IsInViewport(int32_t viewportIndex) const
{
    // The index names a viewport of the game's current level. No game, no level or a negative
    // index answers false.
    Game* game = GetGame();
    Level* level = game ? game->GetCurrentLevel() : nullptr;
    if (!level || viewportIndex < 0)
        return false;
    return IsInViewport(level->GetViewport(static_cast<uint32_t>(viewportIndex)));
}

// ---- saved form -------------------------------------------------------------------------------

void Sprite::SaveToFile(Core::File& file)
{
    GameObject::SaveToFile(file);
    // LoadFromFile reads these fields in exactly this order, so the two methods must change
    // together. Both set the scene load directory to Animations around the animation objects.
    Kinds::SetSceneLoadDirectory("Animations");
    const uint32_t count = sceneSprite ? sceneSprite->GetAnimationsCount() : 0;
    file.WriteUInt32(count);
    for (uint32_t i = 0; i < count; ++i)
        file.WriteObject(sceneSprite->GetAnimation(i).Get());
    file.WriteBool(GetFlipHorizontal());
    file.WriteBool(GetFlipVertical());
    // Without an engine sprite, the defaults written are loop on and speed 1.
    file.WriteBool(sceneSprite ? sceneSprite->GetLoop() : true);
    file.WriteFloat(sceneSprite ? sceneSprite->GetAnimationSpeed() : 1.0f);
    file.WriteBool(IsPaused());
    file.WriteBool(IsPlaying());
    file.WriteInt32(GetCurrentAnimationIndex());
    file.WriteInt32(GetCurrentFrameIndex());
    file.WriteBool(IsHUDObject());
    file.WriteInt32(collisionActorIndex);
    file.WriteBool(collisionDataVisible);
    file.WriteBool(boundingRectangleVisible);
    file.WriteInt32(segmentDisplayCount);
    file.WriteInt32(circleDisplayCount);
    Math::WriteFloat4(file, collisionDataColour.r, collisionDataColour.g, collisionDataColour.b, collisionDataColour.a);
    // Circle displays are written before segment displays, the reverse of the counts above; the
    // loader reads them in this same order.
    file.WriteUInt32(static_cast<uint32_t>(circleDisplays.size()));
    for (const Core::RefPtr<Circle>& circle : circleDisplays)
        file.WriteObject(circle.Get());
    file.WriteUInt32(static_cast<uint32_t>(segmentDisplays.size()));
    for (const Core::RefPtr<Line>& line : segmentDisplays)
        file.WriteObject(line.Get());
}

void Sprite::LoadFromFile(Core::File& file)
{
    GameObject::LoadFromFile(file);
    // The sheets' names are read relative to Resources/Animations.
    Kinds::SetSceneLoadDirectory("Animations");
    const uint32_t count = file.ReadUInt32();
    // A count above kMaxAnimations or above the bytes left fails before any animation is read,
    // which bounds the loop by what the file can hold.
    if (file.Failed() || count > kMaxAnimations || count > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    std::vector<Core::RefPtr<Engine::SpriteAnimation>> animations;
    // The loop stops once the stream fails. Any animations read by then are still installed below.
    for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
        Engine::SpriteAnimation* a = nullptr;
        Core::ReadObjectPointer(file, a);
        if (a)
            animations.push_back(Core::RefPtr<Engine::SpriteAnimation>(a));
        // The scene's reader leaves an animation without its sheet when the stored name
        // would leave Resources: such a record fails the load.
        if (a && !a->GetTexture()) {
            file.MarkFailed();
            return;
        }
    }
    // The engine sprite is rebuilt from the loaded animations, replacing the one the object had.
    ReplaceSceneSprite(animations);
    // Re-applies the object's own visibility now that the engine sprite has been replaced.
    SetVisible(GetVisible());
    const bool flipHorizontal = file.ReadBool();
    const bool flipVertical = file.ReadBool();
    const bool loop = file.ReadBool();
    const float speed = file.ReadFloat();
    const bool paused = file.ReadBool();
    const bool playing = file.ReadBool();
    const int32_t animationIndex = file.ReadInt32();
    const int32_t frameIndex = file.ReadInt32();
    const bool hud = file.ReadBool();
    SetFlipHorizontal(flipHorizontal);
    SetFlipVertical(flipVertical);
    SetLoop(loop);
    SetAnimationSpeed(speed);
    // Playback state is restored before the indices, which are then set with force.
    if (playing)
        Play(true);
    else if (paused)
        Pause();
    else
        Play(false);
    // An index equal to the current one is still skipped by the setter, even with force.
    SetCurrentAnimationIndex(animationIndex, true);
    SetCurrentFrameIndex(frameIndex, true);
    SetHUDObject(hud);
    collisionActorIndex = file.ReadInt32();
    // The proxy is reattached only when the game holds a collision asset at the saved index. -1 or
    // an index with no asset leaves the proxy as it was.
    if (Collision2D::DynamicObject* proxy = GetDynamicObject()) {
        Game* game = GetGame();
        Collision2D::CollisionActor* actor = (game && collisionActorIndex >= 0)
            ? game->GetCollisionAsset(static_cast<uint32_t>(collisionActorIndex))
            : nullptr;
        if (actor) {
            proxy->SetOwner(AsOwner());
            // Attaching empties the proxy's working lists; they keep the lengths the
            // collision engine's section gave them (the next geometry update fills them).
            const std::size_t segments = proxy->frameLineSegments.size();
            const std::size_t circles = proxy->frameCircles.size();
            const std::size_t hotSpots = proxy->frameHotSpots.size();
            proxy->SetCollisionActor(actor, GetCurrentAnimationIndex(), GetCurrentFrameIndex());
            // Each list is brought back to at least its earlier length and padded with nulls. Six
            // segment slots before and two after attaching give six again.
            proxy->frameLineSegments.resize(std::max(segments, proxy->frameLineSegments.size()), nullptr);
            proxy->frameCircles.resize(std::max(circles, proxy->frameCircles.size()), nullptr);
            proxy->frameHotSpots.resize(std::max(hotSpots, proxy->frameHotSpots.size()), nullptr);
        }
    }
    collisionDataVisible = file.ReadBool();
    boundingRectangleVisible = file.ReadBool();
    // The display counts are taken as stored, without checking them against the pools read below.
    segmentDisplayCount = file.ReadInt32();
    circleDisplayCount = file.ReadInt32();
    Math::ReadFloat4(file, collisionDataColour.r, collisionDataColour.g, collisionDataColour.b, collisionDataColour.a);
    const uint32_t circles = file.ReadUInt32();
    // Each display-object count must stay within kMaxDisplayObjects and the bytes left; otherwise
    // the stream is marked failed.
    if (file.Failed() || circles > kMaxDisplayObjects || circles > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    // The pool is cleared only after its count passes the checks, so a refused count keeps the old
    // display objects.
    circleDisplays.clear();
    for (uint32_t i = 0; i < circles && !file.Failed(); ++i) {
        Circle* circle = nullptr;
        Core::ReadObjectPointer(file, circle);
        // Null objects from the file are skipped, so the pool can end up shorter than the saved
        // count.
        if (circle)
            circleDisplays.push_back(Core::RefPtr<Circle>(circle));
    }
    const uint32_t segments = file.ReadUInt32();
    if (file.Failed() || segments > kMaxDisplayObjects || segments > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    // The segment pool is replaced the same way, after its own count check.
    segmentDisplays.clear();
    for (uint32_t i = 0; i < segments && !file.Failed(); ++i) {
        Line* line = nullptr;
        Core::ReadObjectPointer(file, line);
        if (line)
            segmentDisplays.push_back(Core::RefPtr<Line>(line));
    }
}

} // namespace Orvane
