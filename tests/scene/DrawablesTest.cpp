// Particle quads, circle outlines and line lists, and the names a stream may use as paths.
#include "SceneTestSupport.h"

#include "engine/scene/Engine_Circle.h"
#include "engine/scene/Engine_Lines.h"
#include "engine/scene/Engine_ParticleSystem.h"
#include "engine/scene/Engine_ResourcePath.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "engine/scene/Engine_TransformationGroup.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

// Each particle takes six vertices, two triangles sharing corners as A B C C D A, so three
// particles give 18 positions, colours and indices; the indices count straight through, so entry
// 12 is 12 and the single subset ends at 17.
TEST(ParticleSystem, MeshHasSixVerticesPerParticle)
{
    ParticleSystem system(SceneTest::Texture(32, 16), 3);
    const Mesh& mesh = *system.GetMesh();
    EXPECT_EQ(18u, mesh.GetPositions().size());
    EXPECT_EQ(18u, mesh.GetIndices().size());
    EXPECT_EQ(18u, mesh.GetColors().size());
    ASSERT_EQ(1u, mesh.GetSubsetCount());
    EXPECT_EQ(17, mesh.GetSubset(0).lastIndex);
    EXPECT_EQ(12u, mesh.GetIndices()[12]);
}

TEST(ParticleSystem, ParticleBecomesAQuadOfTheTextureSizeFacingTheCamera)
{
    ParticleSystem system(SceneTest::Texture(32, 16), 2);
    auto& particles = system.GetParticles();
    // As the checks below read them, a particle is its place x, y, z, its scale in x and y, its
    // turn in degrees and its colour as red, green, blue and alpha.
    particles[0] = ParticleSystem::Particle{10, 20, 0, 1, 1, 0, 1, 0.5f, 0.25f, 0.75f};
    particles[1] = ParticleSystem::Particle{0, 0, 0, 2, 0.5f, 90, 0, 1, 0, 1};
    system.WriteMesh(Math::Matrix4::Translation(0, 0, -100)); // camera looking down -z
    const auto& p = system.GetMesh()->GetPositions();
    // Particle 0: 32 × 16 around (10, 20): A B C C D A.
    const float q0[6][2] = {{-6, 12}, {26, 12}, {26, 28}, {26, 28}, {-6, 28}, {-6, 12}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(q0[i][0], p[i].x) << i;
        EXPECT_FLOAT_EQ(q0[i][1], p[i].y) << i;
    }
    // Vertex 5 is the last corner of particle 0's quad and carries that particle's colour
    // unchanged.
    EXPECT_EQ(Renderer::Color(1, 0.5f, 0.25f, 0.75f), system.GetMesh()->GetColors()[5]);
    // Particle 1: scale (2, 0.5) makes it 64 × 8, turned 90 degrees: 8 wide, 64 high.
    EXPECT_NEAR(4.0f, p[6].x, 1e-4);   // A = R90 (-32, -4) = (4, -32)
    EXPECT_NEAR(-32.0f, p[6].y, 1e-4);
    EXPECT_NEAR(-4.0f, p[8].x, 1e-4);  // C = R90 (32, 4) = (-4, 32)
    EXPECT_NEAR(32.0f, p[8].y, 1e-4);
}

TEST(ParticleSystem, WorldCoordinatesKeepOnlyTheParentsDepth)
{
    SceneGraph root(nullptr);
    Core::RefPtr<TransformationGroup> place(new TransformationGroup());
    place->SetMatrix(Math::Matrix4::Translation(40, 30, -7));
    Core::RefPtr<ParticleSystem> system(new ParticleSystem(SceneTest::Texture(8, 8), 1));
    system->SetParticleSize(100);
    place->AddChild(system);
    root.AddChild(place);
    root.UpdateScene(0);

    root.DrawTree();
    ASSERT_EQ(1u, root.GetRenderQueue().GetBlendedItems().size());
    // Copied rather than held by reference, because the queue is cleared before the second draw.
    const RenderItem local = root.GetRenderQueue().GetBlendedItems()[0];
    EXPECT_TRUE(local.ownBlend);
    EXPECT_EQ(40.0f, local.worldMatrix.At(0, 3));
    root.GetRenderQueue().Clear();

    // In world coordinates the item's matrix drops the parent's x and y of 40 and 30 and keeps its
    // depth of -7; the blend factors set on the node reach the item as they are.
    system->SetUseLocalCoordinates(false);
    system->SetSrcBlendFactor(2);
    system->SetDstBlendFactor(1);
    root.DrawTree();
    ASSERT_EQ(1u, root.GetRenderQueue().GetBlendedItems().size());
    const RenderItem& world = root.GetRenderQueue().GetBlendedItems()[0];
    EXPECT_EQ(0.0f, world.worldMatrix.At(0, 3));
    EXPECT_EQ(0.0f, world.worldMatrix.At(1, 3));
    EXPECT_EQ(-7.0f, world.worldMatrix.At(2, 3));
    EXPECT_EQ(2, world.sourceBlendFactor);
    EXPECT_EQ(1, world.destinationBlendFactor);

    // Even in world coordinates the bounding box still sits at the parent's place.
    Math::Box3D box;
    system->GetBoundingVolume(box);
    EXPECT_EQ(90.0f, box.corners[0].x); // 40 + 100 / 2
}

TEST(Circle, OutlinePointsByStep)
{
    // With a step of 90 degrees the points after the first two pair up as segment ends a quarter
    // turn apart, the last pair closing back at (10, 0).
    Circle closed(10, 90);
    const float expected[10][2] = {{10, 0}, {10, 0}, {10, 0}, {0, 10}, {0, 10}, {-10, 0}, {-10, 0}, {0, -10}, {0, -10}, {10, 0}};
    ASSERT_EQ(10u, closed.GetPoints().size());
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(expected[i][0], closed.GetPoints()[i].x, 1e-4) << i;
        EXPECT_NEAR(expected[i][1], closed.GetPoints()[i].y, 1e-4) << i;
    }
    // With a step of 100 the angles 0, 100, 200 and 300 are reached; one more step would pass a
    // full turn, so the outline ends open at 300.
    Circle open(10, 100); // stops at 300 degrees
    ASSERT_EQ(8u, open.GetPoints().size());
    EXPECT_NEAR(10 * std::cos(300 * 0.017453292f), open.GetPoints()[7].x, 1e-4);
    // A step below one degree is refused.
    Circle refused(10, 0);
    EXPECT_TRUE(refused.GetPoints().empty());
    // A refused SetRadius returns false and leaves the points of the earlier shape in place.
    EXPECT_FALSE(closed.SetRadius(5, -3));
    EXPECT_EQ(10u, closed.GetPoints().size());
}

TEST(Lines, SegmentsInTheNodeColourAndCloneTurnsWhite)
{
    SceneGraph root(nullptr);
    Core::RefPtr<Lines> lines(new Lines());
    root.AddChild(lines);
    root.DrawTree();
    EXPECT_TRUE(root.GetRenderQueue().GetBlendedItems().empty()); // no points, nothing queued
    lines->AddLine(Math::Vector3D(0, 0, 0), Math::Vector3D(5, 5, 0), Renderer::Color(1, 0, 0, 1));
    lines->color = Renderer::Color(0, 1, 0, 1);
    lines->opacity = 0.5f;
    lines->SetPointB(0, Math::Vector3D(7, 1, 0));
    lines->SetPointB(4, Math::Vector3D(9, 9, 9)); // no such segment: ignored
    EXPECT_EQ(nullptr, lines->GetPointA(1));
    root.DrawTree();
    ASSERT_EQ(1u, root.GetRenderQueue().GetBlendedItems().size());
    const RenderItem& item = root.GetRenderQueue().GetBlendedItems()[0];
    // One segment draws as primitive kind 1 with two vertices; entry 3, just after point A's three
    // coordinates, is the x of 7 that SetPointB gave point B, and the item takes the node's green
    // with its opacity as alpha instead of the segment's own red.
    EXPECT_EQ(1, item.primitiveKind);
    EXPECT_EQ(2, item.vertexCount);
    EXPECT_EQ(7.0f, item.vertexArray[3]);
    EXPECT_EQ(Renderer::Color(0, 1, 0, 0.5f), item.color);
    // The clone keeps the segments but starts white at full opacity, not with the node's colour.
    Core::RefPtr<Lines> copy(static_cast<Lines*>(lines->Clone()));
    EXPECT_EQ(Renderer::Color(1, 1, 1, 1), copy->color);
    EXPECT_EQ(1.0f, copy->opacity);
    EXPECT_EQ(2u, copy->GetPoints().size());
}

struct PathCase {
    const char* name;
    const char* normalized; // null: refused
};

// Backslashes become slashes; refused are empty names, absolute and drive paths, any . or .. part,
// empty parts from doubled or trailing separators, and a newline.
const PathCase kPaths[] = {
    {"TileMaps\\Level01\\tileBank_graphic.png", "TileMaps/Level01/tileBank_graphic.png"},
    {"Animations/hero.png", "Animations/hero.png"},
    {"hero.png", "hero.png"},
    {"", nullptr},
    {"/etc/passwd", nullptr},
    {"\\Windows\\x.png", nullptr},
    {"C:\\x.png", nullptr},
    {"..\\x.png", nullptr},
    {"a/../../x.png", nullptr},
    {"a/./x.png", nullptr},
    {"a//x.png", nullptr},
    {"a\\", nullptr},
    {"a\nb.png", nullptr},
};

TEST(ResourcePath, OnlyRelativeNamesInsideTheTree)
{
    for (const PathCase& c : kPaths) {
        std::string out;
        const bool ok = ResourcePath::Normalize(c.name, out);
        EXPECT_EQ(c.normalized != nullptr, ok) << c.name;
        if (c.normalized) {
            EXPECT_EQ(c.normalized, out) << c.name;
        }
    }
    std::string font;
    // A full Windows path is taken for its part from Resources on, which the result holds with
    // forward slashes; a Unix absolute path, or one climbing out with .., is refused.
    EXPECT_TRUE(ResourcePath::ResolveFontName("C:\\Game\\Resources\\Fonts\\Small\\Small", font));
    EXPECT_NE(std::string::npos, font.find("/Resources/Fonts/Small/Small"));
    EXPECT_FALSE(ResourcePath::ResolveFontName("/etc/passwd", font));
    EXPECT_FALSE(ResourcePath::ResolveFontName("/x/Resources/../../etc/passwd", font));
    EXPECT_TRUE(ResourcePath::ResolveFontName("", font)); // the default font
    EXPECT_TRUE(font.empty());
}

} // namespace
