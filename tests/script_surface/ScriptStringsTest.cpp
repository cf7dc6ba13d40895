// The sandbox's own string.find, match, gmatch, gsub, rep and table.concat, and the library
// functions whose work it charges: the same answers and errors as the interpreter's for
// every ordinary use, also inside a script's call under its budget, and a script error
// instead of a hang or a C stack overflow past their bounds.
#include "ScriptStateSupport.h"

#include "framework/Orvane_Game.h"
#include "script/Lua_Script.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_StringLibrary.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

// The chunk that runs `return <expression>` protected and answers the outcome as one line:
// ok or not, then each value's type and text.
std::string OutcomeChunk(const std::string& expression)
{
    // Wraps the expression in a function under pcall, so a runtime error becomes a line instead of
    // a failure. For example, ('hello'):find('l') gives "true number:3 number:3", and an error
    // gives "false string:" followed by the message.
    return "local function line(ok, ...)\n"
           "  local t = {tostring(ok)}\n"
           "  for i = 1, select('#', ...) do local v = select(i, ...) t[#t + 1] = type(v) .. ':' .. tostring(v) end\n"
           "  return table.concat(t, ' ')\n"
           "end\n"
           "return line(pcall(function() return " +
        expression + " end))";
}

// Loads and runs the outcome chunk on the given state and returns its single result as a string.
std::string Outcome(lua_State* state, const std::string& expression)
{
    const std::string chunk = OutcomeChunk(expression);
    // The || runs the chunk only if it loaded. Because the chunk catches runtime errors itself,
    // this branch mostly reports expressions that do not parse.
    if (luaL_loadstring(state, chunk.c_str()) != 0 || lua_pcall(state, 0, 1, 0) != 0) {
        // The message at the top is either the load error or the run error; it is popped so the
        // stack stays balanced across repeated calls.
        std::string message = lua_tostring(state, -1);
        lua_pop(state, 1);
        return "chunk failed: " + message;
    }
    std::size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    // Built with the length so that results containing zero bytes compare in full.
    std::string line(text, length); // zeros included
    lua_pop(state, 1);
    return line;
}

// Each entry is judged three ways: by the stock interpreter, by the sandbox state, and inside a
// game script's call under its budget. All three outcome lines must be equal. A new entry must not
// return a table, function or thread, whose tostring text holds an address that differs between
// states. Error messages carry the chunk's own text as its name, so they match because every path
// loads the same chunk text. The long-string entries repeat their calls many times in one
// expression, so the work the sandbox charges must not change any answer.
const char* const kSameAsTheInterpreter[] = {
    // find: plain and patterned, positions, captures
    "('hello world'):find('o w')",
    "('hello world'):find('o', 6)",
    "('hello world'):find('l+')",
    "('hello'):find('')",
    "('hello'):find('', 10)",
    "('hello'):find('', -2)",
    "('hello'):find('l', -100)",
    "('a.b'):find('.', 1, true)",
    "('a+b'):find('+', 1, true)",
    "('a+b'):find('+', 1)",
    "('hello'):find('(h)(e)')",
    "('hello'):find('()ll()')",
    "('abc'):find('b', 2.7)",
    "string.find(12345, 3)",
    "('a\\0b'):find('\\0', 1, true)",
    "('xyz'):find('xyzw', 1, true)",
    "('aXbXc'):find('X', 3, true)",
    "('aaab'):find('aab', 1, true)",
    // match: anchors, classes, sets, lazy and greedy repetition, balance, frontier, back-references
    "('key = value'):match('(%w+)%s*=%s*(%w+)')",
    "('  trim  '):match('^%s*(.-)%s*$')",
    "('f(a(b)c)d'):match('%b()')",
    "('THE (quick) fox'):match('%f[%a]%a+', 5)",
    "('abc'):match('^(a)(b)(c)$')",
    "('aaa'):match('a-b')",
    "('aaab'):match('a-b')",
    "('hello'):match('(l)%1')",
    // a back-reference to a position capture matches nothing
    "('abc'):find('()%1')",
    "('abc'):match('()%1')",
    "('abc'):gsub('()%1', 'x')",
    "(function() local n = 0 for p in ('abc'):gmatch('()%1') do n = n + 1 end return n end)()",
    "('hello'):match('.-(l+)(.*)')",
    "('[]'):find('[]]')",
    "('a]b'):find('[]]')",
    "('x^y'):find('[%^]')",
    "('x^y'):find('[^%^]+')",
    "('a-z'):find('[a%-z]', 2)",
    "('Hello123'):match('%u%l+(%d+)$')",
    "('tab\\tx'):match('%c')",
    "('%d'):find('%%d')",
    "('\\0a\\0'):find('%z')",
    "('abc'):match('[b-]')",
    "('ab12'):match('%x+')",
    "('..!?'):match('%p+')",
    "('aB'):match('%U%L')",
    "('word1 word2'):match('%W')",
    "('x'):match('$')",
    "('a$b'):match('a$b')",
    "('abc'):match('^b')",
    "('abc'):match('c$')",
    "('abc'):match('()', 4)",
    "('aaa'):match('a?a?a?a')",
    "('ab'):match('a*?')",
    "('hello'):match('(h)(e)(l)(l)(o)')",
    // gsub: strings with captures, tables, functions, limits, anchors
    "('x = 1, y = 2'):gsub('(%w+) = (%w+)', '%2 = %1')",
    "('hello'):gsub('', '-')",
    "('hello world'):gsub('o', {o = '0'})",
    "('hello world'):gsub('%w+', function(w) return w:upper() end)",
    "('abc'):gsub('%w', '%%%0')",
    "('abc'):gsub('b', '%1')",
    "('abc'):gsub('a', 'x', 0)",
    "('a,b,,c'):gsub(',', ';', 2)",
    "('^abc'):gsub('^%^', '')",
    "('abc'):gsub('^', '>')",
    "('abc'):gsub('$', '<')",
    "('abc'):gsub('%w', {a = 1, b = true})",
    "('abc'):gsub('%w', function(c) if c == 'b' then return false end end)",
    "('abc'):gsub('(%w)', '%1%1')",
    "('a b'):gsub('%s', '%')",
    "('abc'):gsub('.', {a = 2.5})",
    // rep and concat
    "string.rep('ab', 3)",
    "string.rep('ab', 0)",
    "string.rep('ab', -1)",
    "string.rep('', 5)",
    "string.rep('x', 2.9)",
    "table.concat({1, 2, 'x'}, ', ')",
    "table.concat({1, 2, 3}, '-', 2, 3)",
    "table.concat({}, 'x')",
    "table.concat({1, 2}, '', 3)",
    "table.concat({'a', 'b', 'c'}, 1)",
    // gmatch
    "(function() local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end "
    "return table.concat(t, ';') end)()",
    "(function() local t = {} for w in ('one two  three'):gmatch('%a+') do t[#t + 1] = w end "
    "return table.concat(t, '|') end)()",
    "(function() local n = 0 for w in ('abc'):gmatch('') do n = n + 1 end return n end)()",
    "(function() local t = {} for a, b in ('abc'):gmatch('()(.)') do t[#t + 1] = a .. b end "
    "return table.concat(t) end)()",
    "(function() local t = {} for w in ('a1b22c'):gmatch('%d*') do t[#t + 1] = '[' .. w .. ']' end "
    "return table.concat(t) end)()",
    "(function() local n = 0 for w in ('^a^a'):gmatch('^a') do n = n + 1 end return n end)()",
    "('abc'):find('b', -1)",
    "('abc'):gsub('', '')",
    "('one;two;;three'):gsub(';;', ';', 1.9)",
    // the functions whose work is charged by size: table functions
    "(function() local t = {1, 2, 3} table.insert(t, 4) table.insert(t, 1, 0) table.insert(t, 9, 'x') "
    "return table.concat(t, ',', 1, 5), t[9], #t end)()",
    "(function() local t = {} table.insert(t, -1, 'a') table.insert(t, 0, 'b') return t[-1], t[0], #t end)()",
    "(function() local t = {1, 2, 3} return table.remove(t, 1), table.remove(t), table.remove(t, 5), #t, t[1] end)()",
    "(function() local t = {} return table.remove(t), table.remove(t, 0), #t end)()",
    "table.insert({}, 1, 2, 3)",
    "table.insert({})",
    "table.insert(nil, 1)",
    "table.insert({}, 'x', 1)",
    "table.remove({1}, 'x')",
    "(function() local t = {5, 2, 8, 1, 9, 3, 7, 3, 0, 6, 4} table.sort(t) return table.concat(t, ' ') end)()",
    "(function() local t = {'pear', 'fig', 'apple', 'kiwi'} table.sort(t, function(a, b) return a > b end) "
    "return table.concat(t, ' ') end)()",
    "(function() local t = {} for i = 1, 100 do t[i] = (i * 37) % 101 end table.sort(t) "
    "return t[1], t[50], t[100] end)()",
    "(function() local t = {3, 1, 2} table.sort(t, nil) return table.concat(t) end)()",
    "table.sort({3, 1, 'x'})",
    "table.sort({3, 1, 2}, 5)",
    "table.sort({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, function(a, b) return true end)",
    "table.sort({1, 2, 3}, function(a, b) error('in order') end)",
    "(function() local t = {4, 3, 2, 1} table.sort(t, math.max) return table.concat(t) end)()",
    "table.maxn({1, 2, [7.5] = 1, x = 3, [-4] = 1})",
    "table.maxn({})",
    "table.foreach({10, 20, x = 30}, function(k, v) if v == 20 then return k end end)",
    "table.foreachi({10, 20, 30}, function(i, v) if v == 30 then return i * 2 end end)",
    "table.foreachi({10, 20}, function() end)",
    "table.foreach({}, 1)",
    "unpack({1, 2, 3})",
    "unpack({1, 2, 3}, 2)",
    "unpack({1, 2, 3}, 2, 5)",
    "unpack({1, 2, 3}, 3, 1)",
    "unpack({}, 1, 1e8)",
    "unpack(nil)",
    "select('#', 1, nil, 3)",
    "select(2, 'a', 'b', 'c')",
    "select(-1, 'a', 'b', 'c')",
    "select(0, 'a')",
    "select('x', 'a')",
    "math.max(3, 9, 2)",
    "math.min(3, 9, 2)",
    "math.max()",
    // string functions
    "('hello'):sub(2, -2)",
    "('hello'):sub(-3)",
    "('hello'):sub(0)",
    "('hello'):sub(4, 2)",
    "('hello'):sub(2, 100)",
    "('hello'):sub(-100, 2)",
    "('hello'):sub('x')",
    "('Hello'):upper()",
    "('Hello'):lower()",
    "('Hello'):reverse()",
    "string.upper()",
    "('hello'):byte()",
    "('hello'):byte(2, 4)",
    "('hello'):byte(-2, 10)",
    "('hello'):byte(4, 2)",
    "('hello'):byte(0)",
    "string.char(104, 105)",
    "string.char()",
    "string.char(256)",
    "string.format('%d %5.2f %s %q %x', 42, 3.14159, 'str', 'a\\nb\\0c\"', 255)",
    "string.format('%s', 1.5)",
    "string.format('%d', 'x')",
    "string.format('%y', 1)",
    "string.format()",
    "tonumber('0x1F')",
    "tonumber('  12.5  ')",
    "tonumber('z', 36)",
    "tonumber('12a')",
    "tonumber('ff', 16)",
    "tonumber('1', 99)",
    "tonumber()",
    "select('#', loadstring('return 1'))",
    "loadstring('return +')",
    // refused, or answered, at once however long the strings they are given: charged the
    // work they do, so that a script under its budget gets the same answers, also many
    // times over in one call
    "string.byte(('x'):rep(3e6), 1, -1)",
    "(function() local s = ('x'):rep(4e6) local ok, e for i = 1, 50 do ok, e = pcall(string.sub, s) end "
    "return ok, e end)()",
    "(function() local s = ('x'):rep(4e6) local a, b, c for i = 1, 10 do a = {pcall(string.format, '%d', s)} "
    "b = string.format('<%5.1f>', 2, s) c = {pcall(string.format, '%y', s)} end "
    "return a[2], b, c[2] end)()",
    "(function() local s = ('z'):rep(4e6) local a, b, c for i = 1, 10 do a = {pcall(tonumber, s, 99)} "
    "b = tonumber(s) c = tonumber(s, 16) end return a[2], b, c end)()",
    "(function() local s = ('x'):rep(4e6) local bad = setmetatable({}, {__tostring = function() return {} end}) "
    "local ok, e for i = 1, 50 do ok, e = pcall(print, bad, s) end return ok, e end)()",
    "(function() local s = '?' .. ('x'):rep(4e6) local f, e for i = 1, 5 do f, e = loadstring(s) end "
    "return f, e end)()",
    // protected calls: results, errors of every kind and at every level, handlers, nesting
    "pcall(function(a, b) return a + b, nil, 'x' end, 1, 2)",
    "select('#', pcall(unpack, {1, 2, nil, 4}, 1, 4))",
    "pcall(error, 'plain')",
    "pcall(error)",
    "pcall(error, false)",
    "(function() local t = {} local ok, e = pcall(error, t) return ok, e == t end)()",
    "pcall(function() error('at one', 1) end)",
    "pcall(function() error('at two', 2) end)",
    "pcall(function() local function g() error('at three', 3) end g() end)",
    "pcall(function() error('at none', 0) end)",
    "pcall(function() local x return x.y end)",
    "pcall(function() return nosuch.field end)",
    "pcall(function() return ('x'):rep() end)",
    "pcall(string.sub)",
    "pcall(42)",
    "pcall({})",
    "pcall()",
    "pcall(pcall)",
    "pcall(pcall, error, 'inner')",
    "pcall(function() local ok, e = pcall(error, 'in') error(e .. '!', 0) end)",
    "pcall(function() local function r() return 1 + r() end return r() end)",
    "coroutine.resume(coroutine.create(function() return pcall(coroutine.yield, 1) end))",
    "xpcall(function() return 1, 2 end, error)",
    "xpcall(function() error('e') end, function(m) return 'handled: ' .. m end)",
    "xpcall(error, function(m) return m end)",
    "xpcall(function() error({}) end, function(m) return type(m) end)",
    "xpcall(function() error('e') end, function(m) error('again') end)",
    "xpcall(42, function(m) return 'h: ' .. m end)",
    "xpcall(error, 42)",
    "xpcall(error)",
    "xpcall()",
    "xpcall(xpcall, error)",
    "xpcall(function(...) return select('#', ...) end, error, 1, 2)",
    // a chunk's name as positions show it, however long (each kind, lengths about the cut)
    "(function() local t = {} for n = 60, 300, 30 do for _, p in ipairs({'', '=', '@'}) do "
    "t[#t + 1] = select(2, loadstring('x = =', p .. n .. ('n'):rep(n) .. n)) end end "
    "return table.concat(t, '|') end)()",
    "(function() local t = {} for n = 60, 300, 30 do "
    "t[#t + 1] = select(2, loadstring('x = = ' .. ('n'):rep(n) .. n)) "
    "t[#t + 1] = select(2, pcall(loadstring('error(\"e\") --' .. ('y'):rep(n) .. n))) end "
    "return table.concat(t, '|') end)()",
    "select(2, loadstring('x = =\\n' .. ('y'):rep(300)))",
    "select(2, loadstring('x = =', 'ab\\0' .. ('c'):rep(300)))",
    // coroutines
    "coroutine.resume(coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2 end), 1, 2)",
    "(function() local co = coroutine.create(function(a) local b = coroutine.yield(a) return b end) "
    "local r = {coroutine.resume(co, 1)} local s = {coroutine.resume(co, 5)} local u = {coroutine.resume(co)} "
    "return r[2], s[2], u[1], u[2], coroutine.status(co) end)()",
    "coroutine.resume(coroutine.create(function() error('inside') end))",
    "(function() local ok, e = coroutine.resume(coroutine.create(function() error({}) end)) return ok, type(e) end)()",
    "coroutine.resume(1)",
    "coroutine.resume()",
    "(function() local f = coroutine.wrap(function(a) local b = coroutine.yield(a * 2) return b + 1 end) "
    "return f(4), f(10) end)()",
    "(function() local f = coroutine.wrap(function() end) f() return f() end)()",
    "coroutine.wrap(function() error('inside wrap') end)()",
    "(function() local ok, e = pcall(coroutine.wrap(function() error({}) end)) return ok, type(e) end)()",
    "coroutine.wrap(print)",
    "coroutine.wrap()",
    // errors: the same messages
    "('hello'):find('[a-')",
    "('hello'):find('%')",
    "('hello'):find('(')",
    "('hello'):find(')')",
    "('hello'):find('%1')",
    "('hello'):find('%b')",
    "('hello'):find('%f')",
    "('abc'):gsub('(b)', '%2')",
    "('hello'):gsub('l', false)",
    "('hello'):gsub('l', '%1(')",
    "('abc'):gsub('.', {a = {}})",
    "('abc'):find()",
    "string.find(nil, 'a')",
    "string.rep('x')",
    "table.concat({1, {}, 3})",
    "table.concat({1, 2}, {})",
    "('x'):gmatch()",
    "('abc'):match('((((((((((((((((((((((((((((((((((a)))))))))))))))))))))))))))))))))')",
};

// The same outcome line, from inside a call of a game's script: under its budget, with
// every charge the sandbox makes for the work it does.
std::string ScriptOutcome(LuaScript* script, const std::string& expression)
{
    // Gives the same outcome line as Outcome, but from inside a call to the script's Outcome
    // function. The chunk is passed as a string, and loadstring there names it by its text just as
    // luaL_loadstring does, so positions in error messages match.
    const std::string chunk = OutcomeChunk(expression);
    lua_pushlstring(script->GetThread(), chunk.data(), chunk.size());
    std::string line = "the call failed";
    // Copies the first stack slot of the thread, with its length. When that slot holds neither a
    // string nor a number, lua_tolstring gives null and line keeps "the call failed".
    const auto read = [](lua_State* thread, void* data) {
        std::size_t length = 0;
        const char* text = lua_tolstring(thread, 1, &length);
        if (text != nullptr)
            static_cast<std::string*>(data)->assign(text, length);
    };
    // Outcome is the global defined by test_outcome.lua in the test below. It returns "chunk
    // failed: " plus the load message, the same prefix Outcome uses here, so a parse error
    // compares equal too.
    script->CallAndRead("Outcome", 1, 1, read, &line);
    return line;
}

// Compares a stock state with all standard libraries, a sandbox state made by the engine, and a
// script created by the engine.
TEST(ScriptStrings, TheBoundedFunctionsAnswerAsTheInterpretersOwn)
{
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    // This sandbox state belongs to the test and is closed with lua_close at the end.
    lua_State* sandbox = ScriptEngine::CreateMainState();
    ASSERT_NE(nullptr, sandbox);
    // The script below makes the shared state when there is none, outside any game: made
    // without the framework's binding tables, it would be the state the next game's scripts
    // get. It is closed again at the end.
    const bool sharedStateMadeHere = ScriptEngine::GetMainState() == nullptr;
    // The script is written under Resources/Scripts beside the executable, which is the same path
    // LoadFile reads below.
    ScriptStateTest::WriteScript("test_outcome.lua",
                                 "function Outcome(chunk)\n"
                                 "  local run, message = loadstring(chunk)\n"
                                 "  if not run then return 'chunk failed: ' .. message end\n"
                                 "  return run()\n"
                                 "end\n");
    LuaScript* script = ScriptEngine::CreateScript();
    // A result of 0 means the file loaded. Without Outcome defined, every ScriptOutcome line would
    // be "the call failed".
    ASSERT_EQ(0, script->LoadFile((std::string(Orvane::GetDirectory().c_str()) + "/Resources/Scripts/test_outcome.lua")
                                      .c_str()));
    // The expected line always comes from the stock interpreter. The failure message names the
    // expression, so a mismatch points to its entry.
    for (const char* expression : kSameAsTheInterpreter) {
        const std::string expected = Outcome(plain, expression);
        EXPECT_EQ(expected, Outcome(sandbox, expression)) << expression;
        EXPECT_EQ(expected, ScriptOutcome(script, expression)) << expression;
    }
    // Expression errors are caught by the chunk's own pcall, so none of these calls should leave
    // the script marked as failed.
    EXPECT_FALSE(script->HasFailed());
    ScriptEngine::DestroyScript(script);
    // The shared state is closed only if this test made it, so a state that existed before the
    // test is left alone.
    if (sharedStateMadeHere) {
        EXPECT_TRUE(ScriptEngine::CloseMainState());
    }
    // Both states are independent of the shared state, so they can be closed in any order after
    // it.
    lua_close(sandbox);
    lua_close(plain);
}

// Checks each bound at its edge: the sandbox must answer with a script error, while the value just
// inside the bound still runs.
TEST(ScriptStrings, PastTheirBoundsTheyAreScriptErrors)
{
    lua_State* sandbox = ScriptEngine::CreateMainState();
    ASSERT_NE(nullptr, sandbox);
    const std::string limit = std::to_string(kLuaMaxBuiltString);
    // The case sets ran to the first word the outcome line must start with, and says to a piece of
    // text that must appear in the line. Sizes: 'ab' repeated 2*1024*1024 times is 4194304 bytes
    // and passes, and one more repetition is refused. A gsub of 2^20 characters into four 'y' each
    // is 4194304 bytes, and into five is 5242880. Two pieces of 2^21 characters concatenate to
    // 4194304 bytes, and the '-' separator adds the byte that is refused. The empty string
    // repeated 2^31-1 times is allowed, because the result's size counts, not the repetition
    // count. For depth, 150 optional items match and 5e5 are refused. 33 captures are past the
    // matcher's capture limit.
    struct Case {
        const char* expression;
        bool ran;
        const char* says; // part of the outcome line
    } cases[] = {
        // At the size limit, and one byte past it.
        {"#string.rep('ab', 2 * 1024 * 1024)", true, "number:4194304"},
        {"string.rep('ab', 2 * 1024 * 1024 + 1)", false, "string.rep result too large"},
        {"string.rep('x', 2^31 - 1)", false, "string.rep result too large"},
        {"string.rep('', 2^31 - 1)", true, "string:"},
        {"#(('x'):rep(2^20)):gsub('x', 'yyyy')", true, "number:4194304"},
        {"(('x'):rep(2^20)):gsub('x', 'yyyyy')", false, "string result too large"},
        {"(('x'):rep(2^20)):gsub('x', function() return 'yyyyy' end)", false, "string result too large"},
        {"#table.concat({('x'):rep(2^21), ('x'):rep(2^21)})", true, "number:4194304"},
        {"table.concat({('x'):rep(2^21), ('x'):rep(2^21)}, '-')", false, "string result too large"},
        // Depth: each optional item is a level of recursion in the matcher.
        {"('a'):rep(150):find(('a?'):rep(150))", true, "number:1 number:150"},
        {"('a'):rep(5e5):find(('a?'):rep(5e5))", false, "pattern too complex"},
        {"('a'):rep(300):match(('(a)'):rep(33))", false, "too many captures"},
        // A range whose length overflows an int (the interpreter's own unpack crashes).
        {"unpack({}, -2^31, 2^31 - 1)", false, "too many results to unpack"},
    };
    for (const Case& c : cases) {
        const std::string outcome = Outcome(sandbox, c.expression);
        // rfind with position 0 returning 0 means the line starts with the word. For example,
        // "true number:4194304" passes the first case.
        EXPECT_EQ(0u, outcome.rfind(c.ran ? "true " : "false ", 0)) << c.expression << " gave " << outcome;
        EXPECT_NE(std::string::npos, outcome.find(c.says)) << c.expression << " gave " << outcome;
    }
    // Only the state made by this test is closed; this test never makes or touches the shared
    // state.
    lua_close(sandbox);
}

} // namespace
