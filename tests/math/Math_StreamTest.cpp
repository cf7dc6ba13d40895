/*
 * Tests check the byte layout that the math write and read helpers use in a Core::MemoryFile. Each
 * type has a fixed size, values are written back to back with nothing between them, and a short
 * input fails the stream. Several values are written, then read back in the same order from a
 * second MemoryFile over the same buffer. Bitwise compares show the round trip is exact.
 */
#include "core/Core_File.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Matrix3.h"
#include "math/Math_Matrix4.h"
#include "math/Math_Vector2D.h"
#include "math/Math_Vector4D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the written bytes so they can be compared with an expected table by value.
std::vector<std::uint8_t> BytesOf(const Core::MemoryFile& file)
{
    return std::vector<std::uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

TEST(MathStream, VectorIsXThenYAsLittleEndianFloats)
{
    Core::MemoryFile out;
    Math::WriteVector2D(out, Math::Vector2D(1.0f, -2.0f));
    const std::vector<std::uint8_t> expected = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    EXPECT_EQ(BytesOf(out), expected);

    // Reading the same bytes back must restore the vector without failing the stream.
    Core::MemoryFile in(expected.data(), expected.size());
    Math::Vector2D v;
    Math::ReadVector2D(in, v);
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(v, Math::Vector2D(1.0f, -2.0f));
}

TEST(MathStream, SizesAndRoundTrips)
{
    Core::MemoryFile out;
    Math::Matrix4 m4 = Math::Matrix4::Translation(1.0f, 2.0f, 3.0f) * Math::Matrix4::RotationZ(33.0f);
    Math::WriteMatrix4(out, m4);
    // Running totals fix each size: Matrix4 64 bytes, Matrix3 36, segment 16, circle 12 and
    // Vector4D 16.
    EXPECT_EQ(out.GetSize(), 64);
    const Math::Matrix3 m3 = Math::Matrix3::Rotation(12.0f) * Math::Matrix3::Translation(4.0f, 5.0f);
    m3.Save(out);
    EXPECT_EQ(out.GetSize(), 64 + 36);
    const Math::LineSegment2D seg(Math::Vector2D(1.5f, 2.5f), Math::Vector2D(-3.0f, 4.25f));
    seg.Save(out);
    EXPECT_EQ(out.GetSize(), 100 + 16);
    const Math::Circle2D circle(Math::Vector2D(7.0f, 8.0f), 0.75f);
    circle.Save(out);
    EXPECT_EQ(out.GetSize(), 116 + 12);
    Math::WriteFloat4(out, Math::Vector4D(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(out.GetSize(), 128 + 16);

    // Storage order on the wire: element 12 of the matrix is its x translation.
    float twelfth;
    // Offset 48 is twelve floats in, so the matrix goes out as its m array in index order.
    std::memcpy(&twelfth, out.GetData() + 48, 4);
    EXPECT_EQ(twelfth, m4.m[12]);
    // The circle's radius follows its centre.
    float radius;
    std::memcpy(&radius, out.GetData() + 116 + 8, 4);
    EXPECT_EQ(radius, 0.75f);

    Core::MemoryFile in(out.GetData(), out.GetSize());
    // Preset to a scale so that a read which wrote nothing would fail the memcmp below.
    Math::Matrix4 m4back = Math::Matrix4::Scale(9, 9, 9);
    Math::ReadMatrix4(in, m4back);
    Math::Matrix3 m3back;
    m3back.Load(in);
    Math::LineSegment2D segBack;
    segBack.Load(in);
    Math::Circle2D circleBack;
    circleBack.Load(in);
    Math::Vector4D colour;
    Math::ReadFloat4(in, colour);
    EXPECT_FALSE(in.Failed());
    // memcmp compares bit patterns, so the round trip must be exact, not just close.
    EXPECT_EQ(0, std::memcmp(m4back.m, m4.m, sizeof m4.m));
    EXPECT_EQ(0, std::memcmp(m3back.m, m3.m, sizeof m3.m));
    EXPECT_EQ(segBack.pointA, seg.pointA);
    EXPECT_EQ(segBack.pointB, seg.pointB);
    EXPECT_EQ(circleBack.center, circle.center);
    EXPECT_EQ(circleBack.radius, circle.radius);
    EXPECT_EQ(colour.x, 0.1f);
    EXPECT_EQ(colour.w, 1.0f);
}

TEST(MathStream, TruncatedInputFailsTheStream)
{
    Core::MemoryFile out;
    Math::Circle2D(Math::Vector2D(1.0f, 2.0f), 3.0f).Save(out);
    Core::MemoryFile in(out.GetData(), 10);  // two bytes short of the radius
    Math::Circle2D back;
    back.Load(in);
    EXPECT_TRUE(in.Failed());
    // The centre's eight bytes were read before the input ran out, and the read keeps them.
    EXPECT_EQ(back.center, Math::Vector2D(1.0f, 2.0f));

    // Twelve bytes cover only three of the sixteen floats.
    Core::MemoryFile shortMatrix(out.GetData(), 12);
    Math::Matrix4 m;
    Math::ReadMatrix4(shortMatrix, m);
    EXPECT_TRUE(shortMatrix.Failed());
}

} // namespace
