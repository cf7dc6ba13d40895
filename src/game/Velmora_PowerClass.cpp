/*
 * A sprite that snaps to the centre of its grid cell at start, and switches off and flips one
 * named door once its energy falls below zero. The door is looked up on every update, and
 * doorFlipped makes the flip happen once however many updates follow. Both flags are saved with
 * the energy and the target name.
 */
#include "game/Velmora_PowerClass.h"

#include "game/Velmora_DoorClass.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_ObjectLookup.h"

Core::Object* PowerClass::Clone()
{
    return new ("Velmora_PowerClass", __LINE__) PowerClass(*this);
}

void PowerClass::OnStart()
{
    switchedOff = false;
    doorFlipped = false;
    energy = 250;
    if (GameLevel* level = GameLevel::GetCurrent())
        SetPosition(level->SnapToCellCentre(GetPosition()));
}

void PowerClass::UpdateScript(float)
{
    // Strictly below zero: an energy of exactly 0 keeps it on, and once switched off it never
    // switches back.
    if (energy < 0)
        switchedOff = true;
    FlipTargetDoor(targetName);
    if (switchedOff)
        SetOpacity(0.25f);
}

void PowerClass::FlipTargetDoor(const Core::String& name)
{
    DoorClass* door = FindObjectByName<DoorClass>(name);
    if (door == nullptr || !switchedOff || doorFlipped)
        return;
    door->Flip();
    doorFlipped = true;
}

void PowerClass::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    file.WriteBool(switchedOff);
    file.WriteBool(doorFlipped);
    file.WriteInt32(energy);
    Core::WriteString(file, targetName);
}

void PowerClass::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    switchedOff = file.ReadBool();
    doorFlipped = file.ReadBool();
    energy = file.ReadInt32();
    Core::ReadString(file, targetName);
}
