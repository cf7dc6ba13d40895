#pragma once
// Engine::Sprite: a leaf that shows one frame of one of its animations as a textured quad
// the size of the frame, in its parent's transform. Playback advances in Update; Submit
// queues one default-quad render item unless the sprite is hidden or outside the view.
#include <vector>

#include "engine/scene/Engine_Node.h"
#include "engine/scene/Engine_RenderQueue.h"
#include "engine/scene/Engine_SpriteAnimation.h"
#include "renderer/Renderer_Color.h"

namespace Engine {

class Sprite : public Node {
    CORE_OBJECT_CLASS(Sprite, "Engine::Sprite")
public:
    Sprite();
    explicit Sprite(const std::vector<Core::RefPtr<SpriteAnimation>>& animations);
    Sprite(const Sprite& other);
    ~Sprite() override;

    static Core::Object* Create();
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void Update(float dt) override;
    void Draw(void*) override { Submit(); }
    void Submit() override;
    void DrawTree() override { Submit(); }
    void GetDrawReadRegion(const void*& begin, uint32_t& bytes) const override;

    uint32_t GetAnimationsCount() const { return static_cast<uint32_t>(animations.size()); }
    Core::RefPtr<SpriteAnimation> GetAnimation(uint32_t index) const { return animations[index]; }
    Core::RefPtr<SpriteAnimation> GetCurrentAnimation() const;
    uint32_t GetCurrentAnimationIndex() const { return currentAnimation; }
    Core::String GetCurrentAnimationName() const;
    uint32_t FindAnimationByName(const Core::String& name) const;
    void SetCurrentAnimationIndex(uint32_t index, bool force);
    void SetCurrentAnimationName(const Core::String& name, bool force);

    uint32_t GetCurrentFrameIndex() const { return currentFrame; }
    const SpriteFrame* GetCurrentFrameDelay() const;
    void SetCurrentFrameIndex(uint32_t index, bool force);
    void GoToFirstFrame(bool force);
    void GoToLastFrame(bool force);

    void Play(bool play);
    void Pause();
    bool IsPlaying() const { return playing; }
    bool IsPaused() const { return paused; }
    bool IsEndOfAnimation() const { return endOfAnimation; }
    void SetLoop(bool on) { loop = on; }
    bool GetLoop() const { return loop; }
    void SetAnimationSpeed(float s) { speed = s; }
    float GetAnimationSpeed() const { return speed; }

    void SetFlipHorizontal(bool on)
    {
        flipHorizontal = on;
        NoteDrawInputChanged();
    }
    bool GetFlipHorizontal() const { return flipHorizontal; }
    void SetFlipVertical(bool on)
    {
        flipVertical = on;
        NoteDrawInputChanged();
    }
    bool GetFlipVertical() const { return flipVertical; }
    void SetColor(const Renderer::Color& c)
    {
        color = c;
        NoteDrawInputChanged();
    }
    const Renderer::Color& GetColor() const { return color; }
    void SetOpacity(float o)
    {
        opacity = o;
        NoteDrawInputChanged();
    }
    float GetOpacity() const { return opacity; }
    float GetTimer() const { return timer; }
    // The time spent in the current frame and whether a non-looping animation has ended, as
    // read back from a saved game (the frame itself is set through SetCurrentFrameIndex).
    void RestoreClock(float time, bool ended)
    {
        timer = time;
        endOfAnimation = ended;
    }

    void GetFrameTransform(Math::Box3D& out);
    void GetTextureMatrix(Math::Matrix4& out) const;
    void UpdateAnimation(float dt);

private:
    Math::Matrix4 FrameWorldMatrix() const;
    bool HasFrames() const;
    const SpriteAnimation* ShownAnimation() const { return shown; }
    // Keeps `shown` the current animation: called wherever the list or the index changes.
    void NoteShownAnimation();
    // Shows another frame of the current animation.
    void ShowFrame(uint32_t frame)
    {
        currentFrame = frame;
        NoteDrawInputChanged();
    }
    // Makes the quad again unless everything it is made from is what it was last made from.
    void RefreshQuad();

    // Everything the quad's record is made from, compared as bytes (no padding).
    struct QuadInputs {
        float parent[16]; // the parent's matrix
        const SpriteAnimation* animation;
        const Renderer::ITexture* texture;
        int32_t frameWidth, frameHeight;
        int32_t textureWidth, textureHeight;
        int32_t column, row;
        float red, green, blue, opacity;
        int32_t flips;
        int32_t unused;
    };

    // What every frame's draw reads comes first and together: a scene of many sprites reads
    // these few lines of each and nothing else while it stands still.
    const SpriteAnimation* shown = nullptr; // animations[currentAnimation], held by the list
    uint32_t currentFrame = 0;
    uint32_t currentAnimation = 0;
    Renderer::Color color {1, 1, 1, 1};
    float opacity = 1.0f;
    bool flipHorizontal = false;
    bool flipVertical = false;
    bool quadMade = false;
    QuadInputs quadInputs;
    // Moves on whenever the quad's world matrix changes.
    uint64_t worldStamp = 1;
    // The last frustum test: for this world matrix (stamp), this scene's frustum version and
    // this version of the bounding volume (the world box then being the one the test saw).
    struct CullResult {
        uint64_t worldStamp = 0;
        uint64_t frustumVersion = 0; // versions start at 1: 0 is no test
        uint32_t boxVersion = 0;
        bool outside = false;
    };
    CullResult lastCull;
    QuadRecord quad;

    QuadMatrices quadMatrices;
    std::vector<Core::RefPtr<SpriteAnimation>> animations;
    float timer = 0.0f;
    float speed = 1.0f;
    bool endOfAnimation = false;
    bool loop = true;
    bool playing = false;
    bool paused = false;
};

} // namespace Engine
