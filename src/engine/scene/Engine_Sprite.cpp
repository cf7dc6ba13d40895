#include "engine/scene/Engine_Sprite.h"

#include "engine/scene/Engine_RenderQueue.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "math/Math_Vector4D.h"

#include <cstring>

namespace Engine {

namespace {
const Math::Box3D kUnitQuadBox = MakeBox(-0.5f, -0.5f, -1.0f, 0.5f, 0.5f, 0.0f);
}

Sprite::Sprite() : color {0, 0, 0, 1}
{
    boundingVolume.SetBox(kUnitQuadBox);
}

Sprite::Sprite(const std::vector<Core::RefPtr<SpriteAnimation>>& a) : animations(a)
{
    boundingVolume.SetBox(kUnitQuadBox);
}

Sprite::Sprite(const Sprite& o)
    : Node(o), animations(o.animations), color(o.color), opacity(o.opacity), timer(o.timer), speed(o.speed),
      currentFrame(o.currentFrame), currentAnimation(o.currentAnimation), endOfAnimation(o.endOfAnimation),
      loop(o.loop), playing(o.playing), paused(o.paused), flipHorizontal(o.flipHorizontal), flipVertical(o.flipVertical)
{
}

Sprite::~Sprite() = default;

Core::Object* Sprite::Create()
{
    return new ("Engine_Sprite", 15) Sprite();
}

Core::Object* Sprite::Clone()
{
    return new ("Engine_Sprite", 367) Sprite(*this);
}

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
    if (!ReadObjectList(file, animations))
        return;
    Math::ReadFloat4(file, color.r, color.g, color.b, color.a);
    opacity = file.ReadFloat();
    timer = file.ReadFloat();
    speed = file.ReadFloat();
    currentFrame = file.ReadUInt32();
    currentAnimation = file.ReadUInt32();
    endOfAnimation = file.ReadBool();
    loop = file.ReadBool();
    playing = file.ReadBool();
    paused = file.ReadBool();
    flipHorizontal = file.ReadBool();
    flipVertical = file.ReadBool();
}

Core::RefPtr<SpriteAnimation> Sprite::GetCurrentAnimation() const
{
    return currentAnimation < animations.size() ? animations[currentAnimation] : nullptr;
}

Core::String Sprite::GetCurrentAnimationName() const
{
    const Core::RefPtr<SpriteAnimation> a = GetCurrentAnimation();
    return a ? a->GetName() : Core::String();
}

uint32_t Sprite::FindAnimationByName(const Core::String& wanted) const
{
    for (uint32_t i = 0; i < animations.size(); ++i)
        if (animations[i] && animations[i]->GetName() == wanted)
            return i;
    return 0;
}

void Sprite::SetCurrentAnimationIndex(uint32_t index, bool force)
{
    if (index >= animations.size() || (index == currentAnimation && !force))
        return;
    currentAnimation = index;
    if (animations[index] && animations[index]->GetFramesCount() > 0) {
        endOfAnimation = false;
        timer = 0.0f;
        currentFrame = 0;
    }
}

void Sprite::SetCurrentAnimationName(const Core::String& n, bool force)
{
    SetCurrentAnimationIndex(FindAnimationByName(n), force);
}

// The shown animation, looked at without taking a reference: the sprite holds it. These
// run for every sprite in every frame.
const SpriteAnimation* Sprite::ShownAnimation() const
{
    return currentAnimation < animations.size() ? animations[currentAnimation].Get() : nullptr;
}

bool Sprite::HasFrames() const
{
    const SpriteAnimation* a = ShownAnimation();
    return a && a->GetFramesCount() > 0;
}

const SpriteFrame* Sprite::GetCurrentFrameDelay() const
{
    if (!HasFrames())
        return nullptr;
    const SpriteAnimation& a = *animations[currentAnimation];
    // A frame index past the end (from a stream) shows the last frame.
    const uint32_t last = a.GetFramesCount() - 1;
    return &a.GetFrame(currentFrame < last ? currentFrame : last);
}

void Sprite::SetCurrentFrameIndex(uint32_t index, bool force)
{
    if (!HasFrames() || index >= animations[currentAnimation]->GetFramesCount())
        return;
    if (force || index != currentFrame) {
        currentFrame = index;
        timer = 0.0f;
    }
    endOfAnimation = false;
}

void Sprite::GoToFirstFrame(bool force)
{
    if (!HasFrames())
        return;
    if (force || currentFrame != 0) {
        currentFrame = 0;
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
        currentFrame = last;
        timer = 0.0f;
    }
    endOfAnimation = false;
}

void Sprite::Play(bool play)
{
    if (play) {
        MarkChanged();
        if (!playing && !paused && endOfAnimation)
            currentFrame = 0;
        playing = true;
        paused = false;
    } else {
        playing = false;
        paused = false;
        currentFrame = 0;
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

void Sprite::UpdateAnimation(float dt)
{
    if (!HasFrames() || !playing)
        return;
    const SpriteAnimation& a = *animations[currentAnimation];
    const uint32_t count = a.GetFramesCount();
    endOfAnimation = false;
    timer = timer + speed * dt;
    if (!(timer > GetCurrentFrameDelay()->delay))
        return;
    timer = 0.0f;
    currentFrame = currentFrame + 1;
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
    if (currentFrame >= limit) {
        currentFrame = wrap;
        endOfAnimation = true;
        if (!loop)
            playing = false;
    }
}

void Sprite::GetTextureMatrix(Math::Matrix4& out) const
{
    const SpriteFrame* frame = GetCurrentFrameDelay();
    const SpriteAnimation* a = ShownAnimation();
    const Renderer::ITexture* texture = a ? a->GetTexture().Get() : nullptr; // the animation holds it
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
    const Math::Matrix4 world = parent ? parent->GetWorldMatrix() : Math::Matrix4();
    boundingVolume.Transform(world * Math::Matrix4::Scale(flipHorizontal ? -w : w, flipVertical ? -h : h, 1));
    out = boundingVolume.GetWorldBox();
}

void Sprite::Submit()
{
    if (!visibleFlag || !HasFrames())
        return;
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue)
        return;
    const Math::Matrix4 world = FrameWorldMatrix();
    if (!overlayFlag) {
        const SceneGraph* scene = SceneGraph::GetCurrent();
        // The box moved by the same matrix and tested against the same frustum gives the
        // same answer: a sprite that stands still under a still camera is not tested again.
        const bool known = scene && lastCull.frustumVersion == scene->GetFrustumVersion() &&
            lastCull.boxVersion == boundingVolume.GetVersion() &&
            std::memcmp(lastCull.world.m, world.m, sizeof(world.m)) == 0;
        if (!known) {
            boundingVolume.Transform(world);
            if (scene) {
                lastCull.outside = scene->GetFrustum().ClassifyBox(boundingVolume.GetWorldBox()) == Math::Outside;
                lastCull.world = world;
                lastCull.frustumVersion = scene->GetFrustumVersion();
                lastCull.boxVersion = boundingVolume.GetVersion();
            }
        }
        if (scene && lastCull.outside)
            return;
    }
    RenderItem* item = queue->AddDefaultQuad(overlayFlag != 0);
    if (!item)
        return;
    item->worldMatrix = world;
    GetTextureMatrix(item->textureMatrix);
    item->color = Renderer::Color(color.r, color.g, color.b, opacity);
    item->texture = animations[currentAnimation]->GetTexture();
}

} // namespace Engine
