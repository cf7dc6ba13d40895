#include "game/Velmora_GameClasses.h"

#include "core/Core_ClassRegistry.h"
#include "core/Core_Object.h"
#include "game/Velmora_CreditLevel.h"
#include "game/Velmora_GUIClass.h"
#include "game/Velmora_HudEffects.h"
#include "game/Velmora_PauseMenuClass.h"
#include "game/Velmora_MenuLevel.h"
#include "game/Velmora_OptionLevel.h"
#include "game/Velmora_SelectLevel.h"

namespace {

template <class T>
Core::Object* MakeGameObject()
{
    return new ("Velmora_GameClasses", __LINE__) T();
}

// The game's level and object classes by their registered names. MyGame, the level factory
// and the state machines are never written to a stream and are not registered.
const Core::ClassRegistrar kRegistrations[] = {
    {"ArrowClass", &MakeGameObject<ArrowClass>},
    {"CreditLevel", &MakeGameObject<CreditLevel>},
    {"GUIClass", &MakeGameObject<GUIClass>},
    {"LifeBarClass", &MakeGameObject<LifeBarClass>},
    {"MenuLevel", &MakeGameObject<MenuLevel>},
    {"OpaqueReduce", &MakeGameObject<OpaqueReduce>},
    {"OptionLevel", &MakeGameObject<OptionLevel>},
    {"PauseMenuClass", &MakeGameObject<PauseMenuClass>},
    {"SelectLevel", &MakeGameObject<SelectLevel>},
    {"TransitionClass", &MakeGameObject<TransitionClass>},
};

} // namespace

void EnsureGameClassesRegistered()
{
    (void)kRegistrations;
}
