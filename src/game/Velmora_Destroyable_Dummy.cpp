/*
 * Keeps a practice target's life, lowered by five per sting, and destroys the target once life
 * reaches zero; OnStart refills it, and its save record follows the base's.
 */
#include "game/Velmora_Destroyable_Dummy.h"

Core::Object* Destroyable_Dummy::Clone()
{
    return new ("Velmora_Destroyable_Dummy", __LINE__) Destroyable_Dummy(*this);
}

void Destroyable_Dummy::OnStart()
{
    Destroyable::OnStart();
    life = 250;
}

void Destroyable_Dummy::OnStung(Orvane::GameObject*)
{
    life -= 5;
    if (life <= 0) {
        SetName(Core::String("deadDummy"));
        Destroy();
    }
}

void Destroyable_Dummy::SaveToFile(Core::File& file)
{
    Destroyable::SaveToFile(file);
    file.WriteInt32(life);
}

void Destroyable_Dummy::LoadFromFile(Core::File& file)
{
    Destroyable::LoadFromFile(file);
    life = file.ReadInt32();
}
