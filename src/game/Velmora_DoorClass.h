#pragma once
// DoorClass: a door that stands in the level's walkability grid. Closed, it blocks its own cell
// and the next two along its direction, so guards, the queen and the path finder treat it as a
// wall and sight stops at it; open, it frees them. It moves one animation frame per update
// (frame 0 closed, the last frame of its first animation open) and writes its cells at every
// step. Doors never flip themselves: a power generator or a power point does it by setting the
// open flag to the closed flag (Flip).
//
//   open  closed
//   false true    closed, at rest
//   true  true    opening
//   true  false   open, at rest
//   false false   closing
#include <cstdint>
#include <vector>

#include "framework/Orvane_Sprite.h"
#include "game/Velmora_LevelRelink.h"

class GameLevel;

class DoorClass : public Orvane::Sprite, public LevelRelinked {
    CORE_OBJECT_CLASS(DoorClass, "DoorClass")
public:
    void RelinkAfterLoad(GameLevel& level) override;
    DoorClass() = default;
    explicit DoorClass(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations)
        : Orvane::Sprite(animations)
    {
    }
    DoorClass(const DoorClass& other) : Orvane::Sprite(other) { }
    Core::Object* Clone() override;
    // After its base's record: the state it keeps of its own (see SaveToFile).
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;

    void OnStart() override;
    void OnEnd() override { }
    void UpdateScript(float dt) override;

    virtual bool StartsOpen() const { return false; }
    // What the door does when a generator flips it: the door sound.
    virtual void Activate();

    // A door at rest starts moving to the other state; a moving door keeps its way.
    void Flip() { open = closed; }
    // Writes value into the door's cell and the next two along its direction (1 blocks).
    void MarkCells(int32_t value);

    bool IsOpen() const { return open; }
    bool IsClosed() const { return closed; }
    void SetOpen(bool value) { open = value; }

protected:
    bool open = false;
    bool closed = true;
    GameLevel* level = nullptr;
};
