// The work the interpreter's library and its own C code do for a script, charged to the
// running call's budget.
//
// The count hook charges instructions, but one instruction or one library call can do work
// in proportion to its input: moving a million table elements, comparing two long strings,
// joining strings whose result already exists, reading a number out of a long string. Each
// such piece of work is charged here, in units of about one instruction's time, as it is
// done, so that one call's work stays bounded by its budget. The library functions are
// replaced by versions that charge and then do what the interpreter's own do (same results,
// same errors). What is charged before the interpreter's own function runs is the work that
// function will do, not the work its arguments ask for: where it refuses at once (a bad
// argument, more results than the stack takes, a value it cannot print) the charge is that
// of a call and of the values handed to it, so that the script gets the refusal, as from
// the interpreter's own function, instead of being stopped. Comparing strings, looking
// strings up and turning strings into numbers are done inside the interpreter's virtual
// machine, where no function of ours is called: they reach the C library's strcoll, memcmp
// and strtod, which are therefore defined here and charge before or while handing the work
// on to the C library's own. They charge only on the thread that runs a script call, and
// only while it runs one.
#include "script/Lua_Budget.h"

#include <lua.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {
// What a piece of work costs, in instructions: set from the time each takes against the
// time of plain instructions (bench/script/Script_ChargesBench.cpp), on the side of
// charging too much.
constexpr long kElementCost = 4;       // one table element moved, pushed or visited in C
constexpr long kComparisonCost = 8;    // one comparison of table.sort with its reads and writes
constexpr long kCallCost = 24;         // one call of a function from C (foreach, sort's order)
constexpr long kBulkBytesPerUnit = 16; // bytes copied, compared or looked up in bulk
constexpr long kSlowBytesPerUnit = 2;  // bytes handled one by one (case, reversal, %q)
constexpr long kElementBatch = 256;    // elements visited between two charges
// An error a protected call catches (pcall, xpcall, a resume): its message made (a line
// number and an argument number each printed as a number is), the calls it ends unwound.
constexpr long kCaughtErrorCost = 1000;
// A number read out of a string (tonumber, arithmetic on a string): the C library's set-up
// beyond the bytes it reads, as much as the call that asked for it.
constexpr long kNumberReadCost = 30;
// The bytes tonumber reads in a base other than 10: scanned here first, then by strtoul.
constexpr long kBasedDigitBytesPerUnit = 1;

thread_local bool t_charging = false;

long Units(std::size_t bytes, long bytesPerUnit)
{
    return static_cast<long>(std::min<std::size_t>(bytes / static_cast<std::size_t>(bytesPerUnit), LONG_MAX / 2));
}

long BulkBytes(std::size_t bytes)
{
    return Units(bytes, kBulkBytesPerUnit);
}

long SlowBytes(std::size_t bytes)
{
    return Units(bytes, kSlowBytesPerUnit);
}

std::size_t StringLength(lua_State* state, int index)
{
    return lua_type(state, index) == LUA_TSTRING ? lua_objlen(state, index) : 0;
}

// The interpreter's relative string position (negative counts from the end).
lua_Integer Relative(lua_Integer position, std::size_t length)
{
    if (position < 0)
        position += static_cast<lua_Integer>(length) + 1;
    return position >= 0 ? position : 0;
}

// An argument the interpreter takes where it wants an optional integer: absent, nil or a
// number (a string that reads as one included).
bool OptionalNumber(lua_State* state, int index)
{
    return lua_isnoneornil(state, index) || lua_isnumber(state, index);
}

// Whether a function of the interpreter's may push count results: it asks the stack for
// them (lua_checkstack), which refuses past LUAI_MAXCSTACK slots of the running call.
bool ResultsFit(lua_State* state, lua_Integer count)
{
    return count <= static_cast<lua_Integer>(LUAI_MAXCSTACK - lua_gettop(state));
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What a call costs, read from its arguments before the call; must not raise.
using CostFunction = long (*)(lua_State* state);

// Every value handed to the call, whether the function takes it or refuses the call at
// once: the interpreter moved it there for this call (a long list of values, `...`, is
// moved in one instruction no count reaches). What a refused call costs.
long CostOfArguments(lua_State* state)
{
    return 1 + static_cast<long>(lua_gettop(state)) * kElementCost;
}

long CostOfSub(lua_State* state)
{
    if (!lua_isnumber(state, 2) || !OptionalNumber(state, 3))
        return CostOfArguments(state);
    const std::size_t length = StringLength(state, 1);
    lua_Integer start = Relative(lua_tointeger(state, 2), length);
    lua_Integer end = Relative(lua_isnumber(state, 3) ? lua_tointeger(state, 3) : -1, length);
    if (start == 0)
        start = 1;
    if (end > static_cast<lua_Integer>(length))
        end = static_cast<lua_Integer>(length);
    return 1 + (start <= end ? BulkBytes(static_cast<std::size_t>(end - start + 1)) : 0);
}

long CostOfBytes(lua_State* state)
{
    return 1 + SlowBytes(StringLength(state, 1));
}

// string.byte pushes one result a byte: a range longer than the stack takes is refused
// before any is pushed.
long CostOfByte(lua_State* state)
{
    if (!OptionalNumber(state, 2) || !OptionalNumber(state, 3))
        return CostOfArguments(state);
    const std::size_t length = StringLength(state, 1);
    lua_Integer start = Relative(lua_isnumber(state, 2) ? lua_tointeger(state, 2) : 1, length);
    lua_Integer end = Relative(lua_isnumber(state, 3) ? lua_tointeger(state, 3) : start, length);
    if (start == 0)
        start = 1;
    if (end > static_cast<lua_Integer>(length))
        end = static_cast<lua_Integer>(length);
    if (start > end)
        return 1;
    const lua_Integer count = end - start + 1;
    return ResultsFit(state, count) ? 1 + static_cast<long>(count) * kElementCost : CostOfArguments(state);
}

// string.format: every value handed to it, and what it reads: its format byte by byte and
// each item's value as it comes to it, a number only looked at, a string copied whole (%s)
// or byte by byte (%q). It refuses the format where it reaches a missing value, a value of
// the wrong kind or an item it does not know: what comes after that is not read, nor are
// the strings no item takes.
long CostOfFormat(lua_State* state)
{
    long cost = CostOfArguments(state);
    if (lua_type(state, 1) != LUA_TSTRING)
        return cost;
    std::size_t length = 0;
    const char* at = lua_tolstring(state, 1, &length);
    const char* const end = at + length;
    const int count = lua_gettop(state);
    int argument = 1;
    std::size_t bytes = 0; // the format's, handled one by one
    while (at < end) {
        const auto* percent = static_cast<const char*>(std::memchr(at, '%', static_cast<std::size_t>(end - at)));
        if (percent == nullptr) {
            bytes += static_cast<std::size_t>(end - at);
            break;
        }
        // The text ends with a zero byte: reading one past a final '%' is the interpreter's way.
        const char* p = percent + 1;
        if (*p == '%') {
            bytes += static_cast<std::size_t>(p + 1 - at);
            at = p + 1;
            continue;
        }
        bytes += static_cast<std::size_t>(p - at);
        if (++argument > count)
            break;
        const char* const item = p;
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr)
            ++p;
        if (p - item >= static_cast<std::ptrdiff_t>(sizeof "-+ #0"))
            break;
        for (int digits = 0; digits < 2 && IsDigit(*p); ++digits)
            ++p;
        if (*p == '.') {
            ++p;
            for (int digits = 0; digits < 2 && IsDigit(*p); ++digits)
                ++p;
        }
        if (IsDigit(*p))
            break;
        bytes += static_cast<std::size_t>(p + 1 - item);
        at = p + 1;
        const int type = lua_type(state, argument);
        if (*p == 'q' || *p == 's') {
            if (type != LUA_TSTRING && type != LUA_TNUMBER)
                break;
            const std::size_t size = StringLength(state, argument);
            cost += *p == 'q' ? SlowBytes(size) : BulkBytes(size);
        } else if (*p == '\0' || std::strchr("cdiouxXeEfgG", *p) == nullptr || !lua_isnumber(state, argument)) {
            break;
        }
    }
    return cost + SlowBytes(bytes);
}

// The value of a digit in the bases tonumber takes (2 to 36); 36 for anything else.
int DigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 36;
}

// tonumber in base 10 reads the text through strtod, which is charged as it reads. In
// another base the interpreter's strtoul reads the spaces, a sign, a "0x" in base 16 and
// the digits of that base, and then the interpreter the spaces after them: those bytes are
// charged (they are read twice: by this scan, then by strtoul). A base that is not a
// number, or out of range, is refused at once.
long CostOfToNumber(lua_State* state)
{
    if (!OptionalNumber(state, 2))
        return CostOfArguments(state);
    const int base = lua_isnoneornil(state, 2) ? 10 : static_cast<int>(lua_tointeger(state, 2));
    if (base == 10 || base < 2 || base > 36 || lua_type(state, 1) != LUA_TSTRING)
        return 1;
    std::size_t length = 0;
    const char* text = lua_tolstring(state, 1, &length);
    std::size_t at = 0;
    while (at < length && IsSpace(text[at]))
        ++at;
    if (at < length && (text[at] == '+' || text[at] == '-'))
        ++at;
    if (base == 16 && at + 1 < length && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X'))
        at += 2;
    while (at < length && DigitValue(text[at]) < base)
        ++at;
    while (at < length && IsSpace(text[at]))
        ++at;
    return kNumberReadCost + Units(at, kBasedDigitBytesPerUnit);
}

// math.randomseed starts the C library's generator afresh: a few hundred steps.
long CostOfSeed(lua_State*)
{
    return 200;
}

struct ChargedFunction {
    const char* library; // null: a global
    const char* name;
    CostFunction cost;
    lua_CFunction original; // filled at installation
};

ChargedFunction g_charged[] = {
    {LUA_STRLIBNAME, "sub", &CostOfSub, nullptr},        {LUA_STRLIBNAME, "upper", &CostOfBytes, nullptr},
    {LUA_STRLIBNAME, "lower", &CostOfBytes, nullptr},    {LUA_STRLIBNAME, "reverse", &CostOfBytes, nullptr},
    {LUA_STRLIBNAME, "byte", &CostOfByte, nullptr},      {LUA_STRLIBNAME, "char", &CostOfArguments, nullptr},
    {LUA_STRLIBNAME, "format", &CostOfFormat, nullptr},  {LUA_MATHLIBNAME, "max", &CostOfArguments, nullptr},
    {LUA_MATHLIBNAME, "min", &CostOfArguments, nullptr}, {LUA_MATHLIBNAME, "randomseed", &CostOfSeed, nullptr},
    {nullptr, "select", &CostOfArguments, nullptr},      {nullptr, "tonumber", &CostOfToNumber, nullptr},
};

// Charges, then runs the interpreter's own function in this very call (its argument
// errors name the function as the script called it).
int ChargedCall(lua_State* state)
{
    const auto* function = static_cast<const ChargedFunction*>(lua_touserdata(state, lua_upvalueindex(1)));
    LuaChargeWorkOrRaise(state, function->cost(state));
    return function->original(state);
}

// An error caught by a protected call (pcall, xpcall, a resume) is charged: the
// instructions that raise it are counted, but making its message and unwinding the calls
// it ends cost far more, and a loop that catches errors would otherwise run many times
// longer than one of instructions. The charge is made before the answer: a spent budget (or
// the memory cap) raises again at once, so a stop goes on through every protected call to
// the script's end.
void ChargeCaughtError(lua_State* state, bool caught)
{
    if (caught)
        LuaChargeWorkOrRaise(state, kCaughtErrorCost);
}

// pcall and xpcall: the interpreter's own, step for step (the same results, the same
// argument errors), and the error they catch charged.
int ProtectedCall(lua_State* state)
{
    luaL_checkany(state, 1);
    const int status = lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, 0);
    ChargeCaughtError(state, status != 0);
    lua_pushboolean(state, status == 0);
    lua_insert(state, 1);
    return lua_gettop(state); // true or false, then the results or the error
}

int ProtectedCallWithHandler(lua_State* state)
{
    luaL_checkany(state, 2);
    lua_settop(state, 2);
    lua_insert(state, 1); // the handler under the function
    const int status = lua_pcall(state, 0, LUA_MULTRET, 1);
    ChargeCaughtError(state, status != 0);
    lua_pushboolean(state, status == 0);
    lua_replace(state, 1);
    return lua_gettop(state);
}

// Charges elements visited in C in batches, and what is left at the end.
class ElementCharge {
public:
    explicit ElementCharge(lua_State* state, long cost = kElementCost) : m_state(state), m_cost(cost) { }
    void Add()
    {
        if (++m_count >= kElementBatch)
            Settle();
    }
    void Settle()
    {
        const long count = m_count;
        m_count = 0;
        if (count > 0)
            LuaChargeWorkOrRaise(m_state, count * m_cost);
    }

private:
    lua_State* m_state;
    long m_cost;
    long m_count = 0;
};

int CheckedLength(lua_State* state, int index)
{
    luaL_checktype(state, index, LUA_TTABLE);
    return static_cast<int>(lua_objlen(state, index));
}

// table.insert: the elements after the position move up one, each charged before it moves.
int TableInsert(lua_State* state)
{
    int last = CheckedLength(state, 1) + 1; // the first empty element
    int position = 0;
    switch (lua_gettop(state)) {
    case 2:
        position = last;
        break;
    case 3: {
        position = luaL_checkint(state, 2);
        if (position > last)
            last = position;
        const long moves = static_cast<long>(last) - static_cast<long>(position);
        if (moves > 0)
            LuaChargeWorkOrRaise(state, moves * kElementCost);
        for (int i = last; i > position; i--) {
            lua_rawgeti(state, 1, i - 1);
            lua_rawseti(state, 1, i);
        }
        break;
    }
    default:
        return luaL_error(state, "wrong number of arguments to " LUA_QL("insert"));
    }
    lua_rawseti(state, 1, position);
    return 0;
}

// table.remove: the elements after the position move down one, each charged.
int TableRemove(lua_State* state)
{
    const int last = CheckedLength(state, 1);
    int position = luaL_optint(state, 2, last);
    if (!(1 <= position && position <= last))
        return 0; // nothing to remove
    const long moves = static_cast<long>(last) - static_cast<long>(position);
    if (moves > 0)
        LuaChargeWorkOrRaise(state, moves * kElementCost);
    lua_rawgeti(state, 1, position);
    for (; position < last; position++) {
        lua_rawgeti(state, 1, position + 1);
        lua_rawseti(state, 1, position);
    }
    lua_pushnil(state);
    lua_rawseti(state, 1, last);
    return 1;
}

// unpack: every element pushed is charged, before any is.
int Unpack(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    int i = luaL_optint(state, 2, 1);
    const int last = luaL_opt(state, luaL_checkint, 3, static_cast<int>(lua_objlen(state, 1)));
    if (i > last)
        return 0;
    const long long range = static_cast<long long>(last) - i + 1;
    if (range > INT_MAX || !lua_checkstack(state, static_cast<int>(range)))
        return luaL_error(state, "too many results to unpack");
    const int count = static_cast<int>(range);
    LuaChargeWorkOrRaise(state, static_cast<long>(count) * kElementCost);
    lua_rawgeti(state, 1, i);
    while (i++ < last)
        lua_rawgeti(state, 1, i);
    return count;
}

// print: the values handed to it, then each one's text as it is written, once its
// tostring has answered, so that a value print refuses ('tostring' must return a string)
// stops it before the text of anything after it is charged or written.
int Print(lua_State* state)
{
    const int count = lua_gettop(state);
    LuaChargeWorkOrRaise(state, CostOfArguments(state));
    lua_getglobal(state, "tostring");
    for (int i = 1; i <= count; i++) {
        lua_pushvalue(state, -1);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        std::size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        if (text == nullptr)
            return luaL_error(state, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
        LuaChargeWorkOrRaise(state, BulkBytes(length));
        if (i > 1)
            std::fputs("\t", stdout);
        std::fputs(text, stdout);
        lua_pop(state, 1);
    }
    std::fputs("\n", stdout);
    return 0;
}

// table.maxn: every key visited is charged.
int TableMaxn(lua_State* state)
{
    lua_Number most = 0;
    luaL_checktype(state, 1, LUA_TTABLE);
    ElementCharge charge(state);
    lua_pushnil(state);
    while (lua_next(state, 1)) {
        charge.Add();
        lua_pop(state, 1);
        if (lua_type(state, -1) == LUA_TNUMBER) {
            const lua_Number value = lua_tonumber(state, -1);
            if (value > most)
                most = value;
        }
    }
    charge.Settle();
    lua_pushnumber(state, most);
    return 1;
}

// table.foreachi and table.foreach: every element visited is charged, whatever the
// function called for it costs itself (a function of the library runs no instruction).
int TableForeachi(lua_State* state)
{
    const int last = CheckedLength(state, 1);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    ElementCharge charge(state, kElementCost + kCallCost);
    for (int i = 1; i <= last; i++) {
        charge.Add();
        lua_pushvalue(state, 2);
        lua_pushinteger(state, i);
        lua_rawgeti(state, 1, i);
        lua_call(state, 2, 1);
        if (!lua_isnil(state, -1))
            return 1;
        lua_pop(state, 1);
    }
    return 0;
}

int TableForeach(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    ElementCharge charge(state, kElementCost + kCallCost);
    lua_pushnil(state);
    while (lua_next(state, 1)) {
        charge.Add();
        lua_pushvalue(state, 2);
        lua_pushvalue(state, -3);
        lua_pushvalue(state, -3);
        lua_call(state, 2, 1);
        if (!lua_isnil(state, -1))
            return 1;
        lua_pop(state, 2);
    }
    return 0;
}

// table.sort: the interpreter's quicksort, step for step (the same order of comparisons,
// hence the same result and the same errors for any order function), with every
// comparison charged: a library function as the order function runs no instruction, and
// an unlucky order makes the sort quadratic.
void SortSwapped(lua_State* state, int i, int j)
{
    lua_rawseti(state, 1, i);
    lua_rawseti(state, 1, j);
}

bool SortLess(lua_State* state, ElementCharge& charge, int a, int b)
{
    charge.Add();
    if (!lua_isnil(state, 2)) {
        lua_pushvalue(state, 2);
        lua_pushvalue(state, a - 1); // -1: below the function
        lua_pushvalue(state, b - 2); // -2: below the function and a
        lua_call(state, 2, 1);
        const bool less = lua_toboolean(state, -1) != 0;
        lua_pop(state, 1);
        return less;
    }
    return lua_lessthan(state, a, b) != 0;
}

void SortRange(lua_State* state, ElementCharge& charge, int low, int high)
{
    while (low < high) {
        // Orders a[low], a[(low + high) / 2] and a[high].
        lua_rawgeti(state, 1, low);
        lua_rawgeti(state, 1, high);
        if (SortLess(state, charge, -1, -2))
            SortSwapped(state, low, high);
        else
            lua_pop(state, 2);
        if (high - low == 1)
            break;
        int i = low + (high - low) / 2;
        lua_rawgeti(state, 1, i);
        lua_rawgeti(state, 1, low);
        if (SortLess(state, charge, -2, -1)) {
            SortSwapped(state, i, low);
        } else {
            lua_pop(state, 1);
            lua_rawgeti(state, 1, high);
            if (SortLess(state, charge, -1, -2))
                SortSwapped(state, i, high);
            else
                lua_pop(state, 2);
        }
        if (high - low == 2)
            break;
        lua_rawgeti(state, 1, i); // the pivot
        lua_pushvalue(state, -1);
        lua_rawgeti(state, 1, high - 1);
        SortSwapped(state, i, high - 1);
        // a[low] <= P == a[high - 1] <= a[high]: only low + 1 .. high - 2 is left.
        i = low;
        int j = high - 1;
        for (;;) {
            while (lua_rawgeti(state, 1, ++i), SortLess(state, charge, -1, -2)) {
                if (i > high)
                    luaL_error(state, "invalid order function for sorting");
                lua_pop(state, 1);
            }
            while (lua_rawgeti(state, 1, --j), SortLess(state, charge, -3, -1)) {
                if (j < low)
                    luaL_error(state, "invalid order function for sorting");
                lua_pop(state, 1);
            }
            if (j < i) {
                lua_pop(state, 3);
                break;
            }
            SortSwapped(state, i, j);
        }
        lua_rawgeti(state, 1, high - 1);
        lua_rawgeti(state, 1, i);
        SortSwapped(state, high - 1, i);
        // The smaller part recursively, the larger one in this loop.
        if (i - low < high - i) {
            j = low;
            i = i - 1;
            low = i + 2;
        } else {
            j = i + 1;
            i = high;
            high = j - 2;
        }
        SortRange(state, charge, j, i);
    }
}

int TableSort(lua_State* state)
{
    const int count = CheckedLength(state, 1);
    luaL_checkstack(state, 40, ""); // the recursion halves the range: 40 levels at most
    if (!lua_isnoneornil(state, 2))
        luaL_checktype(state, 2, LUA_TFUNCTION);
    lua_settop(state, 2);
    ElementCharge charge(state, kComparisonCost + (lua_isnil(state, 2) ? 0 : kCallCost));
    SortRange(state, charge, 1, count);
    charge.Settle();
    return 0;
}

// coroutine.resume and the functions coroutine.wrap makes: the resumed coroutine is the
// running thread while it runs, so that a stop reaches it at its next instruction, and
// the values handed over both ways are charged.
char g_resumeKey;

void PushOriginalResume(lua_State* state)
{
    lua_pushlightuserdata(state, &g_resumeKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
}

// Resumes co with the values above position `first` of state's stack, as the
// interpreter's resume does; leaves its results (true or false first) in their place.
int ResumeOn(lua_State* state, lua_State* co, int first)
{
    const int arguments = lua_gettop(state) - first;
    if (!lua_checkstack(co, arguments))
        return luaL_error(state, "too many arguments to resume");
    LuaChargeWorkOrRaise(state, static_cast<long>(arguments) * kElementCost);
    PushOriginalResume(state);
    lua_insert(state, first);
    const bool resumable = lua_status(co) <= LUA_YIELD;
    lua_State* previous = LuaSwitchRunningThread(co);
    const int status = lua_pcall(state, arguments + 1, LUA_MULTRET, 0);
    LuaSwitchRunningThread(previous);
    if (status != 0)
        return lua_error(state);
    // A coroutine that ends in an error (it is left dead with the error's status) was
    // unwound as in a protected call.
    ChargeCaughtError(state, resumable && lua_status(co) > LUA_YIELD);
    LuaChargeWorkOrRaise(state, static_cast<long>(lua_gettop(state) - first + 1) * kElementCost);
    return lua_gettop(state) - first + 1;
}

int Resume(lua_State* state)
{
    lua_State* co = lua_tothread(state, 1);
    luaL_argcheck(state, co != nullptr, 1, "coroutine expected");
    return ResumeOn(state, co, 1);
}

int WrappedCall(lua_State* state)
{
    lua_State* co = lua_tothread(state, lua_upvalueindex(1));
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    const int results = ResumeOn(state, co, 1);
    const int base = lua_gettop(state) - results;
    if (lua_toboolean(state, base + 1)) {
        lua_remove(state, base + 1);
        return results - 1;
    }
    // The coroutine's error goes on in the caller, with the caller's position in front.
    lua_settop(state, base + 2);
    if (lua_isstring(state, -1)) {
        luaL_where(state, 1);
        lua_insert(state, -2);
        lua_concat(state, 2);
    }
    return lua_error(state);
}

int Wrap(lua_State* state)
{
    luaL_argcheck(state, lua_isfunction(state, 1) && !lua_iscfunction(state, 1), 1, "Lua function expected");
    lua_State* co = lua_newthread(state);
    lua_pushvalue(state, 1);
    lua_xmove(state, co, 1);
    lua_pushcclosure(state, &WrappedCall, 1);
    return 1;
}

void SetField(lua_State* state, const char* library, const char* name, lua_CFunction function)
{
    lua_getglobal(state, library);
    if (lua_istable(state, -1)) {
        lua_pushcfunction(state, function);
        lua_setfield(state, -2, name);
    }
    lua_pop(state, 1);
}

// The C library's own strcoll and memcmp, found past this program's definitions.
template <typename Function> Function NextDefinition(std::atomic<Function>& cache, const char* name, Function fallback)
{
    Function found = cache.load(std::memory_order_relaxed);
    if (found != nullptr)
        return found;
    thread_local bool looking = false; // the look-up itself may compare
    if (looking)
        return fallback;
    looking = true;
    found = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    looking = false;
    if (found == nullptr)
        return fallback;
    cache.store(found, std::memory_order_relaxed);
    return found;
}

using MemcmpFunction = int (*)(const void*, const void*, std::size_t);
using StrcollFunction = int (*)(const char*, const char*);
std::atomic<MemcmpFunction> g_memcmp {nullptr};
std::atomic<StrcollFunction> g_strcoll {nullptr};

int BytewiseCompare(const void* a, const void* b, std::size_t length)
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < length; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

int BytewiseCollate(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a);
        const auto y = static_cast<unsigned char>(*b);
        if (x != y || x == 0)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
}

// The bytes two texts share at their start (up to their ends), counted a block at a time:
// what a comparison of them reads.
std::size_t SharedStart(const char* a, const char* b, MemcmpFunction compare)
{
    constexpr std::size_t kBlock = 4096;
    std::size_t at = 0;
    for (;;) {
        const std::size_t inA = strnlen(a + at, kBlock);
        const std::size_t inB = strnlen(b + at, kBlock);
        const std::size_t both = std::min(inA, inB);
        if (compare(a + at, b + at, both) != 0 || both < kBlock)
            return at + both;
        at += kBlock;
    }
}
} // namespace

void LuaSetChargingThread(bool on)
{
    t_charging = on;
}

// The interpreter compares strings with strcoll (order) and looks up every string it
// makes with memcmp against the existing ones of the same length: while a script call
// runs on this thread, the bytes they read are charged.
extern "C" int strcoll(const char* a, const char* b) noexcept
{
    const StrcollFunction collate = NextDefinition<StrcollFunction>(g_strcoll, "strcoll", &BytewiseCollate);
    if (t_charging) {
        const MemcmpFunction compare = NextDefinition<MemcmpFunction>(g_memcmp, "memcmp", &BytewiseCompare);
        LuaChargeWork(1 + BulkBytes(SharedStart(a, b, compare)));
    }
    return collate(a, b);
}

extern "C" int memcmp(const void* a, const void* b, std::size_t length) noexcept
{
    const MemcmpFunction compare = NextDefinition<MemcmpFunction>(g_memcmp, "memcmp", &BytewiseCompare);
    constexpr std::size_t kFirstBlock = 16;
    constexpr std::size_t kLargestBlock = 64 * 1024;
    if (!t_charging || length < static_cast<std::size_t>(kBulkBytesPerUnit))
        return compare(a, b, length);
    // Blocks that double in size: a comparison that ends early (strings of one length
    // that differ near their start) is charged for about what it read.
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    std::size_t block = kFirstBlock;
    for (std::size_t at = 0; at < length; at += block, block = std::min(block * 2, kLargestBlock)) {
        const std::size_t part = std::min(block, length - at);
        LuaChargeWork(1 + BulkBytes(part));
        const int result = compare(x + at, y + at, part);
        if (result != 0)
            return result;
    }
    return 0;
}

// The interpreter turns a string into a number (arithmetic on a string, tonumber, the
// C interface) with strtod, then skips the white space after the number itself: both
// are charged, the white space before the interpreter reads it.
extern "C" double strtod(const char* text, char** end) noexcept
{
    using StrtodFunction = double (*)(const char*, char**);
    static std::atomic<StrtodFunction> next {nullptr};
    StrtodFunction convert = next.load(std::memory_order_relaxed);
    if (convert == nullptr) {
        convert = reinterpret_cast<StrtodFunction>(dlsym(RTLD_NEXT, "strtod"));
        next.store(convert, std::memory_order_relaxed);
    }
    char* stop = nullptr;
    const double value = convert(text, &stop);
    if (end != nullptr)
        *end = stop;
    if (t_charging) {
        const char* after = stop;
        while (IsSpace(*after))
            ++after;
        LuaChargeWork(kNumberReadCost + SlowBytes(static_cast<std::size_t>(after - text)));
    }
    return value;
}

void LuaInstallChargedLibrary(lua_State* state)
{
    lua_checkstack(state, 4);
    for (ChargedFunction& function : g_charged) {
        if (function.library != nullptr)
            lua_getglobal(state, function.library);
        else
            lua_pushvalue(state, LUA_GLOBALSINDEX);
        if (lua_istable(state, -1)) {
            lua_getfield(state, -1, function.name);
            if (lua_iscfunction(state, -1) && lua_tocfunction(state, -1) != &ChargedCall)
                function.original = lua_tocfunction(state, -1);
            lua_pop(state, 1);
            if (function.original != nullptr) {
                lua_pushlightuserdata(state, &function);
                lua_pushcclosure(state, &ChargedCall, 1);
                lua_setfield(state, -2, function.name);
            }
        }
        lua_pop(state, 1);
    }
    SetField(state, LUA_TABLIBNAME, "insert", &TableInsert);
    SetField(state, LUA_TABLIBNAME, "remove", &TableRemove);
    SetField(state, LUA_TABLIBNAME, "sort", &TableSort);
    SetField(state, LUA_TABLIBNAME, "maxn", &TableMaxn);
    SetField(state, LUA_TABLIBNAME, "foreach", &TableForeach);
    SetField(state, LUA_TABLIBNAME, "foreachi", &TableForeachi);
    lua_pushcfunction(state, &Unpack);
    lua_setglobal(state, "unpack");
    lua_pushcfunction(state, &Print);
    lua_setglobal(state, "print");
    lua_pushcfunction(state, &ProtectedCall);
    lua_setglobal(state, "pcall");
    lua_pushcfunction(state, &ProtectedCallWithHandler);
    lua_setglobal(state, "xpcall");
    // The interpreter's own resume does the resuming; it is kept where scripts cannot
    // reach it.
    lua_getglobal(state, "coroutine");
    if (lua_istable(state, -1)) {
        lua_pushlightuserdata(state, &g_resumeKey);
        lua_getfield(state, -2, "resume");
        lua_rawset(state, LUA_REGISTRYINDEX);
        lua_pushcfunction(state, &Resume);
        lua_setfield(state, -2, "resume");
        lua_pushcfunction(state, &Wrap);
        lua_setfield(state, -2, "wrap");
    }
    lua_pop(state, 1);
}
