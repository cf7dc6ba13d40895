#pragma once
// The game's collision actors: for each animation of every sprite the level content builds,
// and each frame of that animation, the bounding rectangle the sprite collides with.
//
// The index of an actor is the contract with the level content: an object creator names its
// actor by index, and the actor has as many animations as the sprite, each with as many
// frames. The level factory makes the 86 once and lists them with the game at every build.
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
