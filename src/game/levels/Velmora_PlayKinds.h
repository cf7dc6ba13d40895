#pragma once
// The kinds of object in the play layers of the levels from Level02 on: for each kind the
// class its creator makes, the animations handed to that class, the collision actor, and the
// values every object of the kind starts with. A kind is labelled by its class, or, for a
// plain sprite, by its animation's name and the word "sprite" ("PATROL_POINT sprite").
// A level's row names a kind and gives only what is its own: name, place, and where the
// kind leaves it to the object, rotation, visibility or depth.
#include <cstdint>
#include <vector>

#include "game/levels/Velmora_LevelContent.h"

struct PlayKind {
    const char* label;
    const char* className;
    std::vector<const char*> animations; // catalogue names, in list order
    int32_t actor;
    float scale = 1.0f;
    float z = 0.0f;
    float centreX = 0.0f, centreY = 0.0f;
    float rotation = 0.0f;
    float opacity = 1.0f;
    bool visible = true;
    bool playing = true;
    int32_t frame = 0;
    bool loop = true;
};

// Every kind, game classes first.
const std::vector<PlayKind>& PlayKinds();
// The kind of that label; null when there is none.
const PlayKind* FindPlayKind(const char* label);
// The kind a row was made from: its class when that is not a plain sprite, else its first
// animation's kind; null when the row matches no kind.
const PlayKind* KindOfRow(const ObjectRow& row);
// A row of kind `label` named `name` at (x, y) with the kind's values. An unknown label
// gives a row without animations, which the content tests reject.
ObjectRow KindRow(const char* label, const char* name, float x, float y);
