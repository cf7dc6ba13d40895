/*
 * Implements the part every destroyable shares: taking the level at start, the sting reaction, and
 * saving the two watch lists after the sprite record. A sting makes a puff cloned from "MasterHit"
 * into layer 1, plays the sound, and then calls the kind's OnStung. Kinds that save more state
 * call SaveWatchLists and LoadWatchLists themselves at their own place in the record.
 * RelinkAfterLoad gives a loaded object its level.
 */
#include "game/Velmora_Destroyable.h"

#include "framework/Orvane_Layer.h"
#include "framework/Orvane_Level.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_ObjectLookup.h"

namespace {
const char* const kDestroyableSource = "Velmora_Destroyable";
// The puff appears this far ahead of the stinging bee, just above it.
constexpr float kPuffAhead = 10.0f;
constexpr float kPuffAbove = 0.1f;
} // namespace

Core::Object* Destroyable::Clone()
{
    return new (kDestroyableSource, __LINE__) Destroyable(*this);
}

void Destroyable::OnStart()
{
    MyGame* game = MyGame::GetInstance();
    level = game != nullptr ? dynamic_cast<GameLevel*>(game->GetCurrentLevel()) : nullptr;
}

void Destroyable::AddSenseEntry(const Core::String& name, float radius)
{
    senseList.push_back(WatchEntry {name, radius});
}

void Destroyable::AddContactEntry(const Core::String& name, float radius)
{
    contactList.push_back(WatchEntry {name, radius});
}

void Destroyable::TakeSting(BoidBee* bee)
{
    MyGame* game = MyGame::GetInstance();
    Orvane::Level* current = game != nullptr ? game->GetCurrentLevel() : nullptr;
    Orvane::GameObject* master = FindObjectByName<Orvane::GameObject>(Core::String("MasterHit"));
    // The puff needs the bee for its position; without a bee, the master or layer 1, only the
    // sound and the kind's reaction follow.
    if (bee != nullptr && master != nullptr && current != nullptr && current->GetLayer(1) != nullptr) {
        // The master decides how long the puff lives (a hit puff removes itself).
        Core::RefPtr<Orvane::GameObject> puff(dynamic_cast<Orvane::GameObject*>(master->Clone()));
        if (puff) {
            puff->SetVisible(true);
            puff->SetName(Core::String("hitEffect"));
            // Example: a bee at (100, 50) heading (1, 0) gets its puff at (110, 50), drawn 0.1
            // above the bee's z order.
            puff->SetPositionX(bee->steering.positionX + kPuffAhead * bee->steering.heading.x);
            puff->SetPositionY(bee->steering.positionY + kPuffAhead * bee->steering.heading.y);
            puff->SetZOrder(bee->GetZOrder() + kPuffAbove);
            current->GetLayer(1)->AddGameObject(puff.Get(), false, nullptr);
        }
    }
    if (level != nullptr)
        level->PlaySound(Core::String("BeeSting"), true);
    else if (game != nullptr)
        game->SetTitle(Core::String("No game fund"));
    // OnStung runs whether or not a puff or a sound was made, and with a null bee as well.
    OnStung(bee);
}

namespace {

void WriteWatch(Core::File& file, const std::vector<WatchEntry>& list)
{
    // Layout of each list: a count word, then each entry's name followed by its radius.
    file.WriteUInt32(static_cast<uint32_t>(list.size()));
    for (const WatchEntry& entry : list) {
        Core::WriteString(file, entry.name);
        file.WriteFloat(entry.radius);
    }
}

void ReadWatch(Core::File& file, std::vector<WatchEntry>& list)
{
    const uint32_t count = file.ReadUInt32();
    // Each entry takes at least its name's length word and its radius.
    if (file.Failed() || static_cast<uint64_t>(count) * 8u > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    // Existing entries are replaced, not added to.
    list.assign(count, WatchEntry {Core::String(), 0.0f});
    for (WatchEntry& entry : list) {
        Core::ReadString(file, entry.name);
        entry.radius = file.ReadFloat();
    }
}

} // namespace

void Destroyable::SaveWatchLists(Core::File& file) const
{
    WriteWatch(file, senseList);
    WriteWatch(file, contactList);
}

void Destroyable::LoadWatchLists(Core::File& file)
{
    // The sense list is read first, matching the order SaveWatchLists writes.
    ReadWatch(file, senseList);
    ReadWatch(file, contactList);
}

void Destroyable::SaveToFile(Core::File& file)
{
    Orvane::Sprite::SaveToFile(file);
    SaveWatchLists(file);
}

void Destroyable::LoadFromFile(Core::File& file)
{
    Orvane::Sprite::LoadFromFile(file);
    LoadWatchLists(file);
}

void Destroyable::RelinkAfterLoad(GameLevel& owner)
{
    level = &owner;
}
