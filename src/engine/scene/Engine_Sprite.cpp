/*
 * Implements a sprite's playback, saving and loading, and its quad submission. Update runs the
 * callback and advances the frame through UpdateAnimation. Submit calls RefreshQuad, which
 * rebuilds the quad record only when something it is built from has changed. It then culls the
 * sprite against the current scene's frustum, reusing the last answer while the frustum version,
 * box version and world stamp all match, and queues the quad. `shown` must always point at
 * animations[currentAnimation], so every change to the list or the index goes through
 * NoteShownAnimation, and every frame change goes through ShowFrame.
 */
#include "engine/scene/Engine_Sprite.h"

#include "engine/scene/Engine_RenderQueue.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "math/Math_Vector4D.h"

#include <cstring>

namespace Engine {

namespace {
// Its x and y span one unit centred on zero, so the frame scale in FrameWorldMatrix turns it into
// a box the size of the frame.
const Math::Box3D kUnitQuadBox = MakeBox(-0.5f, -0.5f, -1.0f, 0.5f, 0.5f, 0.0f);
}

// This constructor starts the colour at 0,0,0 with alpha 1, not at the member's default of
// 1,1,1,1.
Sprite::Sprite() : color {0, 0, 0, 1}
{
    boundingVolume.SetBox(kUnitQuadBox);
}

Sprite::Sprite(const std::vector<Core::RefPtr<SpriteAnimation>>& a) : animations(a)
{
    boundingVolume.SetBox(kUnitQuadBox);
    NoteShownAnimation();
}

// quadMade, quadInputs and lastCull are not copied, so the copy builds its quad and runs its
// frustum test afresh on its first Submit.
Sprite::Sprite(const Sprite& o)
    : Node(o), currentFrame(o.currentFrame), currentAnimation(o.currentAnimation), color(o.color), opacity(o.opacity),
      flipHorizontal(o.flipHorizontal), flipVertical(o.flipVertical), animations(o.animations), timer(o.timer),
      speed(o.speed), endOfAnimation(o.endOfAnimation), loop(o.loop), playing(o.playing), paused(o.paused)
{
    NoteShownAnimation();
}

void Sprite::NoteShownAnimation()
{
    shown = currentAnimation < animations.size() ? animations[currentAnimation].Get() : nullptr;
    NoteDrawInputChanged();
}

Sprite::~Sprite() = default;

// The factory the class registry calls for the "Engine::Sprite" name.
Core::Object* Sprite::Create()
{
    return new ("Engine_Sprite", 15) Sprite();
}

Core::Object* Sprite::Clone()
{
    return new ("Engine_Sprite", 367) Sprite(*this);
}

// LoadFromFile reads these fields back in exactly this order, so the two methods must change
// together.
void Sprite::SaveToFile(Core::File& file)
{
    Node::SaveToFile(file);
    WriteObjectList(file, animations);
    Math::WriteFloat4(file, color.r, color.g, color.b, color.a);
    file.WriteFloat(opacity);
    file.WriteFloat(timer);
    file.WriteFloat(speed);
    file.WriteUInt32(currentFrame);
    file.WriteUInt32(currentAnimation);
    file.WriteBool(endOfAnimation);
    file.WriteBool(loop);
    file.WriteBool(playing);
    file.WriteBool(paused);
    file.WriteBool(flipHorizontal);
    file.WriteBool(flipVertical);
}

void Sprite::LoadFromFile(Core::File& file)
{
    Node::LoadFromFile(file);
    // Only animations are kept: a null record or another class is no animation.
    const bool listed = ReadObjectList(file, animations);
    NoteShownAnimation();
    if (!listed)
        return;
    Math::ReadFloat4(file, color.r, color.g, color.b, color.a);
    opacity = file.ReadFloat();
    timer = file.ReadFloat();
    speed = file.ReadFloat();
    currentFrame = file.ReadUInt32();
    currentAnimation = file.ReadUInt32();
    // Runs again because the index has only just been read.
    NoteShownAnimation();
    endOfAnimation = file.ReadBool();
    loop = file.ReadBool();
    playing = file.ReadBool();
    paused = file.ReadBool();
    flipHorizontal = file.ReadBool();
    flipVertical = file.ReadBool();
}

Core::RefPtr<SpriteAnimation> Sprite::GetCurrentAnimation() const
{
    // An index past the list gives null rather than an out-of-range read.
    return currentAnimation < animations.size() ? animations[currentAnimation] : nullptr;
}

Core::String Sprite::GetCurrentAnimationName() const
{
    const Core::RefPtr<SpriteAnimation> a = GetCurrentAnimation();
    return a ? a->GetName() : Core::String();
}

// An unknown name gives 0. SetCurrentAnimationName therefore switches to the first animation,
// unless it is already current and force is not set.
uint32_t Sprite::FindAnimationByName(const Core::String& wanted) const
{
    for (uint32_t i = 0; i < animations.size(); ++i)
        if (animations[i] && animations[i]->GetName() == wanted)
            return i;
    return 0;
}

// Out-of-range indices are ignored, and so is the current index unless force is set. The frame and
// clock restart only when the new animation has frames.
void Sprite::SetCurrentAnimationIndex(uint32_t index, bool force)
{
    if (index >= animations.size() || (index == currentAnimation && !force))
        return;
    currentAnimation = index;
    NoteShownAnimation();
    if (animations[index] && animations[index]->GetFramesCount() > 0) {
        endOfAnimation = false;
        timer = 0.0f;
        ShowFrame(0);
    }
}

void Sprite::SetCurrentAnimationName(const Core::String& n, bool force)
{
    SetCurrentAnimationIndex(FindAnimationByName(n), force);
}

bool Sprite::HasFrames() const
{
    const SpriteAnimation* a = ShownAnimation();
    return a && a->GetFramesCount() > 0;
}

// Despite the name, this returns the shown frame itself, whose delay field UpdateAnimation reads.
// It returns null when there is no animation or no frame.
const SpriteFrame* Sprite::GetCurrentFrameDelay() const
{
    if (!HasFrames())
        return nullptr;
    const SpriteAnimation& a = *shown;
    // A frame index past the end (from a stream) shows the last frame.
    const uint32_t last = a.GetFramesCount() - 1;
    // For example, with 4 frames and a streamed currentFrame of 9, last is 3 and frame 3 is
    // returned.
    return &a.GetFrame(currentFrame < last ? currentFrame : last);
}

void Sprite::SetCurrentFrameIndex(uint32_t index, bool force)
{
    // HasFrames guarantees that animations[currentAnimation] is not null, since `shown` is that
    // pointer.
    if (!HasFrames() || index >= animations[currentAnimation]->GetFramesCount())
        return;
    if (force || index != currentFrame) {
        ShowFrame(index);
        timer = 0.0f;
    }
    endOfAnimation = false;
}

void Sprite::GoToFirstFrame(bool force)
{
    if (!HasFrames())
        return;
    if (force || currentFrame != 0) {
        ShowFrame(0);
        timer = 0.0f;
    }
    endOfAnimation = false;
}

void Sprite::GoToLastFrame(bool force)
{
    if (!HasFrames())
        return;
    const uint32_t last = animations[currentAnimation]->GetFramesCount() - 1;
    if (force || currentFrame != last) {
        ShowFrame(last);
        timer = 0.0f;
    }
    endOfAnimation = false;
}

// Playing again after an unlooped animation has ended restarts at frame 0, but resuming from a
// pause keeps the current frame. Stopping always rewinds to frame 0.
void Sprite::Play(bool play)
{
    if (play) {
        MarkChanged();
        if (!playing && !paused && endOfAnimation)
            ShowFrame(0);
        playing = true;
        paused = false;
    } else {
        playing = false;
        paused = false;
        ShowFrame(0);
    }
}

void Sprite::Pause()
{
    playing = false;
    paused = true;
}

void Sprite::Update(float dt)
{
    RunUpdateCallback(dt);
    UpdateAnimation(dt);
    // A stopped or paused sprite's update does nothing until it plays again.
    FinishUpdate(IsQuiet() && !playing);
}

// Advances at most one frame per call, however large dt is. Time left over beyond the delay is
// dropped because the timer is reset to 0.
void Sprite::UpdateAnimation(float dt)
{
    if (!HasFrames() || !playing)
        return;
    const SpriteAnimation& a = *shown;
    const uint32_t count = a.GetFramesCount();
    endOfAnimation = false;
    timer = timer + speed * dt;
    // Written as a negation so that a NaN timer never advances the frame.
    if (!(timer > GetCurrentFrameDelay()->delay))
        return;
    timer = 0.0f;
    ShowFrame(currentFrame + 1);
    // The loop setters take any value: a loop range reaching past the last frame is cut at
    // the last frame, and a start outside the frames wraps to the first one.
    uint32_t limit, wrap;
    if (loop) {
        limit = static_cast<uint32_t>(a.GetLoopEndingFrame()) + 1u;
        wrap = static_cast<uint32_t>(a.GetLoopStartingFrame());
        if (limit > count)
            limit = count;
        if (wrap >= count)
            wrap = 0;
    } else {
        limit = count;
        wrap = count - 1;
    }
    // Example: a loop from frame 2 to 5 in a 4-frame animation gives limit 4 and wrap 2, so
    // stepping from frame 3 to 4 shows frame 2 and sets endOfAnimation. Without a loop, stepping
    // past the last frame goes back to the last frame and stops playback.
    if (currentFrame >= limit) {
        ShowFrame(wrap);
        endOfAnimation = true;
        if (!loop)
            playing = false;
    }
}

// Scales texture coordinates down to one frame and then offsets them to the frame's cell. For
// example, 32x32 frames on a 128x64 texture give u 0.25 and v 0.5, and column 2 row 1 gives an
// offset of 0.5, 0.5. Only the low 8 bits of column and row are used.
void Sprite::GetTextureMatrix(Math::Matrix4& out) const
{
    const SpriteFrame* frame = GetCurrentFrameDelay();
    const SpriteAnimation* a = ShownAnimation();
    const Renderer::ITexture* texture = a ? a->GetTexture().Get() : nullptr; // the animation holds it
    // Falls back to the identity matrix when there is no frame or texture, which also avoids
    // dividing by a zero texture size.
    if (!frame || !texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) {
        out.SetIdentity();
        return;
    }
    const float u = float(double(a->GetFrameWidth()) / double(texture->GetWidth()));
    const float v = float(double(a->GetFrameHeight()) / double(texture->GetHeight()));
    const float c = float(frame->column & 0xFF);
    const float r = float(frame->row & 0xFF);
    out = Math::Matrix4::Translation(u * c, v * r, 0) * Math::Matrix4::Scale(u, v, 1);
}

// Negative scales mirror the quad for the flips. With no animation the scale is 0 in x and y.
Math::Matrix4 Sprite::FrameWorldMatrix() const
{
    const SpriteAnimation* a = ShownAnimation();
    const float w = a ? float(a->GetFrameWidth()) : 0.0f;
    const float h = a ? float(a->GetFrameHeight()) : 0.0f;
    const float sx = flipHorizontal ? -1.0f : 1.0f;
    const float sy = flipVertical ? -1.0f : 1.0f;
    return GetParentMatrix() * Math::Matrix4::Scale(sx * w, sy * h, 1);
}

void Sprite::GetFrameTransform(Math::Box3D& out)
{
    const Core::RefPtr<SpriteAnimation> a = GetCurrentAnimation();
    const float w = a ? float(a->GetFrameWidth()) : 0.0f;
    const float h = a ? float(a->GetFrameHeight()) : 0.0f;
    NoteDrawInputChanged(); // the box is made again here
    const Node* parent = GetParent();
    const Math::Matrix4 world = parent ? parent->GetWorldMatrix() : Math::Matrix4();
    boundingVolume.Transform(world * Math::Matrix4::Scale(flipHorizontal ? -w : w, flipVertical ? -h : h, 1));
    out = boundingVolume.GetWorldBox();
}

// This is the cheap path taken each frame: a sprite whose inputs have not changed keeps its
// record.
void Sprite::RefreshQuad()
{
    // Runs for every sprite in every frame: a sprite whose parent, frame, texture, colour and
    // flips are what they were keeps its record, and the queue copies it as it is.
    static_assert(sizeof(QuadInputs) == 16 * 4 + 2 * sizeof(void*) + 12 * 4,
                  "inputs compared as bytes have no padding");
    // The value-initialisation zeroes every field, including `unused` and the fields a missing
    // texture or frame leaves unset, so the byte comparisons below are stable.
    QuadInputs now {};
    if (const Node* parent = GetParent())
        std::memcpy(now.parent, parent->GetNodeMatrix().m, sizeof(now.parent));
    else
        std::memcpy(now.parent, Math::Matrix4().m, sizeof(now.parent));
    const SpriteAnimation* a = ShownAnimation();
    const Renderer::ITexture* texture = a ? a->GetTexture().Get() : nullptr;
    now.animation = a;
    now.texture = texture;
    now.frameWidth = a ? a->GetFrameWidth() : 0;
    now.frameHeight = a ? a->GetFrameHeight() : 0;
    if (texture) {
        now.textureWidth = texture->GetWidth();
        now.textureHeight = texture->GetHeight();
    }
    if (const SpriteFrame* frame = GetCurrentFrameDelay()) {
        now.column = frame->column & 0xFF;
        now.row = frame->row & 0xFF;
    }
    now.red = color.r;
    now.green = color.g;
    now.blue = color.b;
    now.opacity = opacity;
    now.flips = (flipHorizontal ? 1 : 0) | (flipVertical ? 2 : 0);
    // The parent's matrix first: a moving sprite shows the same frame, whose texture matrix
    // (divisions and a product) need not be made again.
    const char* const frameInputs = reinterpret_cast<const char*>(&now.animation);
    // Counts the bytes from `animation` to the end of the struct: everything except the parent
    // matrix.
    const size_t frameBytes = sizeof(now) - size_t(frameInputs - reinterpret_cast<const char*>(&now));
    // quadInputs holds nothing meaningful until the first build, so quadMade guards both
    // comparisons.
    const bool sameParent = quadMade && std::memcmp(now.parent, quadInputs.parent, sizeof(now.parent)) == 0;
    const bool sameFrame =
        quadMade && std::memcmp(frameInputs, reinterpret_cast<const char*>(&quadInputs.animation), frameBytes) == 0;
    if (sameParent && sameFrame)
        return;
    quadInputs = now;
    quadMade = true;
    const Math::Matrix4 world = FrameWorldMatrix();
    // Only a real change of the world matrix moves worldStamp, and that in turn invalidates
    // lastCull in Submit.
    if (std::memcmp(world.m, quadMatrices.world.m, sizeof(world.m)) != 0) {
        quadMatrices.world = world;
        ++worldStamp;
    }
    if (!sameFrame)
        GetTextureMatrix(quadMatrices.texture);
    RenderQueue::PlaceQuad(quadMatrices, quad);
    quad.color = Renderer::Color(color.r, color.g, color.b, opacity);
    quad.texture = a ? a->GetTexture().Get() : nullptr;
}

// Reports the span from `shown` through `quad`. The scene graph prefetches this range, so
// reordering these members changes what gets fetched.
void Sprite::GetDrawReadRegion(const void*& begin, uint32_t& bytes) const
{
    begin = &shown;
    bytes = uint32_t(reinterpret_cast<const char*>(&quad + 1) - reinterpret_cast<const char*>(&shown));
}

// Hidden or frameless sprites queue nothing.
void Sprite::Submit()
{
    if (!GetVisibleFlag() || !HasFrames())
        return;
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue)
        return;
    RefreshQuad();
    if (!GetOverlayFlag()) {
        const SceneGraph* scene = SceneGraph::GetCurrent();
        // The box moved by the same matrix and tested against the same frustum gives the
        // same answer: a sprite that stands still under a still camera is not tested again.
        const bool known = scene && lastCull.frustumVersion == scene->GetFrustumVersion() &&
            lastCull.boxVersion == boundingVolume.GetVersion() && lastCull.worldStamp == worldStamp;
        // With no current scene the box is still transformed, but no test result is stored and
        // nothing is culled.
        if (!known) {
            boundingVolume.Transform(quadMatrices.world);
            if (scene) {
                lastCull.outside = scene->GetFrustum().IsBoxOutside(boundingVolume.GetWorldBox());
                lastCull.worldStamp = worldStamp;
                lastCull.frustumVersion = scene->GetFrustumVersion();
                lastCull.boxVersion = boundingVolume.GetVersion();
            }
        }
        if (scene && lastCull.outside)
            return;
    }
    // Overlay sprites skip the frustum test entirely and are queued with the overlay flag set.
    queue->AddQuad(quad, GetOverlayFlag() != 0, this);
}

} // namespace Engine
