// The sprite's animation controls over its scene sprite, and its render state.
#include "KindsTestSupport.h"

#include "framework/Orvane_Sprite.h"

#include <gtest/gtest.h>

using namespace Orvane;

namespace {

// Walk cuts 256 × 64 into 4 × 2 cells, giving 64 × 32 frames, five of 0.1 s each; jump cuts 128 ×
// 32 into 4 × 1, giving 32 × 32 frames, three of 0.2, 0.3 and 0.4 s.
Core::RefPtr<Sprite> TwoAnimations()
{
    Core::RefPtr<SpriteAnimation> walk(new SpriteAnimation(KindsTest::Texture(256, 64), 4, 2, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}));
    walk->SetName("walk");
    Core::RefPtr<SpriteAnimation> jump(new SpriteAnimation(KindsTest::Texture(128, 32), 4, 1, {0.2f, 0.3f, 0.4f}));
    jump->SetName("jump");
    return Core::RefPtr<Sprite>(new Sprite({walk, jump}));
}

} // namespace

TEST(SpriteControls, AnimationSwitchesRestartOnlyWhenTheyChangeSomething)
{
    Core::RefPtr<Sprite> sprite = TwoAnimations();
    EXPECT_EQ(2, sprite->GetAnimationsCount());
    EXPECT_EQ(0, sprite->GetCurrentAnimationIndex());
    EXPECT_EQ(0, sprite->GetCurrentFrameIndex());
    EXPECT_TRUE(sprite->GetLoop());
    EXPECT_FALSE(sprite->IsPlaying());
    sprite->Play();
    sprite->Update(0.0f);
    // The scene graph's update plays it, one frame per update at most.
    sprite->GetSceneSprite()->Update(0.15f);
    sprite->GetSceneSprite()->Update(0.15f);
    // Each 0.15 s update passes walk's 0.1 s delay yet advances only one frame, so two updates go
    // 0 → 1 → 2.
    EXPECT_EQ(2, sprite->GetCurrentFrameIndex());
    sprite->SetCurrentAnimationIndex(1);
    EXPECT_EQ(1, sprite->GetCurrentAnimationIndex());
    // Switching to another animation restarts it: frame 0 and a zeroed timer.
    EXPECT_EQ(0, sprite->GetCurrentFrameIndex());
    EXPECT_EQ(0.0f, sprite->GetSceneSprite()->GetTimer());
    sprite->GetSceneSprite()->Update(0.25f);
    // 0.25 s passes jump's first delay of 0.2 s, so it moves to frame 1.
    EXPECT_EQ(1, sprite->GetCurrentFrameIndex());
    sprite->SetCurrentAnimationIndex(1); // the same index: nothing restarts
    EXPECT_EQ(1, sprite->GetCurrentFrameIndex());
    sprite->SetCurrentAnimationIndex(5); // out of range: ignored
    EXPECT_EQ(1, sprite->GetCurrentAnimationIndex());
    sprite->SetCurrentAnimationName("walk");
    EXPECT_EQ(Core::String("walk"), sprite->GetCurrentAnimationName());
    sprite->SetCurrentFrameIndex(9); // beyond the frames: ignored
    // Switching back to walk by name restarted it at frame 0, and frame 9 is beyond walk's five
    // frames, so the index stays 0.
    EXPECT_EQ(0, sprite->GetCurrentFrameIndex());
    sprite->GoToLastFrame();
    // Walk has five frames, so the last is index 4.
    EXPECT_EQ(4, sprite->GetCurrentFrameIndex());
    EXPECT_EQ(0.1f, sprite->GetCurrentFrameDelay());
    // Animation 1 (jump), frame 2: its third delay.
    EXPECT_EQ(0.4f, sprite->GetFrameDelay(1, 2));
    EXPECT_EQ(3, sprite->GetFramesCount(1));
    // Jump: 128 / 4 columns = 32; walk's height below is 64 / 2 rows = 32.
    EXPECT_EQ(32, sprite->GetFrameWidth(1));
    EXPECT_EQ(32, sprite->GetFrameHeight(0));
}

TEST(SpriteControls, SpeedPauseStopAndFlips)
{
    Core::RefPtr<Sprite> sprite = TwoAnimations();
    sprite->SetAnimationSpeed(-2.0f);
    // A negative speed is clamped to zero.
    EXPECT_EQ(0.0f, sprite->GetAnimationSpeed());
    sprite->SetAnimationSpeed(2.0f);
    sprite->Play();
    sprite->GetSceneSprite()->Update(0.06f); // twice as fast: 0.12 s of animation time
    sprite->GetSceneSprite()->Update(0.06f);
    // At speed 2 each 0.06 s update is 0.12 s of animation, past the 0.1 s delay, so each advances
    // one frame: 0 → 1 → 2.
    EXPECT_EQ(2, sprite->GetCurrentFrameIndex());
    sprite->Pause();
    EXPECT_TRUE(sprite->IsPaused());
    EXPECT_FALSE(sprite->IsPlaying());
    sprite->GetSceneSprite()->Update(0.5f);
    // While paused, even a 0.5 s update leaves the frame where it was.
    EXPECT_EQ(2, sprite->GetCurrentFrameIndex());
    sprite->Stop();
    EXPECT_FALSE(sprite->IsPaused());
    // Stop both unpauses and rewinds to frame 0.
    EXPECT_EQ(0, sprite->GetCurrentFrameIndex());
    sprite->SetFlipHorizontal(true);
    EXPECT_TRUE(sprite->GetFlipHorizontal());
    EXPECT_FALSE(sprite->GetFlipVertical());
}

TEST(SpriteControls, ColourAndOpacityReachTheSceneSpriteAtTheUpdate)
{
    Core::RefPtr<Sprite> sprite = TwoAnimations();
    sprite->SetModulationColor(1, 0, 0, 1);
    sprite->SetOpacity(0.5f);
    // Setting colour and opacity alone leaves the scene sprite at its white default until the next
    // Update.
    EXPECT_EQ(Renderer::Color(1, 1, 1, 1), sprite->GetSceneSprite()->GetColor());
    sprite->Update(0.016f);
    EXPECT_EQ(Renderer::Color(1, 0, 0, 1), sprite->GetSceneSprite()->GetColor());
    EXPECT_EQ(0.5f, sprite->GetSceneSprite()->GetOpacity());
    // A sprite whose life is over is destroyed in the update and hands nothing over.
    sprite->SetLifeTime(0.01f);
    sprite->SetModulationColor(0, 1, 0, 1);
    sprite->Update(0.02f);
    EXPECT_TRUE(sprite->IsDestroyRequested());
    // The green set before the final update never arrives; the red of the earlier update remains.
    EXPECT_EQ(Renderer::Color(1, 0, 0, 1), sprite->GetSceneSprite()->GetColor());
    // A copy has its own scene sprite in the same state.
    Core::RefPtr<Sprite> copy(static_cast<Sprite*>(sprite->Clone()));
    EXPECT_NE(sprite->GetSceneSprite(), copy->GetSceneSprite());
    EXPECT_EQ(2, copy->GetAnimationsCount());
    // The copy is a distinct object with its own identifier.
    EXPECT_NE(sprite->GetID(), copy->GetID());
}
