#include "framework/Orvane_ScriptClasses.h"

#include <cstdio>
#include <sys/stat.h>

#include "collision2d/Collision_Script.h"
#include "collision2d/Collision_ScriptTables.h"
#include "core/Core_Object.h"
#include "engine/scene/Engine_ResourcePath.h"
#include "framework/Internal_KindsServices.h"
#include "input/Input_Script.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"

// tables: declarations (one line per binding table: its registration function)
namespace Orvane {
void RegisterScriptTables(lua_State* state);
// (end of declarations)
} // namespace Orvane

namespace Orvane {

namespace {

// A collision tile-map file a script names: under Resources, in "TileMaps" unless the name
// itself says where under Resources it lies; nothing that would leave Resources.
bool TileMapScriptPath(const std::string& given, std::string& path)
{
    const std::string under = Engine::ResourcePath::NameUnderResources(given);
    if (under != given)
        return Kinds::ResolveResource("", under, path);
    return Kinds::ResolveResource("TileMaps", given, path);
}

} // namespace

void RegisterScriptClasses(lua_State* state)
{
    Collision2D::SetTileMapPathRule(&TileMapScriptPath);
    Collision2D::RegisterScriptClasses(state);
    Input::RegisterScriptClasses(state);
    // tables: calls (one line per binding table)
    RegisterScriptTables(state);
    // (end of calls)
}

LuaScript* CreateOwnScript()
{
    ScriptEngine::SetRegistration(&RegisterScriptClasses);
    return ScriptEngine::CreateScript();
}

bool IsPlainScriptName(const Core::String& name)
{
    const std::string text = name.c_str();
    bool plain = !text.empty() && text != "." && text != "..";
    for (char c : text)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            plain = false;
    return plain;
}

bool ScriptPath(const Core::String& name, std::string& path)
{
    if (!IsPlainScriptName(name)) {
        std::fprintf(stderr, "Script name refused (not a plain file name under Resources/Scripts): %s\n", name.c_str());
        return false;
    }
    path = Kinds::GetResourcesDirectory() + "/Scripts/" + name.c_str();
    return true;
}

bool ScriptFromDataCanRun(const Core::String& name, const char* what)
{
    std::string path;
    if (!ScriptPath(name, path))
        return false;
    // A script already read lends its chunk; otherwise the file must be there to be read.
    if (ScriptEngine::FindLender(path.c_str()) != nullptr)
        return true;
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return true;
    if (what != nullptr)
        std::fprintf(stderr, "Velmora: %s names the script %s, which is not there\n", what, name.c_str());
    return false;
}

bool LoadOwnScript(LuaScript*& own, LuaScript** source, Core::Base* owner, const Core::String& name, bool reuse)
{
    std::string path;
    if (!ScriptPath(name, path))
        return false;
    if (own == nullptr)
        own = CreateOwnScript();
    if (own == nullptr || own->GetThread() == nullptr)
        return false;
    LuaScript* lender = nullptr;
    if (reuse) {
        lender = ScriptEngine::FindLender(path.c_str());
        if (lender == own)
            lender = nullptr;
        if (source != nullptr)
            *source = lender;
    }
    own->SetGlobalObject("self", owner);
    if (lender != nullptr)
        own->LoadFromScript(lender);
    else
        own->LoadFile(path.c_str());
    return !own->IsNotLoaded();
}

int ScriptObjectFunction(Core::Object& target, lua_State* caller)
{
    return LuaObjectFunction(target.GetScriptEngine(), caller);
}

} // namespace Orvane
