#pragma once
// The game's collision actors: for each animation of every sprite the level content builds,
// and each frame of that animation, the bounding rectangle the sprite collides with.
//
// The index of an actor is the contract with the level content: an object creator names its
// actor by index, and the actor has as many animations as the sprite, each with as many
// frames. All 86 are made afresh at every level build, because the running game deletes its
// actors whenever it tears a level down.
#include <functional>

namespace Collision2D {
class CollisionActor;
}

constexpr int kCollisionActorCount = 86;

using CollisionActorTable = Collision2D::CollisionActor* [kCollisionActorCount];

// Creates the 86 actors in index order: entry k of `table` is actor k. Each actor is handed to
// `registerActor` as soon as it is complete, in index order, so the owner's list position of an
// actor equals its index. The caller (the game's list) owns what it is handed; the table only
// refers to it.
void CreateCollisionActors(CollisionActorTable& table,
                           const std::function<void(Collision2D::CollisionActor*)>& registerActor);
