#include "game/Velmora_GameClasses.h"

#include "core/Core_ClassRegistry.h"
#include "core/Core_Object.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_BoidBeeGroup.h"
#include "game/Velmora_CameraClass.h"
#include "game/Velmora_CreditLevel.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_GUIClass.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_HudEffects.h"
#include "game/Velmora_MenuLevel.h"
#include "game/Velmora_OptionLevel.h"
#include "game/Velmora_PauseMenuClass.h"
#include "game/Velmora_PointerClass.h"
#include "game/Velmora_Projectile.h"
#include "game/Velmora_Projectile_Bullet.h"
#include "game/Velmora_Projectile_FireBall.h"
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
    {"BoidBee", &MakeGameObject<BoidBee>},
    {"BoidBeeGroup", &MakeGameObject<BoidBeeGroup>},
    {"CameraClass", &MakeGameObject<CameraClass>},
    {"CreditLevel", &MakeGameObject<CreditLevel>},
    {"Destroyable", &MakeGameObject<Destroyable>},
    {"GUIClass", &MakeGameObject<GUIClass>},
    {"GameLevel", &MakeGameObject<GameLevel>},
    {"LifeBarClass", &MakeGameObject<LifeBarClass>},
    {"MenuLevel", &MakeGameObject<MenuLevel>},
    {"OpaqueReduce", &MakeGameObject<OpaqueReduce>},
    {"OptionLevel", &MakeGameObject<OptionLevel>},
    {"PauseMenuClass", &MakeGameObject<PauseMenuClass>},
    {"PointerClass", &MakeGameObject<PointerClass>},
    {"Projectile", &MakeGameObject<Projectile>},
    {"Projectile_Bullet", &MakeGameObject<Projectile_Bullet>},
    {"Projectile_FireBall", &MakeGameObject<Projectile_FireBall>},
    {"SelectLevel", &MakeGameObject<SelectLevel>},
    {"TransitionClass", &MakeGameObject<TransitionClass>},
};

} // namespace

void EnsureGameClassesRegistered()
{
    (void)kRegistrations;
}
