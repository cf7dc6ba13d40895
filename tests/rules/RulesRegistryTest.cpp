// Every game class that can stand in an object stream is in the class registry under its own
// name; the game object and the level factory are not.
#include <gtest/gtest.h>

#include "PlayLevelFixture.h"
#include "core/Core_ClassRegistry.h"
#include "core/Core_MemoryFile.h"
#include "game/Velmora_GameClasses.h"

namespace {

// The names the registry must build; the count check below expects 45, so adding or dropping an
// entry here means changing that number too.
const char* const kGameClasses[] = {
    "ArrowClass",
    "BeeSpawnPoint",
    "BeeSpawnPoint_30",
    "BeeSpawnPoint_40",
    "BeeSpawnPoint_5",
    "BoidBee",
    "BoidBeeGroup",
    "CameraClass",
    "CreditLevel",
    "Destroyable",
    "DestroyableGuard",
    "DestroyablePower",
    "Destroyable_Dummy",
    "Destroyable_Turret",
    "DoorClass",
    "DoorClass_Close",
    "DoorClass_Open",
    "EnemyClass",
    "GameLevel",
    "GameLevel_Level01",
    "GameLevel_Level02",
    "GameLevel_Level03",
    "GameLevel_Level04",
    "GameLevel_Level05",
    "GameLevel_Level06",
    "GameLevel_Level07",
    "GameLevel_Template",
    "GameLevel_Tutorial01",
    "GameLevel_Tutorial02",
    "GUIClass",
    "HiveBlock",
    "LifeBarClass",
    "MenuLevel",
    "OpaqueReduce",
    "OptionLevel",
    "PauseMenuClass",
    "PointerClass",
    "PowerClass",
    "Projectile",
    "Projectile_Bullet",
    "Projectile_FireBall",
    "QueenBoid",
    "RingClass",
    "SelectLevel",
    "TransitionClass",
};

TEST(RulesRegistryTest, EveryGameClassComesBackUnderItsOwnName)
{
    // Both set-ups come before any lookup, since the lookups below rely on the game classes having
    // been registered.
    EnsurePlayRuntime();
    EnsureGameClassesRegistered();
    EXPECT_EQ(sizeof(kGameClasses) / sizeof(kGameClasses[0]), 45u);
    for (const char* name : kGameClasses) {
        // Each created object is held in a RefPtr for one pass only; the ASSERT stops at the first
        // name the registry cannot build and reports that name.
        Core::RefPtr<Core::Object> object(Core::ClassRegistry::GetInstance().CreateObject(name));
        ASSERT_TRUE(object) << name;
        // The object must report the very name it was created under, so a class that reports
        // another name fails here even though it was built.
        EXPECT_STREQ(object->GetClassName(), name);
    }
    // Names that are not registered must give null, not some fallback object.
    for (const char* name : {"MyGame", "MyLevelFactory", "RuledLevel"})
        EXPECT_EQ(Core::ClassRegistry::GetInstance().CreateObject(name), nullptr) << name;
}

// A level written to a stream is read back as the same class.
TEST(RulesRegistryTest, ALevelReadFromAStreamIsItsOwnClass)
{
    EnsurePlayRuntime();
    EnsureGameClassesRegistered();
    Core::RefPtr<Core::Object> level(Core::ClassRegistry::GetInstance().CreateObject("GameLevel_Level03"));
    ASSERT_TRUE(level);
    Core::MemoryFile written;
    written.WriteObject(level.Get());
    // The written bytes are handed to a second MemoryFile, so reading starts at the beginning of a
    // separate stream.
    Core::MemoryFile stream(written.GetData(), static_cast<size_t>(written.GetSize()));
    // ReadObject must build the object anew from the stream; a null result or another class name
    // fails the checks below.
    Core::RefPtr<Core::Object> read(stream.ReadObject());
    ASSERT_TRUE(read);
    EXPECT_STREQ(read->GetClassName(), "GameLevel_Level03");
}

} // namespace
