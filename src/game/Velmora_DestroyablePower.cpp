/*
 * Runs a generator that loses a hit point per sting, blows at zero and, once charred, opens the
 * door it powers through a camera pan. OnStung lowers hitPoints and calls Blow. Each unpaused
 * update marks the generator charred once hitPoints drops below zero and hands the named door to
 * SwitchDoor, which acts at most once. OnStart must run before any update, since it fetches the
 * level that UpdateScript and Blow need.
 */
#include "game/Velmora_DestroyablePower.h"

#include "game/Velmora_CameraClass.h"
#include "game/Velmora_DoorClass.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"
#include "game/Velmora_QueenBoid.h"

Core::Object* DestroyablePower::Clone()
{
    return new ("Velmora_DestroyablePower", __LINE__) DestroyablePower(*this);
}

void DestroyablePower::OnStart()
{
    Destroyable::OnStart();
    charred = false;
    switched = false;
    hitPoints = kHitPoints;
    level = GameLevel::GetCurrent();
    if (level != nullptr)
        SetPosition(level->SnapToCellCentre(GetPosition()));
    SetCurrentAnimationName(Core::String("GENERATOR"), false);
}

void DestroyablePower::OnStung(Orvane::GameObject*)
{
    hitPoints -= 1;
    // This holds for every sting from hitPoints 1 on: the 250th sting reaches 0 and blows, and
    // each later sting blows again.
    if (hitPoints < 1)
        Blow();
}

void DestroyablePower::Blow()
{
    if (QueenBoid* queen = FindObjectByName<QueenBoid>(Core::String("queen")))
        queen->HeadForNearestSpawn();
    if (level != nullptr)
        level->PlaySound(Core::String("PowerBlown"), true);
}

void DestroyablePower::UpdateScript(float)
{
    // Unlike the moving characters, the generator goes on while the camera pans: the pan to
    // its own door is what it waits for.
    MyGame* game = MyGame::GetInstance();
    if (level == nullptr || game == nullptr || !game->IsNotPaused())
        return;
    DoorClass* door = FindObjectByName<DoorClass>(doorName);
    if (hitPoints < 0)
        charred = true;
    if (charred)
        SetCurrentAnimationName(Core::String("CHARRED"), false);
    SwitchDoor(door);
}

void DestroyablePower::SwitchDoor(DoorClass* door)
{
    CameraClass* camera = FindObjectByName<CameraClass>(Core::String("camera01"));
    if (door == nullptr || camera == nullptr || !charred || switched)
        return;
    // While FocusOn on the door returns true, switched stays false, so the next update tries
    // again.
    if (camera->FocusOn(door->GetPosition()))
        return;
    door->Flip();
    door->Activate();
    switched = true;
    camera->FocusOn(GetPosition());
}

// After the destroyable's record: its damage and whether it has switched its door.
void DestroyablePower::SaveToFile(Core::File& file)
{
    Destroyable::SaveToFile(file);
    // LoadFromFile reads these four fields back in this same order.
    file.WriteBool(charred);
    file.WriteBool(switched);
    file.WriteInt32(hitPoints);
    Core::WriteString(file, doorName);
}

void DestroyablePower::LoadFromFile(Core::File& file)
{
    Destroyable::LoadFromFile(file);
    charred = file.ReadBool();
    switched = file.ReadBool();
    hitPoints = file.ReadInt32();
    Core::ReadString(file, doorName);
}
