#pragma once
// The one creator of level content: makes the object of a row, gives it its collision proxy
// (not on a network client), sets every value in the order the content relies on, and adds
// it to its layer.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "game/levels/Velmora_LevelContent.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {
class CollisionActor;
}
namespace Orvane {
class GameObject;
class Layer;
class ParticleSystem;
class Sprite;
class SpriteAnimation;
} // namespace Orvane

// A game class of sprite kind, made from a list of sprite animations.
using SpriteClassMaker = Orvane::Sprite* (*)(const std::vector<Core::RefPtr<Orvane::SpriteAnimation>>& animations);
// Whether a content row may name the class.
bool IsKnownSpriteClass(const char* className);
// A particle-system class made from its image, particle count, particle size and gravity.
using ParticleClassMaker = Orvane::ParticleSystem* (*)(const Core::String& image, uint32_t count, float size,
                                                       const Math::Vector2D& gravity);
// Whether the creator can make the class a row names, of any kind.
bool IsKnownContentClass(const char* className);

// Creates the row's object into `layer` (layer number `layerNumber`: 0 is the HUD layer,
// whose objects are HUD objects). `actor` is the row's collision actor. Answers the object
// (the layer holds it) or null when the layer refused it.
Orvane::GameObject* CreateContentObject(const ObjectRow& row, Orvane::Layer* layer, int32_t layerNumber,
                                        Collision2D::CollisionActor* actor);

// Adds the picture files the row's object loads (animation sheets and the pointer's image
// with mipmaps, a tile map's bank without), named exactly as CreateContentObject names them.
void AddContentPictureFiles(const ObjectRow& row, std::vector<std::pair<std::string, bool>>& files);
