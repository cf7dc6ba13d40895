// The scene's class registrations (no class of its own): every scene class an object
// stream can name, entered into the class registry before the program starts. Linking
// velmora_scene pulls this file in (the library's link options name its anchor below), so
// no class has to include the others to be registered.
#include "engine/scene/Engine_Group.h"
#include "engine/scene/Engine_Node.h"
#include "engine/scene/Engine_Sprite.h"
#include "engine/scene/Engine_SpriteAnimation.h"
#include "engine/scene/Engine_Text.h"
#include "engine/scene/Engine_TileBank.h"
#include "engine/scene/Engine_TransformationGroup.h"

namespace Engine {
namespace {

const Core::ClassRegistrar kSceneClasses[] = {
    {"Engine::Node", &Node::Create},
    {"Engine::TransformationGroup", &TransformationGroup::Create},
    {"Engine::SpriteAnimation", &SpriteAnimation::Create},
    {"Engine::Sprite", &Sprite::Create},
    {"Engine::Group", &Group::Create},
    {"Engine::TileBank", &TileBank::Create},
    {"Engine::Text", &Text::Create},
};

} // namespace
} // namespace Engine

// The symbol the library's users are linked against, so that this file is always linked.
extern "C" const int velmora_scene_classes = int(sizeof(Engine::kSceneClasses) / sizeof(Engine::kSceneClasses[0]));
