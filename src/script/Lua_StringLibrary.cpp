/*
 * Replaces string.rep, find, match, gmatch and gsub in the global string table, and wraps
 * table.concat, with versions that charge their work through LuaChargeWorkOrRaise and refuse
 * results longer than kLuaMaxBuiltString. Find, match, gmatch and gsub share one pattern matcher.
 * Each call fills a MatchState with Begin, resets its level and depth before every start position,
 * runs Match, and pushes captures from the state's capture array. Steps collect in the state's
 * counter and are charged in batches, and Settle charges the remainder once matching ends.
 * LuaInstallBoundedStrings has effect only once the string and table libraries are in the globals.
 */
#include "script/Lua_StringLibrary.h"

#include "script/Lua_Budget.h"

#include <lua.hpp>

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstring>

// The interpreter's own matcher recurses once per optional item and loops without end on
// nested repetitions, in C where no count hook reaches it. This one keeps the same pattern
// language and results, charges every step to the budget and stops at a fixed depth.
// Errors leave through longjmp: nothing here owns memory or has a destructor.
namespace {
// Size of MatchState's capture array; StartCapture raises "too many captures" rather than open a
// 33rd.
constexpr int kMaxCaptures = 32;
// Length marker for a capture opened by '(' whose ')' is not yet reached; CaptureToClose looks for
// it, and EndCapture puts it back when the rest of the pattern fails.
constexpr std::ptrdiff_t kCaptureUnfinished = -1;
// Length marker for a "()" capture, which is pushed as a 1-based position instead of text.
constexpr std::ptrdiff_t kCapturePosition = -2;
constexpr char kEscape = '%';
// When find's pattern holds none of these bytes, strpbrk returns null and the plain search runs
// instead of the matcher.
constexpr const char* kSpecials = "^$*+?.([%-";
// Steps are charged in batches; a byte copied or compared in bulk costs 1/16 of a step.
constexpr long kChargeBatch = 256;
// For example, a 100-byte back-reference compared in MatchCapture costs 100 / 16 = 6 steps.
constexpr long kBytesPerStep = 16;

// Where a capture starts in the source, and either its byte length or one of the two markers.
struct Capture {
    const char* init;
    std::ptrdiff_t length;
};

// One call's matching state: the source bounds, the number of captures opened so far (level), the
// current nesting of Match (depth) and the steps not yet charged.
struct MatchState {
    const char* sourceStart;
    const char* sourceEnd;
    lua_State* state;
    int level;
    int depth;
    long steps;
    Capture capture[kMaxCaptures];
};

// Charges the whole pile once it reaches the batch size; for example, 10 more steps at 250 charge
// 260 and reset to zero. The charge may raise, leaving through longjmp.
void Step(MatchState* ms, long count = 1)
{
    ms->steps += count;
    if (ms->steps >= kChargeBatch) {
        const long charged = ms->steps;
        ms->steps = 0;
        LuaChargeWorkOrRaise(ms->state, charged);
    }
}

// Charges a last partial batch, which would otherwise be dropped with the local MatchState.
void Settle(MatchState* ms)
{
    const long charged = ms->steps;
    ms->steps = 0;
    if (charged > 0)
        LuaChargeWorkOrRaise(ms->state, charged);
}

// The capture array is left as it is; only entries below level are ever read.
void Begin(MatchState* ms, lua_State* state, const char* source, std::size_t length)
{
    ms->state = state;
    ms->sourceStart = source;
    ms->sourceEnd = source + length;
    ms->level = 0;
    ms->depth = 0;
    ms->steps = 0;
}

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

// l is the digit character of a back-reference, so '2' becomes index 1. Indexes at or past level
// are refused, and so are captures still open, as in "(a%1)".
int CheckCapture(MatchState* ms, int l)
{
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].length == kCaptureUnfinished)
        return luaL_error(ms->state, "invalid capture index");
    return l;
}

// Searches back from the newest capture for the innermost open one, which is what a ')' closes: in
// "(a(b)c)" the second ')' finds index 0 because index 1 is already closed. A stray ')' finds none
// and raises.
int CaptureToClose(MatchState* ms)
{
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].length == kCaptureUnfinished)
            return level;
    return luaL_error(ms->state, "invalid pattern capture");
}

// Returns the pointer just past one class at p: two bytes for an escape, past the ']' for a set,
// one byte otherwise. A quantifier after the class is left for the caller.
const char* ClassEnd(MatchState* ms, const char* p)
{
    const char c = *p++;
    if (c == kEscape) {
        if (*p == '\0')
            luaL_error(ms->state, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (c == '[') {
        if (*p == '^')
            p++;
        do { // the first character of a set is never its end: "[]]" holds ']'
            if (*p == '\0')
                luaL_error(ms->state, "malformed pattern (missing ']')");
            // An escaped byte inside a set is stepped over, so "%]" does not end the set.
            if (*(p++) == kEscape && *p != '\0')
                p++;
        } while (*p != ']');
        return p + 1;
    }
    return p;
}

// cl is the byte after '%'. An uppercase class letter inverts its class, so "%D" matches any
// non-digit; any other byte, such as '.' in "%.", matches only itself.
bool MatchClass(int c, int cl)
{
    bool result = false;
    switch (std::tolower(cl)) {
    case 'a':
        result = std::isalpha(c) != 0;
        break;
    case 'c':
        result = std::iscntrl(c) != 0;
        break;
    case 'd':
        result = std::isdigit(c) != 0;
        break;
    case 'l':
        result = std::islower(c) != 0;
        break;
    case 'p':
        result = std::ispunct(c) != 0;
        break;
    case 's':
        result = std::isspace(c) != 0;
        break;
    case 'u':
        result = std::isupper(c) != 0;
        break;
    case 'w':
        result = std::isalnum(c) != 0;
        break;
    case 'x':
        result = std::isxdigit(c) != 0;
        break;
    case 'z':
        result = c == 0;
        break;
    default:
        return cl == c;
    }
    return std::isupper(cl) ? !result : result;
}

// p is at the '[' of the set, end at its ']'.
bool MatchBracketClass(int c, const char* p, const char* end)
{
    // matching is what a hit returns; a leading '^' flips it, so that a hit means no match and
    // running out of the set means a match.
    bool matching = true;
    if (*(p + 1) == '^') {
        matching = false;
        p++;
    }
    // The first pass steps off '[' (or '^'), and the loop stops at end, the ']'.
    while (++p < end) {
        if (*p == kEscape) {
            p++;
            if (MatchClass(c, Byte(*p)))
                return matching;
        } else if (*(p + 1) == '-' && p + 2 < end) {
            // A range such as "a-z" bounds c inclusively. Requiring p + 2 < end keeps a '-' just
            // before ']' literal, as in "[a-]".
            p += 2;
            if (Byte(*(p - 2)) <= c && c <= Byte(*p))
                return matching;
        } else if (Byte(*p) == c) {
            return matching;
        }
    }
    return !matching;
}

// p is at the start of one class and end is just past it, as ClassEnd gives, so for a set end - 1
// is its ']'. Callers check that s is inside the source before reading c.
bool SingleMatch(int c, const char* p, const char* end)
{
    switch (*p) {
    case '.':
        return true;
    case kEscape:
        return MatchClass(c, Byte(*(p + 1)));
    case '[':
        return MatchBracketClass(c, p, end - 1);
    default:
        return Byte(*p) == c;
    }
}

const char* Match(MatchState* ms, const char* s, const char* p);

// For "%bxy", p points at x and y follows it. From an x at s, x counts +1 and y counts -1, and the
// result is just past the y that brings the count to zero: "%b()" on "(a(b))c" returns the pointer
// at 'c'. Every byte scanned costs one step.
const char* MatchBalance(MatchState* ms, const char* s, const char* p)
{
    if (*p == '\0' || *(p + 1) == '\0')
        luaL_error(ms->state, "unbalanced pattern");
    if (s >= ms->sourceEnd || *s != *p)
        return nullptr;
    const char open = *p;
    const char close = *(p + 1);
    int open_count = 1;
    while (++s < ms->sourceEnd) {
        Step(ms);
        if (*s == close) {
            if (--open_count == 0)
                return s + 1;
        } else if (*s == open) {
            open_count++;
        }
    }
    return nullptr;
}

// First counts the matching bytes from s into i, then tries the rest of the pattern (past the
// quantifier at end) from s + i down to s. For "a*b" on "aaac", i is 3, and offsets 3, 2, 1 and 0
// all fail, so the result is null.
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* end)
{
    std::ptrdiff_t i = 0;
    while (s + i < ms->sourceEnd && SingleMatch(Byte(*(s + i)), p, end)) {
        Step(ms);
        i++;
    }
    // Tries the longest repetition first, then one fewer each time.
    while (i >= 0) {
        const char* result = Match(ms, s + i, end + 1);
        if (result != nullptr)
            return result;
        i--;
    }
    return nullptr;
}

// Lazy '-': tries the rest of the pattern first, and consumes one more matching byte only after it
// fails. It stops at the source end or at a byte outside the class.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* end)
{
    for (;;) {
        const char* result = Match(ms, s, end + 1);
        if (result != nullptr)
            return result;
        if (s < ms->sourceEnd && SingleMatch(Byte(*s), p, end))
            s++;
        else
            return nullptr;
    }
}

// On failure level drops back, so the slot is free for the next start or alternative the caller
// tries.
const char* StartCapture(MatchState* ms, const char* s, const char* p, std::ptrdiff_t what)
{
    if (ms->level >= kMaxCaptures)
        luaL_error(ms->state, "too many captures");
    ms->capture[ms->level].init = s;
    ms->capture[ms->level].length = what;
    ms->level++;
    const char* result = Match(ms, s, p);
    if (result == nullptr)
        ms->level--; // undo the capture
    return result;
}

// If the rest fails, the capture is marked open again, so backtracking can close it at a different
// point.
const char* EndCapture(MatchState* ms, const char* s, const char* p)
{
    const int l = CaptureToClose(ms);
    ms->capture[l].length = s - ms->capture[l].init;
    const char* result = Match(ms, s, p);
    if (result == nullptr)
        ms->capture[l].length = kCaptureUnfinished;
    return result;
}

// l is the digit character after '%'.
const char* MatchCapture(MatchState* ms, const char* s, int l)
{
    l = CheckCapture(ms, l);
    // A position capture holds no text: a back-reference to it matches nothing (its
    // marker is not a length to compare or to charge).
    if (ms->capture[l].length == kCapturePosition)
        return nullptr;
    // Both markers are excluded by now (the unfinished one by CheckCapture), so this is a real
    // byte count.
    const std::size_t length = static_cast<std::size_t>(ms->capture[l].length);
    Step(ms, static_cast<long>(length / kBytesPerStep));
    // Compares only when enough source remains: a capture "ab" with one byte left fails without
    // reading past sourceEnd.
    if (static_cast<std::size_t>(ms->sourceEnd - s) >= length && std::memcmp(ms->capture[l].init, s, length) == 0)
        return s + length;
    return nullptr;
}

// One pattern item at a time; items that need no backtracking continue in the loop, the
// others recurse, one depth level each.
const char* Match(MatchState* ms, const char* s, const char* p)
{
    // Depth grows per recursion, not per item, and comes back down before each return. A raise
    // skips that, which is why callers reset depth before every start position.
    if (++ms->depth > kLuaMaxMatchDepth)
        luaL_error(ms->state, "pattern too complex (more than %d nested items)", kLuaMaxMatchDepth);
    const char* result = nullptr;
    for (;;) {
        // Each item costs a step, so a long flat pattern is charged even where nothing recurses.
        Step(ms);
        bool single = false; // the item is a plain character class, possibly repeated
        switch (*p) {
        case '(':
            // "()" is a position capture; p + 2 skips both bytes.
            if (*(p + 1) == ')')
                result = StartCapture(ms, s, p + 2, kCapturePosition);
            else
                result = StartCapture(ms, s, p + 1, kCaptureUnfinished);
            break;
        case ')':
            result = EndCapture(ms, s, p + 1);
            break;
        case '\0':
            result = s;
            break;
        case '$':
            // '$' anchors only as the last pattern byte; anywhere else it is a literal.
            if (*(p + 1) == '\0')
                result = s == ms->sourceEnd ? s : nullptr;
            else
                single = true;
            break;
        case kEscape:
            if (*(p + 1) == 'b') {
                s = MatchBalance(ms, s, p + 2);
                if (s != nullptr) {
                    // "%bxy" takes four pattern bytes: '%', 'b', x and y.
                    p += 4;
                    continue;
                }
                result = nullptr;
            } else if (*(p + 1) == 'f') {
                p += 2;
                if (*p != '[')
                    luaL_error(ms->state, "missing '[' after '%%f' in pattern");
                const char* end = ClassEnd(ms, p);
                const int previous = s == ms->sourceStart ? 0 : Byte(*(s - 1));
                const int current = s < ms->sourceEnd ? Byte(*s) : 0;
                if (MatchBracketClass(previous, p, end - 1) || !MatchBracketClass(current, p, end - 1)) {
                    result = nullptr;
                } else {
                    p = end;
                    continue;
                }
            } else if (std::isdigit(Byte(*(p + 1)))) {
                // A back-reference such as "%1" consumes the text of that capture again; "%0"
                // gives index -1 in CheckCapture and raises.
                s = MatchCapture(ms, s, Byte(*(p + 1)));
                if (s != nullptr) {
                    p += 2;
                    continue;
                }
                result = nullptr;
            } else {
                single = true;
            }
            break;
        default:
            single = true;
            break;
        }
        if (!single)
            break;
        // p is at a class; end is just past it, where a quantifier may stand.
        const char* end = ClassEnd(ms, p);
        const bool matched = s < ms->sourceEnd && SingleMatch(Byte(*s), p, end);
        // '?' first tries the item with one byte consumed, then skips it without consuming.
        if (*end == '?') {
            if (matched && (result = Match(ms, s + 1, end + 1)) != nullptr)
                break;
            p = end + 1;
            continue;
        }
        if (*end == '*') {
            result = MaxExpand(ms, s, p, end);
            break;
        }
        // '+' needs one matching byte, then behaves as '*' from the next byte.
        if (*end == '+') {
            result = matched ? MaxExpand(ms, s + 1, p, end) : nullptr;
            break;
        }
        if (*end == '-') {
            result = MinExpand(ms, s, p, end);
            break;
        }
        // An item without a quantifier must match one byte; the loop then goes on with no
        // recursion.
        if (!matched) {
            result = nullptr;
            break;
        }
        s++;
        p = end;
    }
    ms->depth--;
    return result;
}

// i is 0-based. With no explicit captures, index 0 means the whole match from s to e. A position
// capture pushes a 1-based integer: "()" before the third byte gives 3.
void PushOneCapture(MatchState* ms, int i, const char* s, const char* e)
{
    if (i >= ms->level) {
        if (i == 0) // no explicit captures: the whole match
            lua_pushlstring(ms->state, s, static_cast<std::size_t>(e - s));
        else
            luaL_error(ms->state, "invalid capture index");
        return;
    }
    const std::ptrdiff_t length = ms->capture[i].length;
    if (length == kCaptureUnfinished)
        luaL_error(ms->state, "unfinished capture");
    if (length == kCapturePosition)
        lua_pushinteger(ms->state, ms->capture[i].init - ms->sourceStart + 1);
    else
        lua_pushlstring(ms->state, ms->capture[i].init, static_cast<std::size_t>(length));
}

int PushCaptures(MatchState* ms, const char* s, const char* e)
{
    // find passes a null s, so a pattern without captures adds nothing after its two positions;
    // match, gmatch and a gsub function get the whole match instead.
    const int count = (ms->level == 0 && s != nullptr) ? 1 : ms->level;
    luaL_checkstack(ms->state, count, "too many captures");
    for (int i = 0; i < count; i++)
        PushOneCapture(ms, i, s, e);
    return count;
}

// A relative string position (negative counts from the end) as 0-based offset, clamped.
std::ptrdiff_t Start(lua_Integer position, std::size_t length)
{
    // For length 5: -2 gives 4 and start 3; -10 gives 0 and start 0; 9 is clamped to 6, start 5; 0
    // gives start -1, raised to 0.
    const auto size = static_cast<lua_Integer>(length);
    if (position < 0)
        position = position < -size ? 0 : position + size + 1;
    if (position > size + 1)
        position = size + 1;
    std::ptrdiff_t start = static_cast<std::ptrdiff_t>(position) - 1;
    if (start < 0)
        start = 0;
    return start;
}

// Plain search; every candidate's comparison is charged, so that a long needle of almost
// matching bytes cannot make a call quadratic for free.
const char* FindPlain(MatchState* ms, const char* s1, std::size_t l1, const char* s2, std::size_t l2)
{
    // An empty needle is found at once, at the start of the search range.
    if (l2 == 0)
        return s1;
    if (l2 > l1)
        return nullptr;
    // Only the first l1 - rest offsets can begin a whole needle: l1 = 10 and l2 = 3 give 8
    // candidates.
    const std::size_t rest = l2 - 1;
    std::size_t left = l1 - rest;
    while (left > 0) {
        const auto* found = static_cast<const char*>(std::memchr(s1, *s2, left));
        if (found == nullptr)
            return nullptr;
        // One step per candidate, plus a step for every 16 bytes memchr skipped and every 16
        // needle bytes compared.
        Step(ms, 1 + static_cast<long>((found - s1) / kBytesPerStep) + static_cast<long>(rest / kBytesPerStep));
        if (std::memcmp(found + 1, s2 + 1, rest) == 0)
            return found;
        // Moves past the candidate and shrinks the range by the bytes passed.
        left -= static_cast<std::size_t>(found + 1 - s1);
        s1 = found + 1;
    }
    return nullptr;
}

int FindOrMatch(lua_State* state, bool find)
{
    std::size_t length = 0;
    std::size_t patternLength = 0;
    const char* s = luaL_checklstring(state, 1, &length);
    const char* p = luaL_checklstring(state, 2, &patternLength);
    const std::ptrdiff_t init = Start(luaL_optinteger(state, 3, 1), length);
    // An init equal to the length still runs, so an empty match at the end is possible:
    // find("abc", "", 4) gives 4 and 3.
    if (static_cast<std::size_t>(init) > length) { // past the end: no match
        lua_pushnil(state);
        return 1;
    }
    MatchState ms;
    Begin(&ms, state, s, length);
    // find searches plainly when its fourth argument is true or the pattern has no special byte;
    // match always uses the matcher.
    if (find && (lua_toboolean(state, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
        const char* found = FindPlain(&ms, s + init, length - static_cast<std::size_t>(init), p, patternLength);
        Settle(&ms);
        if (found != nullptr) {
            lua_pushinteger(state, found - s + 1);
            // The end position is inclusive and 1-based.
            lua_pushinteger(state, static_cast<lua_Integer>(found - s + static_cast<std::ptrdiff_t>(patternLength)));
            return 2;
        }
        lua_pushnil(state);
        return 1;
    }
    // A leading '^' ties the match to init, and the loop below then runs once.
    const bool anchor = *p == '^';
    if (anchor)
        p++;
    const char* s1 = s + init;
    do {
        ms.level = 0;
        ms.depth = 0;
        const char* e = Match(&ms, s1, p);
        if (e != nullptr) {
            Settle(&ms);
            if (find) {
                lua_pushinteger(state, s1 - s + 1);
                lua_pushinteger(state, e - s);
                // find returns the start and end before any captures.
                return PushCaptures(&ms, nullptr, nullptr) + 2;
            }
            return PushCaptures(&ms, s1, e);
        }
    } while (s1++ < ms.sourceEnd && !anchor);
    Settle(&ms);
    lua_pushnil(state);
    return 1;
}

int Find(lua_State* state)
{
    return FindOrMatch(state, true);
}

int MatchFunction(lua_State* state)
{
    return FindOrMatch(state, false);
}

// Upvalues are the source, the pattern, and the 0-based offset where the next search begins.
int GmatchNext(lua_State* state)
{
    std::size_t length = 0;
    const char* s = lua_tolstring(state, lua_upvalueindex(1), &length);
    const char* p = lua_tostring(state, lua_upvalueindex(2));
    const lua_Integer position = lua_tointeger(state, lua_upvalueindex(3));
    // After the last match the offset is length + 1, so every later call returns nothing.
    if (position < 0 || static_cast<std::size_t>(position) > length)
        return 0;
    MatchState ms;
    Begin(&ms, state, s, length);
    for (const char* src = s + position; src <= ms.sourceEnd; src++) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = Match(&ms, src, p);
        if (e != nullptr) {
            Settle(&ms);
            // e - s is the 0-based offset just past the match.
            lua_Integer next = e - s;
            if (e == src)
                next++; // an empty match: go on one past it
            lua_pushinteger(state, next);
            lua_replace(state, lua_upvalueindex(3));
            return PushCaptures(&ms, src, e);
        }
    }
    Settle(&ms);
    // Exhausted: the offset goes past the length, so later calls end at once.
    lua_pushinteger(state, static_cast<lua_Integer>(length) + 1);
    lua_replace(state, lua_upvalueindex(3));
    return 0;
}

int Gmatch(lua_State* state)
{
    luaL_checkstring(state, 1);
    luaL_checkstring(state, 2);
    // Drops extra arguments, so the closure's three upvalues are exactly the string, the pattern
    // and the offset 0.
    lua_settop(state, 2);
    lua_pushinteger(state, 0);
    lua_pushcclosure(state, &GmatchNext, 3);
    return 1;
}

// Adds the piece to the result, refusing a result past the size limit.
void AddBounded(luaL_Buffer* buffer, std::size_t& built, const char* piece, std::size_t length, MatchState* ms)
{
    // The check subtracts from the limit instead of adding to built, which cannot overflow since
    // built stays within the limit.
    if (length > kLuaMaxBuiltString - built)
        luaL_error(ms->state, "string result too large (more than %d bytes)", static_cast<int>(kLuaMaxBuiltString));
    built += length;
    Step(ms, static_cast<long>(length / kBytesPerStep));
    luaL_addlstring(buffer, piece, length);
}

// The value on the stack top is measured, charged, then consumed by luaL_addvalue.
void AddValueBounded(luaL_Buffer* buffer, std::size_t& built, MatchState* ms)
{
    const std::size_t length = lua_objlen(ms->state, -1);
    if (length > kLuaMaxBuiltString - built)
        luaL_error(ms->state, "string result too large (more than %d bytes)", static_cast<int>(kLuaMaxBuiltString));
    built += length;
    Step(ms, static_cast<long>(length / kBytesPerStep));
    luaL_addvalue(buffer);
}

// The replacement is argument 3; a number is turned into its text by lua_tolstring. "%0" adds the
// whole match and "%1" to "%9" add captures, so "%1" with no captures adds the whole match.
// gsub("ab", "(a)", "[%1]") gives "[a]b".
void AddReplacementString(MatchState* ms, luaL_Buffer* buffer, std::size_t& built, const char* s, const char* e)
{
    std::size_t length = 0;
    const char* text = lua_tolstring(ms->state, 3, &length);
    for (std::size_t i = 0; i < length; i++) {
        if (text[i] != kEscape) {
            AddBounded(buffer, built, text + i, 1, ms);
            continue;
        }
        i++; // "%%" and "%" before any other character give that character; a "%" at the
             // end gives the string's terminating zero, as the interpreter's gsub does
        if (i >= length || !std::isdigit(Byte(text[i]))) {
            AddBounded(buffer, built, text + i, 1, ms);
        } else if (text[i] == '0') {
            AddBounded(buffer, built, s, static_cast<std::size_t>(e - s), ms);
        } else {
            PushOneCapture(ms, text[i] - '1', s, e);
            AddValueBounded(buffer, built, ms);
        }
    }
}

// A function gets all captures as arguments; a table is indexed by the first capture, or by the
// whole match when there are none.
void AddReplacement(MatchState* ms, luaL_Buffer* buffer, std::size_t& built, const char* s, const char* e)
{
    lua_State* state = ms->state;
    switch (lua_type(state, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        AddReplacementString(ms, buffer, built, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(state, 3);
        const int count = PushCaptures(ms, s, e);
        lua_call(state, count, 1);
        break;
    }
    case LUA_TTABLE:
        PushOneCapture(ms, 0, s, e);
        lua_gettable(state, 3);
        break;
    default:
        break;
    }
    if (!lua_toboolean(state, -1)) { // nil or false: the match stays as it was
        lua_pop(state, 1);
        lua_pushlstring(state, s, static_cast<std::size_t>(e - s));
    } else if (!lua_isstring(state, -1)) {
        luaL_error(state, "invalid replacement value (a %s)", luaL_typename(state, -1));
    }
    AddValueBounded(buffer, built, ms);
}

int Gsub(lua_State* state)
{
    std::size_t length = 0;
    const char* source = luaL_checklstring(state, 1, &length);
    const char* p = luaL_checkstring(state, 2);
    const int type = lua_type(state, 3);
    // By default up to length + 1 replacements, one per position including the end, held to
    // INT_MAX.
    const int limit = length < static_cast<std::size_t>(INT_MAX) ? static_cast<int>(length) + 1 : INT_MAX;
    const int most = luaL_optint(state, 4, limit);
    luaL_argcheck(state, type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TFUNCTION || type == LUA_TTABLE, 3,
                  "string/function/table expected");
    const bool anchor = *p == '^';
    if (anchor)
        p++;
    MatchState ms;
    Begin(&ms, state, source, length);
    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    std::size_t built = 0;
    int count = 0;
    const char* src = source;
    // Each pass replaces a match and jumps past it, or copies one byte after a failed or empty
    // match, or stops at the end. gsub("ab", "x*", "-") gives "-a-b-" with a count of 3.
    while (count < most) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = Match(&ms, src, p);
        if (e != nullptr) {
            count++;
            AddReplacement(&ms, &buffer, built, src, e);
        }
        if (e != nullptr && e > src) {
            src = e;
        } else if (src < ms.sourceEnd) {
            AddBounded(&buffer, built, src, 1, &ms);
            src++;
        } else {
            break;
        }
        if (anchor)
            break;
    }
    // Copies the part of the source no pass reached.
    AddBounded(&buffer, built, src, static_cast<std::size_t>(ms.sourceEnd - src), &ms);
    Settle(&ms);
    luaL_pushresult(&buffer);
    lua_pushinteger(state, count);
    return 2;
}

int Rep(lua_State* state)
{
    std::size_t length = 0;
    const char* s = luaL_checklstring(state, 1, &length);
    const lua_Integer n = luaL_checkinteger(state, 2);
    // A zero or negative count, or an empty string, gives "".
    if (n <= 0 || length == 0) {
        lua_pushliteral(state, "");
        return 1;
    }
    // Checked by division, so n * length is never formed when it could overflow.
    if (static_cast<std::size_t>(n) > kLuaMaxBuiltString / length)
        return luaL_error(state, "string.rep result too large (more than %d bytes)",
                          static_cast<int>(kLuaMaxBuiltString));
    const std::size_t total = length * static_cast<std::size_t>(n);
    // The whole copy is charged before any byte is written.
    LuaChargeWorkOrRaise(state, static_cast<long>(total / kBytesPerStep) + 1);
    // Built by doubling in a scratch block the collector frees, a few copies in all: one
    // call per piece would make a string of a million single bytes cost a million calls.
    auto* scratch = static_cast<char*>(lua_newuserdata(state, total));
    std::memcpy(scratch, s, length);
    for (std::size_t built = length; built < total;) {
        // Each pass copies what is built so far, or just what remains: length 3 and n 5 (15 bytes)
        // grow 3, 6, 12, 15.
        const std::size_t part = built < total - built ? built : total - built;
        std::memcpy(scratch + built, scratch, part);
        built += part;
    }
    lua_pushlstring(state, scratch, total);
    return 1;
}

// table.concat with the result's size checked before the interpreter's own builds it.
int Concat(lua_State* state)
{
    std::size_t separator = 0;
    luaL_optlstring(state, 2, "", &separator);
    luaL_checktype(state, 1, LUA_TTABLE);
    const int first = luaL_optint(state, 3, 1);
    // last defaults to the table's length.
    const int last = luaL_opt(state, luaL_checkint, 4, static_cast<int>(lua_objlen(state, 1)));
    std::size_t total = 0;
    long steps = 0;
    for (int i = first; i <= last; i++) {
        lua_rawgeti(state, 1, i);
        const int type = lua_type(state, -1);
        // Anything but a string or number is the interpreter's error to give, below.
        const std::size_t length = type == LUA_TSTRING ? lua_objlen(state, -1) : type == LUA_TNUMBER ? 32 : 0;
        lua_pop(state, 1);
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            break;
        // The separator goes between pieces, not after the last.
        const std::size_t piece = length + (i != last ? separator : 0);
        if (piece > kLuaMaxBuiltString - total)
            return luaL_error(state, "string result too large (more than %d bytes)",
                              static_cast<int>(kLuaMaxBuiltString));
        total += piece;
        if (++steps >= kChargeBatch) {
            LuaChargeWorkOrRaise(state, steps);
            steps = 0;
        }
        // Stops before i++ could overflow when last is INT_MAX.
        if (i == INT_MAX)
            break;
    }
    LuaChargeWorkOrRaise(state, steps + static_cast<long>(total / kBytesPerStep));
    // Upvalue 1 is the concat found at install time; it goes under the arguments and receives them
    // all.
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    if (lua_pcall(state, lua_gettop(state) - 1, 1, 0) != 0) {
        // Its errors name the script's line, as when a script calls it itself.
        luaL_where(state, 1);
        lua_insert(state, -2);
        lua_concat(state, 2);
        return lua_error(state);
    }
    return 1;
}
} // namespace

// Writes the bounded functions into the global string table, and swaps table.concat for a closure
// over the one found there. A missing table or a concat that is not a function is left as it is.
void LuaInstallBoundedStrings(lua_State* state)
{
    lua_checkstack(state, 4);
    lua_getglobal(state, LUA_STRLIBNAME);
    if (lua_istable(state, -1)) {
        const luaL_Reg bounded[] = {
            {"rep", &Rep}, {"find", &Find}, {"match", &MatchFunction}, {"gmatch", &Gmatch}, {"gsub", &Gsub},
        };
        for (const luaL_Reg& entry : bounded) {
            lua_pushcfunction(state, entry.func);
            lua_setfield(state, -2, entry.name);
        }
    }
    lua_pop(state, 1);
    lua_getglobal(state, LUA_TABLIBNAME);
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "concat");
        if (lua_isfunction(state, -1)) {
            lua_pushcclosure(state, &Concat, 1);
            lua_setfield(state, -2, "concat");
        } else {
            lua_pop(state, 1);
        }
    }
    lua_pop(state, 1);
}
