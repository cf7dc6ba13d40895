#include "game/Velmora_GameClasses.h"

#include "core/Core_ClassRegistry.h"
#include "core/Core_Object.h"
#include "game/Velmora_CreditLevel.h"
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
    {"CreditLevel", &MakeGameObject<CreditLevel>},
    {"MenuLevel", &MakeGameObject<MenuLevel>},
    {"OptionLevel", &MakeGameObject<OptionLevel>},
    {"SelectLevel", &MakeGameObject<SelectLevel>},
};

} // namespace

void EnsureGameClassesRegistered()
{
    (void)kRegistrations;
}
