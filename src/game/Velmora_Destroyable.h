#pragma once
// Destroyable: the base of everything in a level the swarm can sting and wear down (guards,
// generators, dummies, turrets). It adds the three questions bees ask of a target (its
// contact radius, whether it may be targeted, its reaction to one sting), the reaction every
// destroyable shares when a bee reaches it (a hit puff and the sting sound), two watch lists
// of object names with radii (only guards fill them) and the level it plays in. On its own it
// has no hit points and does nothing per frame; the kinds give it meaning.
#include <vector>

#include "core/Core_String.h"
#include "framework/Orvane_Sprite.h"
#include "game/Velmora_LevelRelink.h"

class BoidBee;
class GameLevel;

// Objects of this name are watched for; radius is added to the watcher's own range.
struct WatchEntry {
    Core::String name;
    float radius;
};

class Destroyable : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(Destroyable, "Destroyable")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    Destroyable() = default;
    explicit Destroyable(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    // The sprite part only: a copy starts with empty watch lists and takes its level at start.
    Destroyable(const Destroyable& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;

    // After the sprite's record: what it watches for (the kinds add their own state).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    // Takes the running game's current level. Every kind calls it first from its own start.
    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float) override { }

    // The radius bees use for their contact test.
    virtual float GetHitRadius() const { return 0.0f; }
    // Whether bees may choose the object as a target.
    virtual bool IsTargetable() const { return true; }
    // The kind's reaction to one sting.
    virtual void OnStung(Orvane::GameObject* stinger) { (void)stinger; }

    bool IsNotTargetable() const { return !IsTargetable(); }
    // A bee reached the object: a hit puff just ahead of the bee, the sting sound, then the
    // kind's reaction.
    void TakeSting(BoidBee* bee);

    void AddSenseEntry(const Core::String& name, float radius);
    void AddContactEntry(const Core::String& name, float radius);
    const std::vector<WatchEntry>& GetSenseList() const { return senseList; }
    const std::vector<WatchEntry>& GetContactList() const { return contactList; }
    GameLevel* GetLevel() const { return level; }

protected:
    void SaveWatchLists(Core::File& file) const;
    void LoadWatchLists(Core::File& file);

    std::vector<WatchEntry> senseList;
    std::vector<WatchEntry> contactList;
    GameLevel* level = nullptr; // null until the object starts, or outside a playing level
};
