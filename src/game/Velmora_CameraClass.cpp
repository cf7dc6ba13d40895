/*
 * Drives the playable levels' camera each frame. FindBounds takes the level and the bounds from
 * the "map" tile map and the level's margins, both at start and after a load. UpdateScript then
 * clamps the view, advances any pan requested through FocusOn, and otherwise scrolls by the
 * pointer's screen position. On a frame where a pan step runs, the level's cameraPanning flag is
 * raised and edge scrolling is skipped. Only the pan state (the last request, the target and the
 * flag) is saved; the bounds and the level pointer are worked out again.
 */
#include "game/Velmora_CameraClass.h"

#include <cmath>

#include "framework/Orvane_TileMap.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_PointerClass.h"
#include "game/Velmora_SavedState.h"

Core::Object* CameraClass::Clone()
{
    return new ("Velmora_CameraClass", __LINE__) CameraClass(*this);
}

void CameraClass::OnStart()
{
    FindBounds();
    // Clearing the last request means a first FocusOn at (0, 0) starts no pan.
    focusRequest = Math::Vector2D(0.0f, 0.0f);
    panTarget = GetPosition();
    panning = false;
    // The camera starts over the object named "pointer" when one exists; panTarget was taken
    // before this move, but panning is false, so it is not used.
    if (PointerClass* pointer = FindObjectByName<PointerClass>(Core::String("pointer"))) {
        SetPositionX(pointer->GetPositionX());
        SetPositionY(pointer->GetPositionY());
    }
}

// The level and the rectangle the camera keeps inside: the "map" tile map less the level's
// margins, in tiles of 64.
void CameraClass::FindBounds()
{
    Orvane::TileMap* map = FindObjectByName<Orvane::TileMap>(Core::String("map"));
    Orvane::Game* game = Orvane::GetGame();
    level = game != nullptr ? dynamic_cast<GameLevel*>(game->GetCurrentLevel()) : nullptr;
    int32_t left = 0, low = 0, right = 0, high = 0;
    // Without a playing level the margins stay 0, and the bounds cover the whole map.
    if (level != nullptr)
        level->GetCameraMargins(left, low, right, high);
    // Without a map the old min and max values stay as they were, but bounded is false, so Clamp
    // never reads them.
    bounded = map != nullptr;
    if (map != nullptr) {
        const float mx = map->GetPositionX();
        const float my = map->GetPositionY();
        const float columns = static_cast<float>(map->GetColumnsCount());
        const float rows = static_cast<float>(map->GetRowsCount());
        // Example: a map at x 0 with 40 columns and margins of 2 on the left and 3 on the right
        // gives minX 128 and maxX 2560 - 192 = 2368.
        minX = static_cast<int32_t>(std::trunc(mx + 64.0f * static_cast<float>(left)));
        minY = static_cast<int32_t>(std::trunc(my + 64.0f * static_cast<float>(low)));
        maxX = static_cast<int32_t>(std::trunc(mx + 64.0f * columns - 64.0f * static_cast<float>(right)));
        maxY = static_cast<int32_t>(std::trunc(my + 64.0f * rows - 64.0f * static_cast<float>(high)));
    }
}

void CameraClass::SaveToFile(Core::File& file)
{
    Orvane::Camera::SaveToFile(file);
    SavedState::WritePlain(file, focusRequest);
    file.WriteBool(panning);
    SavedState::WritePlain(file, panTarget);
}

void CameraClass::LoadFromFile(Core::File& file)
{
    Orvane::Camera::LoadFromFile(file);
    SavedState::ReadPlain(file, focusRequest);
    panning = file.ReadBool();
    SavedState::ReadPlain(file, panTarget);
}

// The bounds come from the map; a pan under way goes on to where it was headed.
void CameraClass::RelinkAfterLoad(GameLevel&)
{
    FindBounds();
}

bool CameraClass::FocusOn(const Math::Vector2D& point)
{
    // The comparison is exact: any change of the point restarts the pan, while asking again with
    // the same point leaves a running or finished pan alone.
    if (point.x != focusRequest.x || point.y != focusRequest.y) {
        focusRequest = point;
        panTarget = point;
        panning = true;
    }
    return panning;
}

void CameraClass::UpdateScript(float)
{
    MyGame* game = MyGame::GetInstance();
    // While paused, without a level, or without MyGame, nothing moves, and cameraPanning keeps its
    // last value.
    if (level == nullptr || game == nullptr || !game->IsNotPaused())
        return;
    const int32_t halfWidth = game->GetResolutionWidth() / 2;
    const int32_t halfHeight = game->GetResolutionHeight() / 2;
    // Clamp runs before the pan step, so it can pull panTarget inside the bounds before StepPan
    // heads for it.
    if (bounded)
        Clamp(halfWidth, halfHeight);
    // On a frame that pans, the early return keeps edge scrolling from fighting the pan.
    if (StepPan()) {
        level->cameraPanning = true;
        return;
    }
    level->cameraPanning = false;
    EdgeScroll(game->GetPointerScreenPosition(), halfWidth, halfHeight);
}

void CameraClass::Clamp(int32_t halfWidth, int32_t halfHeight)
{
    // Each test reads the position the one before left; on a map narrower than the window
    // the low side wins.
    const float hw = static_cast<float>(halfWidth);
    const float hh = static_cast<float>(halfHeight);
    if (GetPositionX() + hw > static_cast<float>(maxX)) {
        SetPositionX(static_cast<float>(maxX - halfWidth));
        panTarget.x = static_cast<float>(maxX - halfWidth - 10);
    }
    if (GetPositionX() - hw < static_cast<float>(minX)) {
        SetPositionX(static_cast<float>(minX + halfWidth));
        panTarget.x = static_cast<float>(minX + halfWidth + 10);
    }
    if (GetPositionY() + hh > static_cast<float>(maxY)) {
        SetPositionY(static_cast<float>(maxY - halfHeight));
        panTarget.y = static_cast<float>(maxY - halfHeight - 10);
    }
    if (GetPositionY() - hh < static_cast<float>(minY)) {
        SetPositionY(static_cast<float>(minY + halfHeight));
        panTarget.y = static_cast<float>(minY + halfHeight + 10);
    }
}

bool CameraClass::StepPan()
{
    if (!panning)
        return false;
    const float dx = panTarget.x - GetPositionX();
    const float dy = panTarget.y - GetPositionY();
    const float squared = dx * dx + dy * dy;
    // 64 is 8 pixels squared, so the pan ends once it is within 8 pixels; steps of 5 cannot
    // overshoot past that ring. The frame that ends the pan still returns true. Example: an offset
    // of (30, 40) has length 50, so the camera moves (3, 4).
    if (squared > 64.0f) {
        const float length = std::sqrt(squared);
        SetPosition(GetPositionX() + kPanStep * dx / length, GetPositionY() + kPanStep * dy / length);
    } else {
        panning = false;
    }
    return true;
}

void CameraClass::EdgeScroll(const Math::Vector2D& pointer, int32_t halfWidth, int32_t halfHeight)
{
    // Pointer coordinates are taken from the window's centre. The depth is how far the pointer
    // reaches into the 200-pixel border, truncated. Example: with a half width of 640 and the
    // pointer at x -600, the depth is 600 - 440 = 160, and the camera moves 16 pixels left.
    float dx = std::trunc(std::fabs(pointer.x) - (static_cast<float>(halfWidth) - kScrollBorder));
    float dy = std::trunc(std::fabs(pointer.y) - (static_cast<float>(halfHeight) - kScrollBorder));
    if (dx < 0.0f)
        dx = 0.0f;
    if (dy < 0.0f)
        dy = 0.0f;
    const float sx = pointer.x >= 0.0f ? kScrollRate : -kScrollRate;
    const float sy = pointer.y >= 0.0f ? kScrollRate : -kScrollRate;
    SetPosition(GetPositionX() + sx * dx, GetPositionY() + sy * dy);
}
