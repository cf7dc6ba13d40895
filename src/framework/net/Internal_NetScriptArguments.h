#pragma once
// Identifiers that the network classes' script methods take: a number (or a numeric
// string) names a player or group by identifier, truncated towards zero; anything else is
// a name.
#include <cmath>
#include <cstdint>

#include <lua.hpp>

namespace Orvane {
namespace NetArguments {

inline bool IsIdentifier(lua_State* state, int index)
{
    return lua_isnumber(state, index) != 0;
}

// A player identifier; false for one outside the uint32 range (no player has it).
inline bool PlayerId(lua_State* state, int index, uint32_t& out)
{
    const double value = std::trunc(lua_tonumber(state, index));
    if (!(value >= 0.0 && value <= 4294967295.0))
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// A group identifier; false for one outside the int32 range.
inline bool GroupId(lua_State* state, int index, int32_t& out)
{
    const double value = std::trunc(lua_tonumber(state, index));
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

} // namespace NetArguments
} // namespace Orvane
