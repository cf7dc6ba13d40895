// Script face of Orvane::Text: the shared object entries (less those the kinds leave out) and
// the text's string and HUD flag.
#include "framework/Internal_ScriptArguments.h"
#include "framework/Orvane_GameObjectScript.h"
#include "framework/Orvane_ScriptTables.h"
#include "framework/Orvane_Text.h"

namespace Orvane {
namespace {

using namespace ScriptArguments;

// An absent argument leaves the text unchanged; otherwise argument 1 is read as a string.
int SetText(Text& text, lua_State* s)
{
    if (Has(s, 1))
        text.SetText(String(s, 1));
    return 0;
}

int GetText(Text& text, lua_State* s)
{
    return PushString(s, text.GetText());
}

// The flag changes only when argument 1 is given.
int SetHUDObject(Text& text, lua_State* s)
{
    if (Has(s, 1))
        text.SetHUDObject(Bool(s, 1));
    return 0;
}

int IsHUDObject(Text& text, lua_State* s)
{
    return PushBool(s, text.IsHUDObject());
}

// Holds the text-specific entries plus three shared handlers bound through OnKind. The null pair
// ends the table.
const ScriptFunction<Text> kTextOwn[] = {
    {"SaveNetworkData", &OnKind<Text, &ScriptSaveNetworkData>},
    {"LoadNetworkData", &OnKind<Text, &ScriptLoadNetworkData>},
    {"SetText", &SetText},
    {"GetText", &GetText},
    {"SetHUDObject", &SetHUDObject},
    {"IsHUDObject", &IsHUDObject},
    {"Clone", &OnKind<Text, &ScriptClone>},
    {nullptr, nullptr},
};

} // namespace

const ScriptFunction<Text>* TextScriptTable()
{
    // Built once on first use; the names listed by ORVANE_KIND_LEFT_OUT are omitted from the
    // shared entries.
    static const std::vector<ScriptFunction<Text>> table = ComposeKindScriptTable<Text>(ORVANE_KIND_LEFT_OUT, kTextOwn);
    return table.data();
}

void RegisterTextScript(lua_State* state)
{
    // Registers the composed table under the class name "Text".
    RegisterScriptClass(state, "Text", TextScriptTable());
}

} // namespace Orvane
