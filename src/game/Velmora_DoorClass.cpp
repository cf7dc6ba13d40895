#include "game/Velmora_DoorClass.h"

#include "framework/Orvane_Layer.h"

#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_SavedState.h"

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

// The flags were read with the door; its cells are written as its last step wrote them (an
// open door that starts open leaves the map's cells as they are). A door still queued for its
// layer has not started: its start marks its cells, and until then the grid is the map's.
void DoorClass::RelinkAfterLoad(GameLevel& owner)
{
    const Orvane::Layer* layer = GetLayer();
    if (layer == nullptr || layer->FindGameObject(GetID()) != this)
        return;
    level = &owner;
    if (!open)
        MarkCells(1);
    else if (closed || !StartsOpen())
        MarkCells(0);
}

// After the sprite's record: whether it is open or opening, closed or closing.
void DoorClass::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    file.WriteBool(open);
    file.WriteBool(closed);
}

void DoorClass::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    open = file.ReadBool();
    closed = file.ReadBool();
}
