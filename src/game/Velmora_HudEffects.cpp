/*
 * Runs four HUD sprites. TransitionClass is a veil that fades the level in, darkens the screen
 * while the game is paused, and lies behind the level-clear or game-over banner. LifeBarClass
 * clones "MasterLife" as its fill and scales it by fraction. OpaqueReduce grows and fades in timed
 * steps until it destroys itself. ArrowClass sits on the window's border pointing to the queen
 * while she is off screen, and blinks after her life changes. Each class writes its fields after
 * the sprite's record and reads them back in that order, and RelinkAfterLoad restores what is not
 * saved.
 */
#include "game/Velmora_HudEffects.h"
#include "game/Velmora_GameLevel.h"

#include <cmath>

#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Layer.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_SavedState.h"
#include "gui/GUI_Graphics.h"

namespace {
const char* const kHudEffectsSource = "Velmora_HudEffects";

// The veil covers the window at this scale of its small picture.
constexpr float kVeilScale = 128.0f;

// Returns -1, 0 or 1, so an exact diagonal maps to a corner of the window.
float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// The queen, when the level has one: the object "queen" that carries a life.
Orvane::Sprite* FindQueen(const LifeHolder*& life)
{
    // Also writes the queen's LifeHolder into life. The first "queen" sprite that is a LifeHolder
    // wins; with none, both results are null.
    std::vector<Orvane::Sprite*> candidates;
    CollectObjectsByName<Orvane::Sprite>(Core::String("queen"), candidates);
    for (Orvane::Sprite* candidate : candidates)
        if ((life = dynamic_cast<const LifeHolder*>(candidate)) != nullptr)
            return candidate;
    life = nullptr;
    return nullptr;
}
} // namespace

Core::Object* TransitionClass::Clone()
{
    return new (kHudEffectsSource, __LINE__) TransitionClass(*this);
}
Core::Object* LifeBarClass::Clone()
{
    return new (kHudEffectsSource, __LINE__) LifeBarClass(*this);
}
Core::Object* OpaqueReduce::Clone()
{
    return new (kHudEffectsSource, __LINE__) OpaqueReduce(*this);
}
Core::Object* ArrowClass::Clone()
{
    return new (kHudEffectsSource, __LINE__) ArrowClass(*this);
}

void TransitionClass::OnStart()
{
    SetPosition(0.0f, 0.0f);
    SetOpacity(1.0f);
    SetVisible(false);
    SetScale(kVeilScale, kVeilScale);
    fadingIn = true;
    levelClearBanner = FindObjectByName<Orvane::Sprite>(Core::String("levelclear"));
    gameOverBanner = FindObjectByName<Orvane::Sprite>(Core::String("gameover"));
    MyGame* game = MyGame::GetInstance();
    level = game != nullptr ? game->GetCurrentLevel() : nullptr;
    // Both banners sit at z 0.6 on the veil's position and stay hidden until UpdateScript picks
    // one.
    for (Orvane::Sprite* banner : {gameOverBanner, levelClearBanner}) {
        if (banner == nullptr)
            continue;
        banner->SetZOrder(0.6f);
        banner->SetPosition(GetPosition());
        banner->SetVisible(false);
    }
}

void TransitionClass::UpdateScript(float)
{
    MyGame* game = MyGame::GetInstance();
    // Each update starts hidden at full scale, so the veil shows only when a branch below turns it
    // back on.
    SetVisible(false);
    SetScale(kVeilScale, kVeilScale);
    if (level == nullptr || game == nullptr || !game->IsNotPaused()) {
        // Darkens the screen behind the pause menu.
        SetVisible(true);
        SetOpacity(0.75f);
        return;
    }
    // From opacity 1.0 the fade-in lasts about 100 updates. fadingIn is then cleared, and only
    // OnStart or a load sets it again.
    if (fadingIn && GetOpacity() > 0.0f) {
        SetVisible(true);
        SetOpacity(GetOpacity() - 0.01f);
        return;
    }
    fadingIn = false;
    Orvane::Sprite* banner = nullptr;
    // Level clear is checked first, so with both flags set the level-clear banner shows.
    if (game->levelCleared && levelClearBanner != nullptr)
        banner = levelClearBanner;
    else if (game->gameOver && gameOverBanner != nullptr)
        banner = gameOverBanner;
    if (banner != nullptr) {
        SetVisible(true);
        SetOpacity(0.75f);
        // The veil is squashed to a band of height scale 32 behind the banner.
        SetScale(kVeilScale, 32.0f);
        banner->SetVisible(true);
    }
}

void LifeBarClass::OnStart()
{
    Orvane::Sprite* master = FindObjectByName<Orvane::Sprite>(Core::String("MasterLife"));
    // The fill goes into the frame's own layer. With no master, no layer or a failed add, bar
    // stays null and UpdateScript does nothing.
    if (master == nullptr || GetLayer() == nullptr)
        return;
    Core::RefPtr<Orvane::Sprite> copy(dynamic_cast<Orvane::Sprite*>(master->Clone()));
    if (!copy)
        return;
    copy->SetName(Core::String("_Life"));
    if (GetLayer()->AddGameObject(copy.Get(), false, nullptr))
        bar = copy.Get();
}

void LifeBarClass::UpdateScript(float)
{
    if (bar == nullptr)
        return;
    // With the frame at x 100, fraction 1 puts the fill at 36, and fraction 0.5 puts it at 100 -
    // 64 - 32 = 4.
    bar->SetScaleX(fraction);
    // The bar's left edge stays at the frame's: it shrinks towards the left.
    bar->SetPosition(GetPositionX() - 64.0f - std::trunc((1.0f - fraction) * 64.0f), GetPositionY());
}

void OpaqueReduce::UpdateScript(float dt)
{
    if (!GetVisible())
        return;
    stepTimer += dt;
    // Each step lowers opacity by opacityStep and adds 1.2 to the scale. From scale 1 the steps
    // give 2.2, 3.4 and 4.6, so the third step destroys the sprite.
    if (stepInterval <= stepTimer) {
        SetOpacity(GetOpacity() - opacityStep);
        stepTimer = 0.0f;
        SetScale(GetScaleX() + 1.2f, GetScaleY() + 1.2f);
        if (GetScaleX() > 4.0f)
            Destroy();
    }
}

void ArrowClass::OnStart()
{
    MyGame* game = MyGame::GetInstance();
    level = game != nullptr ? game->GetCurrentLevel() : nullptr;
    const LifeHolder* life = nullptr;
    // Records the queen's life at start, so that only a later change starts the blinking.
    if (FindQueen(life) != nullptr)
        lastQueenLife = life->GetLife();
    blinking = false;
    blinkTimer = 0.0f;
}

void ArrowClass::UpdateScript(float dt)
{
    MyGame* game = MyGame::GetInstance();
    if (level == nullptr || game == nullptr || !game->IsNotPaused())
        return;
    TrackQueen(dt);
    SetVisible(shown);
}

void ArrowClass::TrackQueen(float dt)
{
    Orvane::Camera* camera = FindObjectByName<Orvane::Camera>(Core::String("camera01"));
    const LifeHolder* life = nullptr;
    Orvane::Sprite* queen = FindQueen(life);
    if (camera == nullptr || queen == nullptr) {
        shown = false;
        return;
    }
    // Any change of the queen's life, up or down, starts the blinking.
    if (life->GetLife() != lastQueenLife) {
        lastQueenLife = life->GetLife();
        blinking = true;
    }
    const float dx = std::trunc(queen->GetPositionX() - camera->GetPositionX());
    const float dy = std::trunc(queen->GetPositionY() - camera->GetPositionY());
    const float hw = static_cast<float>(GUI::Graphics::GetScreenWidth() / 2);
    const float hh = static_cast<float>(GUI::Graphics::GetScreenHeight() / 2);
    Math::Vector2D v(dx, dy);
    v.Normalize();
    SetDirection(v);
    // Within half a window of the camera the queen is on screen, so the arrow hides and the
    // blinking stops.
    if (std::fabs(dx) <= hw && std::fabs(dy) <= hh) {
        blinking = false;
        shown = false;
        return;
    }
    // The point of the window's border in the queen's direction.
    Math::Vector2D u;
    // The larger component is scaled to 1. For example, v = (0.8, 0.6) gives u = (1, 0.75), so the
    // arrow sits at (hw, trunc(0.75 * hh)).
    if (std::fabs(v.x) > std::fabs(v.y))
        u = Math::Vector2D(Sign(v.x), v.y / std::fabs(v.x));
    else if (std::fabs(v.y) > std::fabs(v.x))
        u = Math::Vector2D(v.x / std::fabs(v.y), Sign(v.y));
    else
        u = Math::Vector2D(Sign(v.x), Sign(v.y));
    SetPosition(std::trunc(hw * u.x), std::trunc(hh * u.y));
    if (blinking) {
        // While blinking, shown flips each time the timer passes 0.1 seconds; otherwise shown
        // keeps its last value.
        if (blinkTimer > 0.1f) {
            shown = !shown;
            blinkTimer = 0.0f;
        } else {
            blinkTimer += dt;
        }
    }
}

void TransitionClass::RelinkAfterLoad(GameLevel& owner)
{
    // The banners are not saved, so they are found again by name.
    levelClearBanner = FindObjectByName<Orvane::Sprite>(Core::String("levelclear"));
    gameOverBanner = FindObjectByName<Orvane::Sprite>(Core::String("gameover"));
    level = &owner;
}

void ArrowClass::RelinkAfterLoad(GameLevel& owner)
{
    level = &owner;
}

void TransitionClass::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    file.WriteBool(fadingIn);
}

void TransitionClass::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    fadingIn = file.ReadBool();
}

void LifeBarClass::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    file.WriteFloat(fraction);
    // The fill is saved as an id, since a pointer cannot be stored in the file; RelinkAfterLoad
    // turns it back into a sprite.
    SavedState::WriteId(file, bar);
}

void LifeBarClass::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    fraction = file.ReadFloat();
    loadedBar = SavedState::ReadId(file);
}

void LifeBarClass::RelinkAfterLoad(GameLevel& level)
{
    // If the saved id finds no sprite, bar becomes null and the bar stops updating.
    bar = dynamic_cast<Orvane::Sprite*>(level.FindLoadedObject(loadedBar));
}

void OpaqueReduce::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    file.WriteFloat(stepInterval);
    file.WriteFloat(stepTimer);
    file.WriteFloat(opacityStep);
}

void OpaqueReduce::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    stepInterval = file.ReadFloat();
    stepTimer = file.ReadFloat();
    opacityStep = file.ReadFloat();
}

void ArrowClass::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    file.WriteBool(shown);
    file.WriteInt32(lastQueenLife);
    file.WriteFloat(blinkTimer);
    file.WriteBool(blinking);
}

void ArrowClass::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    shown = file.ReadBool();
    lastQueenLife = file.ReadInt32();
    blinkTimer = file.ReadFloat();
    blinking = file.ReadBool();
}
