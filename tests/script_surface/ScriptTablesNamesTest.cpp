// Every binding table holds exactly the names scripts are promised, ends with its null entry,
// and is reachable from an object of its class: the names are written out here once more,
// so a missing, extra or misspelt entry fails.
#include "ScriptTableLists.h"
#include "ScriptTablesSupport.h"

#include "core/Core_ClassRegistry.h"
#include "framework/Orvane_ScriptClasses.h"
#include "framework/Orvane_ScriptTables.h"
#include "gui/GUI_ControlScript.h"
#include "physics2d/Physics_ScriptTables.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ScriptTablesTest::Names;

// The full GameObject list, and also the shared base that KindNames filters for each derived kind;
// its case expects 111 entries.
const char* const kGameObject =
    "ObjectFunction AddManagedObject Mount GetMount UnMount GetMountsCount IsMounted GetMountSupport GetLayer "
    "SetName GetName GetID SetLifeTime GetLifeTime GetAge ResetAge SetVisible GetVisible Destroy IsDestroyed "
    "SetPosition SetPositionX SetPositionY GetPosition GetPositionX GetPositionY SetOldPosition SetZOrder GetZOrder "
    "SetRotationAngle SetOldRotationAngle GetRotationAngle SetDirection SetDirectionX SetDirectionY GetDirection "
    "GetDirectionX GetDirectionY SetScale SetScaleX SetScaleY GetScale GetScaleX GetScaleY SetCenter SetCenterX "
    "SetCenterY GetCenter GetCenterX GetCenterY SetModulationColor SetModulationR SetModulationG SetModulationB "
    "GetModulationColor GetModulationR GetModulationG GetModulationB SetOpacity GetOpacity AddCollision "
    "RemoveCollision ObjectInCollision GetCollisionId GetCollisionObject GetTileMapCollisionObject "
    "AddPhysicalProperties RemovePhysicalProperties SetMassProperties GetMassProperties GetCenterOfMass SetVelocity "
    "GetVelocity SetAngularVelocity GetAngularVelocity SetSpeed GetSpeed SetVelocityDirection GetVelocityDirection "
    "AddForce RemoveForce RemoveAllForces GetPhysicsId GetNetworkKeyboard GetNetworkMouse GetNetworkOwner "
    "ChangeNetworkOwner GetNumberOfCollidedSprites GetNumberOfCollidedCircles GetNumberOfCollidedLineSegments "
    "GetNumberOfCollidedTileMaps GetCollidedSprite GetCollidedTileMap IsCollidedWithSprite "
    "IsCollidedWithSpriteLineSegment IsCollidedWithSpriteCircle IsCollidedWithLineSegment IsCollidedWithCircle "
    "IsCollidedWithTileMap IsMyLineSegmentCollided IsMyCircleCollided GetTileMapNewEntries_UsingBoundingRectangle "
    "GetTileMapStaticEntries_UsingBoundingRectangle GetTileMapNewEntries_UsingHotSpot "
    "GetTileMapStaticEntries_UsingHotSpot GetCollidedCircleData GetCollidedLineSegmentData GetCollidedTileMapData "
    "GetCollidedSpriteData SetScript RunScript";

// The shared names that Camera, TileMap, Sound, Text and ParticleSystem drop; Sprite drops only
// ChangeNetworkOwner and keeps the four result-data getters.
const char* const kKindsLeaveOut =
    "ChangeNetworkOwner GetCollidedCircleData GetCollidedLineSegmentData GetCollidedTileMapData GetCollidedSpriteData";

// Appended after the shared names: 111 shared less ChangeNetworkOwner, plus these 43, gives the
// 153 that Sprite's case expects.
const char* const kSpriteOwn =
    "SaveNetworkData LoadNetworkData SetFlipHorizontal GetFlipHorizontal SetFlipVertical GetFlipVertical "
    "GetCurrentFrameDelay GetFrameDelay GetFramesCount GetFrameWidth GetFrameHeight SetCurrentFrameIndex "
    "GetCurrentFrameIndex IsEndOfAnimation SetLoop GetLoop GoToFirstFrame GoToLastFrame SetAnimationSpeed "
    "GetAnimationSpeed Play Stop IsPlaying Pause IsPaused GetAnimationsCount SetCurrentAnimationIndex "
    "GetCurrentAnimationIndex SetCurrentAnimationName GetCurrentAnimationName IsInViewport SetHUDObject IsHUDObject "
    "SetCollisionActorIndex SetVisibleCollisionData GetVisibleCollisionData SetCollisionDataColor "
    "GetCollisionDataColor SetVisibleBoundingRectangle GetVisibleBoundingRectangle SetBoundingRectangleColor "
    "GetBoundingRectangleColor Clone";

// Level's own table, written out whole because it does not derive from the GameObject list.
const char* const kLevel =
    "ObjectFunction AddManagedObject SetName GetName AddLayer GetLayersCount GetLayer AddViewport RemoveViewport "
    "GetViewportsCount GetViewport CreateJukeBox GetJukeBox SetClearBackBuffer GetClearBackBuffer SetClearColor "
    "GetClearColor GetGameObjects GetGameObjectsByName SetScript RunScript";

// Unlike Level, this list has no ObjectFunction, which is why the level test reads
// layer.ObjectFunction as nil.
const char* const kLayer =
    "SetName GetName SetZOrder GetZOrder SetScale GetScale SetRotation GetRotation GetIndex GetLayerCollision "
    "AddGameObject AddNetworkGameObject RemoveGameObject AddCollisionData ReadInformation_StaticCollision "
    "SetCollisionProperties GetCollisionId GetGameObjects GetGameObjectsCount SetVisibleCollisionData "
    "GetVisibleCollisionData SetCollisionDataColor GetCollisionDataColor SetVisibleLayerPartition "
    "GetVisibleLayerPartition SetLayerPartitionColor GetLayerPartitionColor";

// AddManagedObject comes last here, after SetOneWayCollision, rather than after ObjectFunction as
// in the other lists.
const char* const kGame =
    "ObjectFunction SetTitle GetTitle SetIcon GetIcon GetDirectory GetExecutableName GetExecutableNameNoExtension "
    "GetCurrentLevel GetCurrentLevelIndex GetLevelsCount GoToLevel GoToNextLevel GoToPreviousLevel GoToLastLevel "
    "GoToFirstLevel GoToStartingLevel RestartLevel Save Load GetCollisionEngine GetPhysicsEngine GetSoundEngine "
    "GetNetworkEngine GetSceneGraph SetMasterVolume GetMasterVolume GetResolutionWidth GetResolutionHeight "
    "AddCollisionAssets GetCollisionAssets NetworkStart NetworkShutdown HostNetworkGame JoinNetworkGame "
    "IsNetworkGame IsServer GetOnlineSessionsCount GetOnlineSession ReplayRecordingStart ReplayRecordingStop "
    "ReplayStart ReplayStop SetDesiredFrameRate LockFrameRate IsFrameRateLocked GetDesiredFrameRate "
    "GetCurrentFrameRate GetKeyboard GetMouse SetVSync IsVSync ToggleFullScreen IsFullScreen AutoToggleFullScreen "
    "Exit GetReplayFiles GetSavedGames SetOneWayCollision AddManagedObject";

const char* const kViewport =
    "GetWidth GetHeight Set Get SetWidth SetHeight SetPosition SetPositionX SetPositionY GetPosition GetPositionX "
    "GetPositionY SetClearColor GetClearColor SetCamera GetCamera SetName GetName SetBackground GetBackground";

// With the five dropped names: 106 shared plus these 8 gives Camera's 114.
const char* const kCameraOwn =
    "SaveNetworkData LoadNetworkData SetFOV GetFOV UpdateFromKeyboard MakeActiveListener IsActiveListener Clone";

const char* const kTileMapOwn =
    "SaveNetworkData LoadNetworkData GetColumnsCount GetRowsCount SetTile GetTile SetVisibleTile GetVisibleTile "
    "SetFlipHorizontal GetFlipHorizontal SetFlipVertical GetFlipVertical ShowAllTiles HideAllTiles SetHUDObject "
    "IsHUDObject Clone";

const char* const kSoundOwn =
    "SaveNetworkData LoadNetworkData GetFileName Play Stop Pause Rewind IsPlaying SetVolume GetVolume SetPitch "
    "GetPitch SetIntensity GetIntensity SetLooping GetLooping Clone";

const char* const kTextOwn = "SaveNetworkData LoadNetworkData SetText GetText SetHUDObject IsHUDObject Clone";

const char* const kParticleSystemOwn =
    "SaveNetworkData LoadNetworkData SetSrcBlendFactor GetSrcBlendFactor SetDstBlendFactor GetDstBlendFactor "
    "IsInViewport SetHUDObject IsHUDObject SetUseLocalCoordinates GetUseLocalCoordinates SetEmitter GetEmitter "
    "SetGravity GetGravity SetEmissionRate GetEmissionRate SetRecycleParticles GetRecycleParticles "
    "SetDestroyIfNotRecycling GetDestroyIfNotRecycling SetParticleStartingColor GetParticleStartingColor "
    "SetParticleEndingColor GetParticleEndingColor SetParticleLifeTime GetParticleLifeTime SetParticleRotationSpeed "
    "GetParticleRotationSpeed SetParticleSpeed GetParticleSpeed SetParticleStartingScale GetParticleStartingScale "
    "SetParticleEndingScale GetParticleEndingScale SetParticleDirection GetParticleDirection Reset Clone WarmUp";

// Shared by all seven emitter cases, each of which still has its own C table.
const char* const kEmitter = "ObjectFunction GetPositionAndDirection Clone SetScript RunScript AddManagedObject";

// SetName appears twice because the C table holds it twice; the size check counts both, and the
// last test checks that the two entries share one function.
const char* const kSpriteAnimation =
    "SetName SetName GetName GetFrameWidth GetFrameHeight GetFramesCount GetFrameDelay SetLoopStartingFrame "
    "GetLoopStartingFrame SetLoopEndingFrame GetLoopEndingFrame";

const char* const kJukeBox =
    "PlayMusic SetCurrentPlaylist StopMusic PauseMusic RewindMusic IsPlaying SetMusicVolume GetMusicVolume SetRepeat "
    "GetRepeat SetShuffle GetShuffle SetFadeTime GetFadeTime GetCurrentTrack NextTrack PreviousTrack";

const char* const kHUD = "ShowCursor IsCursorVisible AddForm GetForm IsLoading";

// 19 names, and LuaZeroize among them.
const char* const kNRectangle =
    "LuaZeroize SetPosition GetPosition SetSize GetSize SetLeft GetLeft SetBottom GetBottom SetWidth GetWidth "
    "SetHeight GetHeight GetRight GetTop IsInside IsValid Translate Intersect";

// 45 names; the first, SetPosition, and the last, UpdatePosition, are the two that ButtonRun cuts
// off by index.
const char* const kControl =
    "SetPosition SetPositionX SetPositionY GetPosition GetPositionX GetPositionY SetWidth GetWidth SetHeight "
    "GetHeight SetControlSize GetControlSize SetSkin GetSkin SetText GetText SetVisible GetVisible SetFont GetFont "
    "SetModulationColor GetModulationColor SetTextModulationColor GetTextModulationColor SetOpacity GetOpacity "
    "SetEnabled GetEnabled SetName GetName SetTabStop GetTabStop SetTabIndex GetTabIndex Destroy GetRectangle "
    "GetClientRectangle GetFocused SetUserData GetUserData AddControl GetControl GetParent GetControlsCount "
    "UpdatePosition";

// Form repeats much of the control list but reorders it and omits UpdatePosition, so it is written
// out rather than built.
const char* const kForm =
    "Close SetPosition SetOpacity SetVisible SetModal GetModal SetShowOnlyControls GetShowOnlyControls SetPicture "
    "GetPicture SetInactiveModulationColor GetInactiveModulationColor SetCloseButtonVisible GetCloseButtonVisible "
    "SetCaptionHeight GetCaptionHeight SetBottomBorderHeight GetBottomBorderHeight SetLeftBorderWidth "
    "GetLeftBorderWidth SetRightBorderWidth GetRightBorderWidth SetPositionX SetPositionY GetPosition GetPositionX "
    "GetPositionY SetWidth GetWidth SetHeight GetHeight SetControlSize GetControlSize SetSkin GetSkin SetText "
    "GetText GetVisible SetFont GetFont SetModulationColor GetModulationColor SetTextModulationColor "
    "GetTextModulationColor GetOpacity SetEnabled GetEnabled SetName GetName SetTabStop GetTabStop SetTabIndex "
    "GetTabIndex Destroy GetRectangle GetClientRectangle GetFocused SetUserData GetUserData AddControl GetControl "
    "GetParent GetControlsCount";

// The control list from SetPositionX to GetControlsCount without the four setters the buttons
// put first.
std::vector<std::string> ButtonRun()
{
    // Worked count: the 45 control names less the first and last leave 43, and the four setters
    // filtered out leave 39; the button's 6 leading names make 45, the radio button's 8 make 47.
    std::vector<std::string> run;
    const std::vector<std::string> control = Names(kControl);
    // Starting at 1 skips SetPosition, and stopping at size - 1 skips UpdatePosition; each appears
    // once in the head the button cases pass to Then.
    for (std::size_t i = 1; i + 1 < control.size(); ++i) {
        const std::string& n = control[i];
        if (n != "SetVisible" && n != "SetModulationColor" && n != "SetOpacity" && n != "SetEnabled")
            run.push_back(n);
    }
    return run;
}

// head is taken by value, so the caller's vector is untouched, and tail is appended in its order
// after it.
std::vector<std::string> Then(std::vector<std::string> head, const std::vector<std::string>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// 39 names, matching the PhysicsEngine case.
const char* const kPhysicsEngine =
    "AddRigidBody CloneRigidBody RemoveRigidBody AddJoint RemoveJoint AddContact RemoveContact GetRigidBody "
    "GetRigidBodyList SetMassProperties GetMassProperties SetRigidBodyOrientation GetRigidBodyOrientation "
    "SetRigidBodyVelocity GetRigidBodyVelocity SetRigidBodyAngularVelocity GetRigidBodyAngularVelocity "
    "GetRigidBodyCenterOfMass AddRigidBodyForce RemoveRigidBodyForce RemoveAllRigidBodyForces Update "
    "PostCollisionUpdate SetContactListUpdate SetContactListUpdateData GetContactListUpdateData Reset "
    "GetPlusInfinity GetMinusInfinity GetSimulationStep GetSimulationInverseStep SetMaximumSimulationStep "
    "GetMaximumSimulationStep SetAccuracy GetAccuracy SetScale GetScale GetEpsilon GetStaticBody";

const char* const kRigidBody =
    "SetMassProperties GetMassProperties SetVelocity GetVelocity SetAngularVelocity GetAngularVelocity SetPosition "
    "GetPosition SetOrientation GetOrientation GetMatrix GetRotationMatrix GetInverseMatrix GetCenterOfMass SetData "
    "GetData AddForce RemoveForce RemoveAllForces";

// One list for every joint class and for Contact: all of them are checked against one C table.
const char* const kJoint = "SetActive IsActive IsLimit GetBody1 GetBody2";

// One list for Force and its three kinds, which share one C table and one registrar.
const char* const kForce =
    "Initialize Evaluate Update SetPosition GetPosition GetVector GetBody GetTime SetTimeToLive GetTimeToLive "
    "GetEvaluatedForce GetEvaluatedTorque";

const char* const kMassProperties =
    "SetMass GetMass GetInverseMass SetInertia GetInertia GetInverseInertia SetCenterOfMass GetCenterOfMass";

const char* const kForces = "SetBody GetBody AddForce RemoveForce RemoveAllForces UpdateForces";

// The shared object entries less those left out, then the kind's own.
std::vector<std::string> KindNames(const char* leftOut, const char* own)
{
    // The result keeps the shared order, then the kind's own; the tests sort or compare as sets,
    // so order matters only for reading.
    std::vector<std::string> names;
    const std::vector<std::string> out = Names(leftOut);
    // A leftOut name absent from the shared list removes nothing, and the count check in the first
    // test then fails.
    for (const std::string& n : Names(kGameObject))
        if (std::find(out.begin(), out.end(), n) == out.end())
            names.push_back(n);
    // Own names are appended even when they repeat a shared name, so a repeat also shows up in the
    // count.
    for (const std::string& n : Names(own))
        names.push_back(n);
    return names;
}

// One checked script class: the hand-written expectation, plus closures that read the C table and
// the registrar that builds its metatable.
struct TableCase {
    // The metatable name looked up in the Lua registry; several cases may share a table and
    // registrar but differ here.
    const char* scriptClass;
    // Checked twice: against the hand-written list, so a miscounted list is caught, and against
    // the C table.
    std::size_t entries; // the count scripts are promised
    std::vector<std::string> names;
    std::function<std::vector<std::string>()> tableNames; // the C table, null entry excluded
    // True only if every named entry has a function and the terminating entry has none.
    std::function<bool()> endsWithNull;
    // Registers just this class, so the second test can inspect it alone in a bare state.
    void (*registerTable)(lua_State*);
};

// Walks until the first entry with a null name; the table must end with such an entry, or the walk
// runs past its end.
template <class T> std::vector<std::string> EntryNames(const ScriptFunction<T>* table)
{
    std::vector<std::string> names;
    for (const ScriptFunction<T>* e = table; e->name != nullptr; ++e)
        names.push_back(e->name);
    return names;
}

// Stops with false at the first named entry that lacks its function; otherwise the result depends
// only on the terminator's function.
template <class T> bool EndsWithNull(const ScriptFunction<T>* table)
{
    const ScriptFunction<T>* e = table;
    while (e->name != nullptr) {
        if (e->function == nullptr)
            return false; // a named entry without its function
        ++e;
    }
    return e->function == nullptr;
}

// T is deduced from the table getter's return type, so one TableCase type can carry any class; the
// lambdas keep the getter pointer and call it each time they run.
template <class T> TableCase Case(const char* scriptClass, std::size_t entries, std::vector<std::string> names,
                                  const ScriptFunction<T>* (*table)(), void (*registerTable)(lua_State*))
{
    return TableCase {scriptClass,
                      entries,
                      std::move(names),
                      [table] { return EntryNames(table()); },
                      [table] { return EndsWithNull(table()); },
                      registerTable};
}

// The joint kinds and Contact share one table and registrar, as do the force kinds; each case
// still names its own metatable, so each registered name is checked.
std::vector<TableCase> Cases()
{
    using namespace Orvane;
    return {
        Case("GameObject", 111, Names(kGameObject), &GameObjectScriptTable, &RegisterGameObjectScript),
        Case("Sprite", 153, KindNames("ChangeNetworkOwner", kSpriteOwn), &SpriteScriptTable, &RegisterSpriteScript),
        Case("Level", 21, Names(kLevel), &LevelScriptTable, &RegisterLevelScript),
        Case("Layer", 27, Names(kLayer), &LayerScriptTable, &RegisterLayerScript),
        Case("Game", 60, Names(kGame), &GameScriptTable, &RegisterGameScript),
        Case("Viewport", 20, Names(kViewport), &ViewportScriptTable, &RegisterViewportScript),
        Case("Camera", 114, KindNames(kKindsLeaveOut, kCameraOwn), &CameraScriptTable, &RegisterCameraScript),
        Case("TileMap", 123, KindNames(kKindsLeaveOut, kTileMapOwn), &TileMapScriptTable, &RegisterTileMapScript),
        Case("TileBank", 1, Names("SetAnimation"), &TileBankScriptTable, &RegisterTileBankScript),
        Case("Sound", 123, KindNames(kKindsLeaveOut, kSoundOwn), &SoundScriptTable, &RegisterSoundScript),
        Case("Text", 113, KindNames(kKindsLeaveOut, kTextOwn), &TextScriptTable, &RegisterTextScript),
        Case("ParticleSystem", 146, KindNames(kKindsLeaveOut, kParticleSystemOwn), &ParticleSystemScriptTable,
             &RegisterParticleSystemScript),
        Case("SpriteAnimation", 11, Names(kSpriteAnimation), &SpriteAnimationScriptTable,
             &RegisterSpriteAnimationScript),
        Case("JukeBox", 17, Names(kJukeBox), &JukeBoxScriptTable, &RegisterJukeBoxScript),
        Case("HUD", 5, Names(kHUD), &GUI::HUDScriptTable, &GUI::RegisterHUDScript),
        Case("NRectangle", 19, Names(kNRectangle), &GUI::NRectangleScriptTable, &GUI::RegisterNRectangleScript),
        Case("Control", 45, Names(kControl), &GUI::ControlScriptTable, &GUI::RegisterControlScript),
        Case("Form", 63, Names(kForm), &GUI::FormScriptTable, &GUI::RegisterFormScript),
        Case("Button", 45,
             Then(Names("SetModulationColor SetPosition SetOpacity SetVisible SetEnabled UpdatePosition"), ButtonRun()),
             &GUI::ButtonScriptTable, &GUI::RegisterButtonScript),
        Case("RadioButton", 47,
             Then(Names("UpdatePosition SetModulationColor SetPosition SetOpacity SetVisible SetEnabled SetChecked "
                        "GetChecked"),
                  ButtonRun()),
             &GUI::RadioButtonScriptTable, &GUI::RegisterRadioButtonScript),
        Case("PhysicsEngine", 39, Names(kPhysicsEngine), &Physics2D::PhysicsEngineScriptTable,
             &Physics2D::RegisterPhysicsEngineScript),
        Case("RigidBody", 19, Names(kRigidBody), &Physics2D::RigidBodyScriptTable, &Physics2D::RegisterRigidBodyScript),
        Case("MassProperties", 8, Names(kMassProperties), &Physics2D::MassPropertiesScriptTable,
             &Physics2D::RegisterMassPropertiesScript),
        Case("Forces", 6, Names(kForces), &Physics2D::ForcesScriptTable, &Physics2D::RegisterForcesScript),
        Case("Joint", 5, Names(kJoint), &Physics2D::JointScriptTable, &Physics2D::RegisterJointScripts),
        Case("JointNail", 5, Names(kJoint), &Physics2D::JointScriptTable, &Physics2D::RegisterJointScripts),
        Case("JointHinge", 5, Names(kJoint), &Physics2D::JointScriptTable, &Physics2D::RegisterJointScripts),
        Case("JointSpring", 5, Names(kJoint), &Physics2D::JointScriptTable, &Physics2D::RegisterJointScripts),
        Case("JointSlider", 5, Names(kJoint), &Physics2D::JointScriptTable, &Physics2D::RegisterJointScripts),
        Case("JointFixed", 5, Names(kJoint), &Physics2D::JointScriptTable, &Physics2D::RegisterJointScripts),
        Case("JointAngularMotor", 5, Names(kJoint), &Physics2D::JointScriptTable, &Physics2D::RegisterJointScripts),
        Case("Contact", 5, Names(kJoint), &Physics2D::JointScriptTable, &Physics2D::RegisterJointScripts),
        Case("Force", 12, Names(kForce), &Physics2D::ForceScriptTable, &Physics2D::RegisterForceScripts),
        Case("ConstantForce", 12, Names(kForce), &Physics2D::ForceScriptTable, &Physics2D::RegisterForceScripts),
        Case("GravityForce", 12, Names(kForce), &Physics2D::ForceScriptTable, &Physics2D::RegisterForceScripts),
        Case("DragForce", 12, Names(kForce), &Physics2D::ForceScriptTable, &Physics2D::RegisterForceScripts),
        Case("ParticleEmitter", 6, Names(kEmitter), &ParticleEmitterScriptTable, &RegisterParticleEmitterScripts),
        Case("PointEmitter", 6, Names(kEmitter), &PointEmitterScriptTable, &RegisterParticleEmitterScripts),
        Case("LineEmitter", 6, Names(kEmitter), &LineEmitterScriptTable, &RegisterParticleEmitterScripts),
        Case("CircleEmitter", 6, Names(kEmitter), &CircleEmitterScriptTable, &RegisterParticleEmitterScripts),
        Case("DiskEmitter", 6, Names(kEmitter), &DiskEmitterScriptTable, &RegisterParticleEmitterScripts),
        Case("RectangleEmitter", 6, Names(kEmitter), &RectangleEmitterScriptTable, &RegisterParticleEmitterScripts),
        Case("FilledRectangleEmitter", 6, Names(kEmitter), &FilledRectangleEmitterScriptTable,
             &RegisterParticleEmitterScripts),
    };
}

// Each name is followed by a space, trailing one included; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& names)
{
    std::ostringstream out;
    for (const std::string& n : names)
        out << n << ' ';
    return out.str();
}

// The method names the registered metatable answers (the methods table behind __index).
std::set<std::string> RegisteredNames(lua_State* state, const char* scriptClass)
{
    // The Lua stack is left as it was found on every path, so the caller can run this in a loop on
    // one state.
    std::set<std::string> names;
    luaL_getmetatable(state, scriptClass);
    // A class that was never registered has no metatable; it answers an empty set.
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return names;
    }
    lua_getfield(state, -1, "__index");
    // An engine object's metatable finds its methods through a function whose first upvalue
    // is the methods table; a class whose objects are no engine objects has that table as
    // its __index.
    if (lua_istable(state, -1))
        lua_pushvalue(state, -1);
    // When __index is neither, nothing more is pushed and the set stays empty.
    if (lua_istable(state, -1) || (lua_iscfunction(state, -1) && lua_getupvalue(state, -1, 1) != nullptr)) {
        lua_pushnil(state);
        // The key is pushed above the methods table, which is why it is addressed at -2.
        while (lua_next(state, -2) != 0) {
            // Only string keys with function values count, so number fields such as those of
            // OrvRect add nothing; lua_tostring is applied only to string keys, since converting a
            // key in place would upset lua_next.
            if (lua_type(state, -2) == LUA_TSTRING && lua_isfunction(state, -1))
                names.insert(lua_tostring(state, -2));
            lua_pop(state, 1);
        }
        // Pops the methods table after lua_next has popped the last key.
        lua_pop(state, 1);
    }
    // Pops __index and the metatable pushed at the start.
    lua_pop(state, 2);
    return names;
}

TEST(ScriptTablesNames, EachTableHasExactlyItsListedEntriesAndEndsWithItsNullEntry)
{
    for (const TableCase& c : Cases()) {
        SCOPED_TRACE(c.scriptClass);
        // ASSERT, because a list that does not match its own promised count makes the rest of the
        // case meaningless.
        ASSERT_EQ(c.names.size(), c.entries) << "the expected list itself";
        const std::vector<std::string> table = c.tableNames();
        // EXPECT rather than ASSERT, so the name differences below still print for a table of the
        // wrong size.
        EXPECT_EQ(table.size(), c.entries);
        EXPECT_TRUE(c.endsWithNull());

        // Copies are sorted because std::set_difference needs sorted ranges; it keeps
        // multiplicity, so SetName listed twice must also be in the table twice.
        std::vector<std::string> expected = c.names;
        std::vector<std::string> actual = table;
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        std::vector<std::string> missing, extra;
        // Both directions are taken so a failure names each missing entry and each unlisted one.
        std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
        std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        EXPECT_TRUE(missing.empty()) << "missing: " << Joined(missing);
        EXPECT_TRUE(extra.empty()) << "not listed: " << Joined(extra);
    }
}

TEST(ScriptTablesNames, RegisteringATableMakesEveryListedNameAMethodOfItsMetatable)
{
    for (const TableCase& c : Cases()) {
        SCOPED_TRACE(c.scriptClass);
        // A fresh state for each case, so what one registrar adds cannot satisfy another case's
        // lookup.
        ScriptTablesTest::State state;
        c.registerTable(state.get());
        const std::set<std::string> registered = RegisteredNames(state.get(), c.scriptClass);
        // Compared as sets, so SpriteAnimation's doubled SetName counts once here, as it does in
        // the metatable.
        const std::set<std::string> expected(c.names.begin(), c.names.end());
        EXPECT_EQ(registered, expected);
    }
}

// The script classes a state registers: every registry entry under a name that is a
// metatable (a table with __index).
std::set<std::string> RegisteredClasses(lua_State* state)
{
    std::set<std::string> classes;
    // Walks the whole registry; the table being walked sits at LUA_REGISTRYINDEX, so the key can
    // be left at -2 for lua_next.
    lua_pushnil(state);
    while (lua_next(state, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(state, -2) == LUA_TSTRING && lua_istable(state, -1)) {
            // Only string-keyed tables that have an __index count as classes; other registry
            // tables are skipped.
            lua_getfield(state, -1, "__index");
            if (!lua_isnil(state, -1))
                classes.insert(lua_tostring(state, -3));
            lua_pop(state, 1);
        }
        // Pops the value and leaves the key for the next lua_next.
        lua_pop(state, 1);
    }
    return classes;
}

// Every script class of every subsystem, in the state the engine's scripts run in: the
// classes registered are exactly those listed here, and each answers exactly its listed
// methods. The framework's, the GUI's and physics' lists are those of the cases above; the
// others are written out in ScriptTableLists.h.
TEST(ScriptTablesNames, AFullStateRegistersEveryListedClassWithExactlyItsListedMethods)
{
    namespace L = ScriptTableLists;
    std::map<std::string, std::vector<std::string>> expected;
    // The framework, GUI and physics expectations come straight from Cases, so both tests read the
    // same lists.
    for (const TableCase& c : Cases())
        expected[c.scriptClass] = c.names;
    const std::pair<const char*, const char*> others[] = {
        // input
        {"KeyboardImp", L::kKeyboardImp},
        {"MouseImp", L::kMouseImp},
        // the 2-D shapes
        {"LineSegment2D", L::kLineSegment2D},
        {"Circle2D", L::kCircle2D},
        {"Ray2D", L::kRay2D},
        {"Line2D", L::kLine2D},
        // collision
        {"OrvRect", ""}, // four number fields, no methods
        {"CollisionFrame", L::kCollisionFrame},
        {"CollisionAnimation", L::kCollisionAnimation},
        {"CollisionActor", L::kCollisionActor},
        {"DynamicObject", L::kDynamicObject},
        {"CollisionEngine", L::kCollisionEngine},
        {"CollisionLayer", L::kCollisionLayer},
        {"CollisionTileMap", L::kCollisionTileMap},
        {"Cell", L::kCell},
        {"Tile", L::kTile},
        {"DynamicCollisionCircle", L::kDynamicShape},
        {"DynamicCollisionLineSegment", L::kDynamicShape},
        {"DynamicCollisionHotSpot", L::kDynamicHotSpot},
        {"StaticCollisionCircle", L::kStaticCircle},
        {"StaticCollisionLineSegment", L::kStaticLineSegment},
        // the network session's classes
        {"OrvPlayer", L::kOrvPlayer},
        {"OrvGroup", L::kOrvGroup},
        {"OrvNet", L::kOrvNet},
        {"OrvBroadcast", L::kOrvBroadcast},
        // the tile-bank entries: one of the framework's own tables, a marker with no
        // methods; TileMap's GetTile pushes an entry under it, and SetTile and TileBank's
        // SetAnimation recognise an entry by it
        {"TileBankEntry", ""},
    };
    for (const auto& other : others) {
        // A name already taken from Cases or earlier in this array would silently replace its
        // list, so a repeat stops the test.
        ASSERT_EQ(expected.count(other.first), 0u) << other.first << " listed twice";
        expected[other.first] = Names(other.second);
    }

    ScriptTablesTest::State state;
    ASSERT_NE(state.get(), nullptr);
    // Registers every subsystem's classes, as the engine's own script state does, unlike the
    // single registrar of each case.
    Orvane::RegisterScriptClasses(state.get());
    const std::set<std::string> classes = RegisteredClasses(state.get());
    std::set<std::string> listed;
    for (const auto& e : expected)
        listed.insert(e.first);
    std::vector<std::string> missing, extra;
    // Missing lists classes expected but absent; extra lists classes present but never written
    // down here.
    std::set_difference(listed.begin(), listed.end(), classes.begin(), classes.end(), std::back_inserter(missing));
    std::set_difference(classes.begin(), classes.end(), listed.begin(), listed.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << "classes not registered: " << Joined(missing);
    EXPECT_TRUE(extra.empty()) << "classes registered but not listed: " << Joined(extra);

    // Every expected class is checked for its exact methods, and one that was not registered shows
    // as lacking all its names.
    for (const auto& e : expected) {
        SCOPED_TRACE(e.first);
        const std::set<std::string> names = RegisteredNames(state.get(), e.first.c_str());
        const std::set<std::string> want(e.second.begin(), e.second.end());
        std::vector<std::string> lacking, added;
        std::set_difference(want.begin(), want.end(), names.begin(), names.end(), std::back_inserter(lacking));
        std::set_difference(names.begin(), names.end(), want.begin(), want.end(), std::back_inserter(added));
        EXPECT_TRUE(lacking.empty()) << "missing: " << Joined(lacking);
        EXPECT_TRUE(added.empty()) << "not listed: " << Joined(added);
    }
}

TEST(ScriptTablesNames, KindsDropTheNetworkOwnerAndOnlySpriteKeepsTheResultData)
{
    ScriptTablesTest::State state;
    // RegisterScriptTables is enough here: both classes are framework tables.
    Orvane::RegisterScriptTables(state.get());
    const std::set<std::string> gameObject = RegisteredNames(state.get(), "GameObject");
    const std::set<std::string> sprite = RegisteredNames(state.get(), "Sprite");
    // GameObject keeps ChangeNetworkOwner and has no SaveNetworkData; Sprite is the reverse for
    // both, and it keeps GetCollidedSpriteData, which the other kinds drop.
    EXPECT_EQ(gameObject.count("ChangeNetworkOwner"), 1u);
    EXPECT_EQ(gameObject.count("SaveNetworkData"), 0u);
    EXPECT_EQ(sprite.count("ChangeNetworkOwner"), 0u);
    EXPECT_EQ(sprite.count("GetCollidedSpriteData"), 1u);
    EXPECT_EQ(sprite.count("SaveNetworkData"), 1u);
}

// Each creatable class: its registered name makes an object that answers the same name, and
// the object pushed into a state reaches the methods of its own script class.
TEST(ScriptTablesNames, RegisteredClassNamesRoundTripAndPushUnderTheirScriptClass)
{
    struct Row {
        const char* className;
        const char* scriptClass;
        // Chosen to be a method that the shared GameObject table lacks, so an object pushed under
        // GameObject would read nil instead.
        const char* ownMethod; // a method only that class's table has
    };
    const Row rows[] = {
        {"Orvane::GameObject", "GameObject", "ChangeNetworkOwner"},
        {"Orvane::Sprite", "Sprite", "GetCurrentAnimationName"},
        {"Orvane::Level", "Level", "GetViewportsCount"},
        {"Orvane::Layer", "Layer", "GetLayerCollision"},
        {"Orvane::Viewport", "Viewport", "SetBackground"},
        {"Orvane::Camera", "Camera", "MakeActiveListener"},
        {"Orvane::TileMap", "TileMap", "ShowAllTiles"},
        {"Orvane::Sound", "Sound", "Rewind"},
        {"Orvane::Text", "Text", "GetText"},
        {"Orvane::ParticleSystem", "ParticleSystem", "WarmUp"},
        {"Orvane::ParticleEmitter", "ParticleEmitter", "GetPositionAndDirection"},
        {"Orvane::PointEmitter", "PointEmitter", "GetPositionAndDirection"},
        {"Orvane::LineEmitter", "LineEmitter", "GetPositionAndDirection"},
        {"Orvane::CircleEmitter", "CircleEmitter", "GetPositionAndDirection"},
        {"Orvane::DiskEmitter", "DiskEmitter", "GetPositionAndDirection"},
        {"Orvane::RectangleEmitter", "RectangleEmitter", "GetPositionAndDirection"},
        {"Orvane::FilledRectangleEmitter", "FilledRectangleEmitter", "GetPositionAndDirection"},
        {"Orvane::JukeBox", "JukeBox", "RewindMusic"},
        {"Physics2D::PhysicsEngine", "PhysicsEngine", "GetStaticBody"},
        {"Physics2D::RigidBody", "RigidBody", "GetInverseMatrix"},
        {"Physics2D::JointNail", "JointNail", "IsLimit"},
        {"Physics2D::JointHinge", "JointHinge", "IsLimit"},
        {"Physics2D::JointSpring", "JointSpring", "IsLimit"},
        {"Physics2D::JointSlider", "JointSlider", "IsLimit"},
        {"Physics2D::JointFixed", "JointFixed", "IsLimit"},
        {"Physics2D::JointAngularMotor", "JointAngularMotor", "IsLimit"},
        {"Physics2D::Contact", "Contact", "IsLimit"},
        {"Physics2D::ConstantForce", "ConstantForce", "GetEvaluatedTorque"},
        {"Physics2D::GravityForce", "GravityForce", "GetEvaluatedTorque"},
        {"Physics2D::DragForce", "DragForce", "GetEvaluatedTorque"},
        // Seen through the shared table: no table of their own.
        {"Orvane::Circle", "GameObject", "ChangeNetworkOwner"},
        {"Orvane::Line", "GameObject", "ChangeNetworkOwner"},
        {"Orvane::ParticleSystemBase", "GameObject", "ChangeNetworkOwner"},
    };
    ScriptTablesTest::State state;
    Orvane::RegisterScriptTables(state.get());
    lua_State* s = state.get();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.className);
        // The registry builds the object from its name alone; a null result would stop this row at
        // the ASSERT below.
        Core::RefPtr<Core::Object> object(Core::ClassRegistry::GetInstance().CreateObject(row.className));
        ASSERT_TRUE(object);
        // The name the object reports must be the one that created it.
        EXPECT_STREQ(object->GetClassName(), row.className);
        // PushToScript reports how many values it pushed; exactly one, the object, is expected.
        ASSERT_EQ(object->PushToScript(s), 1);
        lua_setglobal(s, "o");
        // luaL_dostring returns 0 on success; on failure the error message is on top of the stack,
        // and it is streamed into the failure.
        ASSERT_EQ(luaL_dostring(s, (std::string("return type(o.") + row.ownMethod + ")").c_str()), 0)
            << lua_tostring(s, -1);
        EXPECT_STREQ(lua_tostring(s, -1), "function");
        // Pops the returned type name so the stack stays level across rows.
        lua_pop(s, 1);
        // Clearing the global and collecting releases the script's reference before this row's
        // RefPtr goes out of scope.
        lua_pushnil(s);
        lua_setglobal(s, "o");
        lua_gc(s, LUA_GCCOLLECT, 0);
    }
    // An unknown class name yields null rather than an object.
    EXPECT_EQ(Core::ClassRegistry::GetInstance().CreateObject("Orvane::NoSuchClass"), nullptr);
}

} // namespace

namespace {
TEST(ScriptTablesNames, SpriteAnimationListsSetNameTwiceWithOneFunction)
{
    // Collects the table entries named SetName, comparing text, because comparing the const char*
    // pointers would compare addresses.
    std::vector<const ScriptFunction<Orvane::SpriteAnimation>*> setName;
    for (const auto* e = Orvane::SpriteAnimationScriptTable(); e->name != nullptr; ++e)
        if (std::string(e->name) == "SetName")
            setName.push_back(e);
    // Exactly two entries, matching the doubled name in the list; both must hold one and the same
    // function.
    ASSERT_EQ(setName.size(), 2u);
    EXPECT_EQ(setName[0]->function, setName[1]->function);
}
} // namespace
