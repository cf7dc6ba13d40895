// The layer static-collision file: a table of good and damaged files through the reader,
// and a file read into a layer's collision layer.
#include "FrameTestSupport.h"

#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Layer.h"
#include "collision2d/Collision_StaticShape.h"
#include "framework/Orvane_LayerCollisionFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using Orvane::LayerCollisionFile;
using Orvane::StaticCircleRecord;
using Orvane::StaticSegmentRecord;

namespace {

// One row of the parse table: the text each segment and circle should print as through Describe,
// in file order, and the value Parse should return.
struct Expected {
    // Each shape as "x1 y1 x2 y2 g id" or "x y r g id" with %g numbers.
    std::vector<std::string> segments;
    std::vector<std::string> circles;
    // What Parse should return. It is true only when both sections were read to their counts;
    // records read before a failure still count, as the "ends inside a record" row shows.
    bool whole;
};

// Prints a segment in the same order as the Expected strings, so a whole case compares as two
// string vectors and a failure shows readable numbers. With %g, 25.0 prints as "25" and 0.5 as
// "0.5".
std::string Describe(const StaticSegmentRecord& s)
{
    // %g keeps six significant digits, so each float stays short, and the two integers fit beside
    // them; snprintf would cut the text rather than overrun.
    char text[160];
    std::snprintf(text, sizeof text, "%g %g %g %g %d %d", s.a.x, s.a.y, s.b.x, s.b.y, s.group, s.userId);
    return text;
}

std::string Describe(const StaticCircleRecord& c)
{
    char text[160];
    std::snprintf(text, sizeof text, "%g %g %g %d %d", c.centre.x, c.centre.y, c.radius, c.group, c.userId);
    return text;
}

} // namespace

// Each row goes through Parse with empty output vectors. The test checks the return value and the
// records kept, so a failing row can still show the records read before the damage.
TEST(LayerCollisionFile, GoodAndDamagedFiles)
{
    // At 300 characters this is longer than the reader accepts for a token, so the "label longer
    // than a token" row must fail.
    const std::string longWord(300, 'x');
    struct Case {
        const char* what;
        std::string text;
        Expected expected;
    };
    // Worked values from the rows: "2.5e1" gives 25 and ".5" gives 0.5. A group of 300.7 truncates
    // to 300, and its low byte is 300 - 256 = 44; -1 keeps 255. An id of 2147483648 is one past
    // the largest signed 32-bit value. A count of 2999 is read, while 3000 is refused outright.
    const Case cases[] = {
        {"both counts 0", "Segments 0\nCircles 0\n", {{}, {}, true}},
        {"one of each", "Segments 1\n0,0,640,0,1,7\nCircles 1\n320,240,32,2,9\n",
         {{"0 0 640 0 1 7"}, {"320 240 32 2 9"}, true}},
        {"any separator, spaces and line breaks around tokens",
         "S 2\n 1 ; 2 ;3;4 ; 5;6\n-1.5|2.5e1|+3|.5|0|-8\nC 1\n1 :\n 2 : 3 : 4 : 5",
         {{"1 2 3 4 5 6", "-1.5 25 3 0.5 0 -8"}, {"1 2 3 4 5"}, true}},
        {"group truncated toward zero, low byte kept", "S 1\n0,0,1,1,300.7,1\nC 1\n0,0,1,-1,2\n",
         {{"0 0 1 1 44 1"}, {"0 0 1 255 2"}, true}},
        {"group of 2^32 - 1 fits; 2^32 does not", "S 2\n0,0,1,1,4294967295,1\n0,0,1,1,4294967296,2\nC 0\n",
         {{"0 0 1 1 255 1"}, {}, false}},
        {"negative count reads no records", "S -3\nC 1\n0,0,1,1,1\n", {{}, {"0 0 1 1 1"}, true}},
        {"a count with a fraction: the fraction is the next token", "S 1.5\n", {{}, {}, false}},
        {"empty file", "", {{}, {}, false}},
        {"file ends inside a record: earlier records stay", "S 2\n1,1,2,2,0,1\n3,3,4,", {{"1 1 2 2 0 1"}, {}, false}},
        {"missing circle section", "S 1\n1,1,2,2,0,1\n", {{"1 1 2 2 0 1"}, {}, false}},
        {"label with a space shifts the tokens", "Static Segments 1\n1,1,2,2,0,1\nC 0\n", {{}, {}, false}},
        {"a letter for a number", "S 1\n1,x,2,2,0,1\nC 0\n", {{}, {}, false}},
        {"id too large for 32 bits", "S 1\n1,1,2,2,0,2147483648\nC 0\n", {{}, {}, false}},
        {"id with a fraction: the rest is the next label", "S 1\n1,1,2,2,0,3.5\nC 0\n", {{"1 1 2 2 0 3"}, {}, false}},
        {"coordinate beyond float", "S 1\n1e39,1,2,2,0,1\nC 0\n", {{}, {}, false}},
        {"group not finite", "S 1\n1,1,2,2,1e400,1\nC 0\n", {{}, {}, false}},
        {"count above the cap", "S 3000\n", {{}, {}, false}},
        {"count at the cap is read (and then ends short)", "S 2999\n1,1,2,2,0,1\n", {{"1 1 2 2 0 1"}, {}, false}},
        {"label longer than a token may be", longWord + " 0\nC 0\n", {{}, {}, false}},
        {"number longer than a token may be", "S 1\n" + std::string(300, '1') + ",1,2,2,0,1\nC 0\n", {{}, {}, false}},
        {"two separators in a row", "S 1\n1,,1,2,2,0,1\nC 0\n", {{}, {}, false}},
        {"exponent without digits ends the number", "S 1\n2e,1,2,2,0,1\nC 0\n", {{}, {}, false}},
    };
    for (const Case& c : cases) {
        std::vector<StaticSegmentRecord> segments;
        std::vector<StaticCircleRecord> circles;
        // Parse takes a pointer and a length, so the text need not end in a null. The empty-file
        // row passes a length of 0.
        const bool whole = LayerCollisionFile::Parse(c.text.data(), c.text.size(), segments, circles);
        std::vector<std::string> gotSegments, gotCircles;
        for (const StaticSegmentRecord& s : segments)
            gotSegments.push_back(Describe(s));
        for (const StaticCircleRecord& r : circles)
            gotCircles.push_back(Describe(r));
        // Each check names its row, so a failure in the loop points to the case that broke.
        EXPECT_EQ(whole, c.expected.whole) << c.what;
        EXPECT_EQ(gotSegments, c.expected.segments) << c.what;
        EXPECT_EQ(gotCircles, c.expected.circles) << c.what;
    }
}

// Read through the layer: shapes in file order (their slots follow it), group and user id
// on each shape; a missing file adds nothing.
TEST(LayerCollisionFile, LayerAddsTheShapesInFileOrder)
{
    // The process id makes the temporary path unique, so test runs at the same time do not write
    // over each other's file.
    const std::string path = testing::TempDir() + "velmora_layer_" + std::to_string(getpid()) + ".txt";
    {
        // The inner scope closes the stream, so the text is flushed to disk before the layer reads
        // it.
        std::ofstream out(path);
        out << "Segments 2\n0,0,100,0,300.7,11\n100,0,100,100,1,12\nCircles 1\n50,50,10,2,13\n";
    }
    Core::RefPtr<FrameTest::TestFactory> factory(new ("FrameTest", __LINE__) FrameTest::TestFactory());
    Orvane::Layer* layer = nullptr;
    // The lambda captures layer by reference, so the test keeps the layer pointer after the game
    // builds the level.
    factory->build = [&](uint32_t) -> Orvane::Level* {
        auto* level = new ("LayerCollisionFileTest", __LINE__) Orvane::Level();
        layer = new ("LayerCollisionFileTest", __LINE__) Orvane::Layer(0.0f);
        level->AddLayer(layer);
        layer->SetCollisionProperties(Math::Vector2D(0.0f, 0.0f), 200, 200, 100);
        layer->ReadInformation_StaticCollision(Core::String(path.c_str()));
        // Reading a path that does not exist must add nothing, so the counts below stay at the
        // first file's shapes.
        layer->ReadInformation_StaticCollision(Core::String((path + ".missing").c_str()));
        return level;
    };
    FrameTest::GameHolder<> game(factory.Get());
    game->Frame();
    // The file is read inside build during the first frame, so it can be deleted only after that
    // frame.
    std::remove(path.c_str());

    Collision2D::CollisionLayer* shapes = game->GetCollisionEngine()->GetLayer(layer->GetCollisionId());
    ASSERT_NE(shapes, nullptr);
    // The count is 3 for two segments because the file's shapes sit in slots 1 and 2. The circle
    // count of 2 likewise has the one circle in slot 1.
    ASSERT_EQ(shapes->GetStaticLineSegmentCount(), 3);  // slots 1 and 2
    ASSERT_EQ(shapes->GetStaticCircleCount(), 2);
    Collision2D::StaticCollisionLineSegment* first = shapes->GetStaticLineSegment(1);
    Collision2D::StaticCollisionLineSegment* second = shapes->GetStaticLineSegment(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetUserId(), 11);
    // The group 300.7 in the file becomes z collision 44: truncated to 300, then only the low byte
    // kept.
    EXPECT_EQ(first->GetZCollision(), 44);
    EXPECT_EQ(second->GetUserId(), 12);
    EXPECT_EQ(second->GetGeometry()->pointB.y, 100.0f);
    EXPECT_EQ(shapes->GetStaticCircle(1)->GetUserId(), 13);
    EXPECT_EQ(shapes->GetStaticCircle(1)->GetGeometry()->radius, 10.0f);
}
