// The script form of the contact records: the engine calls the script's constructors by
// name and fills the tables they return.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "collision2d/Collision_ResultScript.h"

using namespace Collision2D;

namespace {

// A state with the game script's constructors: each record table remembers which
// constructor made it, and the array constructors copy their arguments into the table.
class RecordScriptTest : public ::testing::Test {
protected:
    // Checks the functions that turn contact records into Lua tables inside a live Lua state.
    // SetUp loads a small script whose record constructors return a table tagged with the
    // constructor's name. Its array constructors fill the given table from their arguments and add
    // a fixed or count field, so each table shows which function built it. A Create* call pushes
    // one table and returns its stack index, and Eval binds that table to a global and reads one
    // expression from it as a string. Each test pops what it pushed, and several check that the
    // stack is empty afterwards.
    void SetUp() override
    {
        state = luaL_newstate();
        luaL_openlibs(state);
        const char* script = R"(
            for _, name in ipairs({"CreateBRECT_C", "CreateCIR_C", "CreateLNS_C", "CreateDGEO_C",
                                   "CreateTMAP_C", "CreateTMAP_DATA", "CreateTMAP_DATA_BASE"}) do
                _G[name] = function() return { madeBy = name } end
            end
            function CreateArrayTable(t, ...) for i, v in ipairs({...}) do t[i] = v end t.fixed = 4 end
            function CreateArrayTableVar(t, ...) local n = select('#', ...) for i = 1, n do t[i] = select(i, ...) end t.count = n end
            function CreatePoint() return { className = "Point2D" } end
            function CreateVector() return { className = "Vector2D" } end
        )";
        // A script error leaves its message on the stack, and the assertion prints it when it
        // fails.
        ASSERT_EQ(luaL_dostring(state, script), 0) << lua_tostring(state, -1);
    }
    void TearDown() override { lua_close(state); }
    // Evaluates a Lua expression over the table at `index`, bound as `r`.
    std::string Eval(int index, const std::string& expression)
    {
        // Copies the value so that lua_setglobal consumes the copy and the table at `index` stays
        // in place for the next Eval.
        lua_pushvalue(state, index);
        lua_setglobal(state, "r");
        // tostring turns every result, nil included, into a string, so lua_tostring below always
        // has one to read.
        const std::string chunk = "return tostring(" + expression + ")";
        if (luaL_dostring(state, chunk.c_str()) != 0) {
            std::string error = lua_tostring(state, -1);
            // The message is popped, so a failed expression leaves the stack as it found it.
            lua_pop(state, 1);
            return "error: " + error;
        }
        std::string value = lua_tostring(state, -1);
        lua_pop(state, 1);
        return value;
    }
    lua_State* state = nullptr;
};

TEST_F(RecordScriptTest, SegmentContactTable)
{
    LNS_C r;
    r.id = 9537;
    r.contactPosition = Math::Vector2D(1.5f, -2);
    r.numberOfIntersectedPoints = 2;
    r.contactPoint[1] = Math::Vector2D(7, 8);
    r.normal[1] = Math::Vector2D(0, -1);
    r.userId = 0xFFFFFFFEu;
    r.myLineSegmentUserId[0] = 42;
    // CreateLNS_C pushes the table and returns its index, which here is the top of the stack.
    const int t = CreateLNS_C(state, &r);
    ASSERT_EQ(t, lua_gettop(state));
    // Lua arrays count from 1, so C++ slot 1 of contactPoint and normal is read as [2]. fixed
    // being 4 shows the four-slot arrays come from CreateArrayTable. Point and vector fields carry
    // the className set by CreatePoint and CreateVector. myCircleUserId[4] is C++ slot 3, which is
    // never written, so it shows the record's start value.
    struct { const char* expression; const char* value; } cases[] = {
        {"r.madeBy", "CreateLNS_C"},
        {"r.id", "9537"},
        {"r.contactPosition.X", "1.5"},
        {"r.contactPosition.className", "Point2D"},
        {"r.contactPoint.fixed", "4"},
        {"r.contactPoint[2].Y", "8"},
        {"r.normal[2].Y", "-1"},
        {"r.normal[2].className", "Vector2D"},
        {"r.numberOfIntersectedPoints", "2"},
        {"r.userId", "4294967294"},  // unsigned
        {"r.myLineSegmentUserId[1]", "42"},
        {"r.myCircleUserId[4]", "192038273"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(t, c.expression), c.value) << c.expression;
    // Pops the record table, leaving the stack as SetUp left it.
    lua_pop(state, 1);
    EXPECT_EQ(lua_gettop(state), 0);
}

TEST_F(RecordScriptTest, RecordArraysListEveryEntryUsedOrNot)
{
    DGEO_C d;
    // The user id is written into the working circle before the commit, so the committed entry
    // carries it.
    d.WorkingCircle().userId = 5;
    d.CommitCircleResult();
    const int t = CreateDGEO_C(state, &d);
    // All five segment slots are listed although none was committed; the count field comes from
    // CreateArrayTableVar.
    EXPECT_EQ(Eval(t, "r.lineSegments.count"), "5");
    EXPECT_EQ(Eval(t, "r.circles[1].madeBy"), "CreateCIR_C");
    EXPECT_EQ(Eval(t, "r.circles[1].userId"), "5");
    EXPECT_EQ(Eval(t, "r.currentCirclesNumber"), "1");
    // buffer_Circles is the capacity, still 5 after a single commit.
    EXPECT_EQ(Eval(t, "r.buffer_Circles"), "5");
    lua_pop(state, 1);

    TMAP_C m;
    TMAP_DATA e;
    e.id = 7;
    e.cellX = 3;
    e.normal = Math::Vector2D(-1, 0);
    m.AddNewEntry(e);
    // The fourth argument of AddStaticEntry becomes collisionSide, read back below as 6.
    m.AddStaticEntry(9, 1, 2, 6, 0);
    const int u = CreateTMAP_C(state, &m);
    // newEntries lists its whole capacity of 20 while only one entry is in use.
    EXPECT_EQ(Eval(u, "r.newEntries.count"), "20");
    EXPECT_EQ(Eval(u, "r.newEntries[1].cellX"), "3");
    EXPECT_EQ(Eval(u, "r.newEntries[1].normal.X"), "-1");
    EXPECT_EQ(Eval(u, "r.staticEntries[1].collisionSide"), "6");
    // Static entries are built by a different constructor from the one that builds new entries.
    EXPECT_EQ(Eval(u, "r.staticEntries[1].madeBy"), "CreateTMAP_DATA_BASE");
    EXPECT_EQ(Eval(u, "r.currentNewIdsNumber"), "1");
    lua_pop(state, 1);
    EXPECT_EQ(lua_gettop(state), 0);
}

TEST_F(RecordScriptTest, RectanglesAndNullRecords)
{
    BRECT_C b;
    b.rectangleIntersection = OrvRect(4, 1, 3, 2);
    const int t = CreateBRECT_C(state, &b);
    // The rectangle's first argument comes out as top and its last as bottom.
    EXPECT_EQ(Eval(t, "r.rectangleIntersection.top"), "4");
    EXPECT_EQ(Eval(t, "r.rectangleIntersection.bottom"), "2");
    lua_pop(state, 1);
    // A null record yields -1 and pushes nothing, which the empty-stack check below confirms.
    EXPECT_EQ(CreateCIR_C(state, nullptr), -1);
    EXPECT_EQ(CreateTMAP_C(state, nullptr), -1);
    EXPECT_EQ(lua_gettop(state), 0);

    // Without the script's constructors, plain tables stand in and carry the fields.
    lua_pushnil(state);
    lua_setglobal(state, "CreateLNS_C");
    lua_pushnil(state);
    lua_setglobal(state, "CreateArrayTable");
    LNS_C r;
    r.contactPoint[3] = Math::Vector2D(0, 6);
    // With both globals nil, the record and its arrays become plain tables. No madeBy tag is set,
    // but C++ slot 3 still lands at Lua index 4.
    const int u = CreateLNS_C(state, &r);
    EXPECT_EQ(Eval(u, "r.madeBy"), "nil");
    EXPECT_EQ(Eval(u, "r.contactPoint[4].Y"), "6");
    lua_pop(state, 1);
}

}  // namespace
