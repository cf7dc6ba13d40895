// Script face of Orvane::Camera: the shared object entries (less those the kinds leave out)
// and the camera's own.
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_GameObjectScript.h"
#include "framework/Orvane_ScriptTables.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

int SetFOV(Camera& camera, lua_State* s)
{
    // With no argument given, the field of view stays unchanged.
    if (Has(s, 1))
        camera.SetFOV(Float(s, 1));
    return 0;
}

int GetFOV(Camera& camera, lua_State* s)
{
    return PushNumber(s, camera.GetFOV());
}

// This goes through the overload that reads the current keyboard.
int UpdateFromKeyboard(Camera& camera, lua_State*)
{
    camera.UpdateFromKeyboard();
    return 0;
}

int MakeActiveListener(Camera& camera, lua_State*)
{
    camera.MakeActiveListener();
    return 0;
}

int IsActiveListener(Camera& camera, lua_State* s)
{
    return PushBool(s, camera.IsActiveListener());
}

// The table ends at the null entry. The network and Clone entries go through OnKind, so the shared
// game-object handlers run on the camera.
const ScriptFunction<Camera> kCameraOwn[] = {
    {"SaveNetworkData", &OnKind<Camera, &ScriptSaveNetworkData>},
    {"LoadNetworkData", &OnKind<Camera, &ScriptLoadNetworkData>},
    {"SetFOV", &SetFOV},
    {"GetFOV", &GetFOV},
    {"UpdateFromKeyboard", &UpdateFromKeyboard},
    {"MakeActiveListener", &MakeActiveListener},
    {"IsActiveListener", &IsActiveListener},
    {"Clone", &OnKind<Camera, &ScriptClone>},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<Camera>* CameraScriptTable()
{
    // The table is built once on the first call and held in a static, so the pointer from data()
    // stays valid for every later registration.
    static const std::vector<ScriptFunction<Camera>> table =
        ComposeKindScriptTable<Camera>(ORVANE_KIND_LEFT_OUT, kCameraOwn);
    return table.data();
}

void RegisterCameraScript(lua_State* state)
{
    RegisterScriptClass(state, "Camera", CameraScriptTable());
}

} // namespace Orvane
