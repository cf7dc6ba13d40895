/*
 * Maps each name a saved object stream can hold to a function that builds a fresh,
 * default-constructed object of that game class. The table is made of static registrar objects, so
 * its entries are built before main starts. A new streamable class needs its header included here
 * and a row in the table, or a stream naming it cannot be turned back into an object.
 * EnsureGameClassesRegistered ties the table to code that always runs.
 */
#include "game/Velmora_GameClasses.h"

#include "core/Core_ClassRegistry.h"
#include "core/Core_Object.h"
#include "game/Velmora_BeeSpawnPoint.h"
#include "game/Velmora_BeeSpawnPoint_30.h"
#include "game/Velmora_BeeSpawnPoint_40.h"
#include "game/Velmora_BeeSpawnPoint_5.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_BoidBeeGroup.h"
#include "game/Velmora_CameraClass.h"
#include "game/Velmora_CreditLevel.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_DestroyableGuard.h"
#include "game/Velmora_DestroyablePower.h"
#include "game/Velmora_Destroyable_Dummy.h"
#include "game/Velmora_Destroyable_Turret.h"
#include "game/Velmora_DoorClass.h"
#include "game/Velmora_DoorClass_Close.h"
#include "game/Velmora_DoorClass_Open.h"
#include "game/Velmora_EnemyClass.h"
#include "game/Velmora_GUIClass.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_HiveBlock.h"
#include "game/Velmora_HudEffects.h"
#include "game/Velmora_Levels.h"
#include "game/Velmora_MenuLevel.h"
#include "game/Velmora_OptionLevel.h"
#include "game/Velmora_PauseMenuClass.h"
#include "game/Velmora_PointerClass.h"
#include "game/Velmora_PowerClass.h"
#include "game/Velmora_Projectile.h"
#include "game/Velmora_Projectile_Bullet.h"
#include "game/Velmora_Projectile_FireBall.h"
#include "game/Velmora_QueenBoid.h"
#include "game/Velmora_RingClass.h"
#include "game/Velmora_SelectLevel.h"

namespace {

// One factory per class, made by instantiating this template for each row; T must have a default
// constructor and derive from Core::Object, since the result is returned as a base pointer.
template <class T> Core::Object* MakeGameObject()
{
    // The allocation is tagged with this file's name and a line number. __LINE__ expands where the
    // template is written, not where it is instantiated, so objects of every class made through
    // the table carry the same tag.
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
    {"BeeSpawnPoint", &MakeGameObject<BeeSpawnPoint>},
    {"BeeSpawnPoint_30", &MakeGameObject<BeeSpawnPoint_30>},
    {"BeeSpawnPoint_40", &MakeGameObject<BeeSpawnPoint_40>},
    {"BeeSpawnPoint_5", &MakeGameObject<BeeSpawnPoint_5>},
    {"DestroyablePower", &MakeGameObject<DestroyablePower>},
    {"Destroyable_Dummy", &MakeGameObject<Destroyable_Dummy>},
    {"DoorClass", &MakeGameObject<DoorClass>},
    {"DoorClass_Close", &MakeGameObject<DoorClass_Close>},
    {"DoorClass_Open", &MakeGameObject<DoorClass_Open>},
    {"GameLevel_Level01", &MakeGameObject<GameLevel_Level01>},
    {"GameLevel_Level02", &MakeGameObject<GameLevel_Level02>},
    {"GameLevel_Level03", &MakeGameObject<GameLevel_Level03>},
    {"GameLevel_Level04", &MakeGameObject<GameLevel_Level04>},
    {"GameLevel_Level05", &MakeGameObject<GameLevel_Level05>},
    {"GameLevel_Level06", &MakeGameObject<GameLevel_Level06>},
    {"GameLevel_Level07", &MakeGameObject<GameLevel_Level07>},
    {"GameLevel_Template", &MakeGameObject<GameLevel_Template>},
    {"GameLevel_Tutorial01", &MakeGameObject<GameLevel_Tutorial01>},
    {"GameLevel_Tutorial02", &MakeGameObject<GameLevel_Tutorial02>},
    {"HiveBlock", &MakeGameObject<HiveBlock>},
    {"PowerClass", &MakeGameObject<PowerClass>},
    {"QueenBoid", &MakeGameObject<QueenBoid>},
    {"RingClass", &MakeGameObject<RingClass>},
    {"DestroyableGuard", &MakeGameObject<DestroyableGuard>},
    {"Destroyable_Turret", &MakeGameObject<Destroyable_Turret>},
    {"EnemyClass", &MakeGameObject<EnemyClass>},
};

} // namespace

// The body has no run-time effect; calling it any number of times changes nothing. The reference
// to the array is what makes the linker keep this file and its registrations.
void EnsureGameClassesRegistered()
{
    (void)kRegistrations;
}
