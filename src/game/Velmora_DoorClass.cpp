#include "game/Velmora_DoorClass.h"

#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"

namespace {
const char* const kDoorClassSource = "Velmora_DoorClass";

// A door that starts open shows this frame of its opening sequence.
constexpr int32_t kOpenFrame = 6;
// A door covers its own cell and the next two along its direction.
constexpr int32_t kCellsCovered = 3;
} // namespace

Core::Object* DoorClass::Clone()
{
    return new (kDoorClassSource, __LINE__) DoorClass(*this);
}

void DoorClass::Activate()
{
    if (GameLevel* current = GameLevel::GetCurrent())
        current->PlaySound(Core::String("Door"), true);
}

void DoorClass::MarkCells(int32_t value)
{
    if (GameLevel* current = GameLevel::GetCurrent())
        current->SetGridLine(GetPosition(), GetDirection(), kCellsCovered, value);
}

void DoorClass::OnStart()
{
    if (StartsOpen()) {
        // The grid keeps what the tile map put there until the door first closes.
        open = true;
        closed = false;
        Stop();
        SetCurrentFrameIndex(kOpenFrame, false);
    } else {
        open = false;
        closed = true;
        Stop();
        SetCurrentFrameIndex(0, false);
        MarkCells(1);
    }
    level = GameLevel::GetCurrent();
    if (level != nullptr)
        SetPosition(level->SnapToCellCentre(GetPosition()));
}

void DoorClass::UpdateScript(float)
{
    MyGame* game = MyGame::GetInstance();
    if (level == nullptr || game == nullptr || !game->IsNotPaused())
        return;
    level = GameLevel::GetCurrent();
    if (level != nullptr)
        SetPosition(level->SnapToCellCentre(GetPosition()));
    const int32_t lastFrame = GetFramesCount(0) - 1;
    if (open) {
        if (!closed)
            return;
        if (GetCurrentFrameIndex() < lastFrame)
            SetCurrentFrameIndex(GetCurrentFrameIndex() + 1, false);
        else
            closed = false;
        MarkCells(0);
    } else {
        if (closed)
            return;
        if (GetCurrentFrameIndex() > 0)
            SetCurrentFrameIndex(GetCurrentFrameIndex() - 1, false);
        else
            closed = true;
        MarkCells(1);
    }
}

// The door's flags are read off its frame: at rest on frame 0 it is closed, on its last frame
// (or the frame an open door starts on) open; between them it was on its way open, the
// way a generator sends it. Its cells are written as its state says.
void DoorClass::RelinkAfterLoad(GameLevel& owner)
{
    level = &owner;
    const int32_t frame = GetCurrentFrameIndex();
    const int32_t lastFrame = GetFramesCount(0) - 1;
    if (frame <= 0) {
        open = false;
        closed = true;
        MarkCells(1);
    } else if (frame >= lastFrame || (StartsOpen() && frame == kOpenFrame)) {
        open = true;
        closed = false;
        // An open door that never moved leaves the map's cells as they are.
        if (!StartsOpen())
            MarkCells(0);
    } else {
        open = true;
        closed = true;
        MarkCells(0);
    }
}
