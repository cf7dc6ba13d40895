#include "engine/scene/Engine_BoundingVolume.h"

#include "core/Core_Random.h"

#include <algorithm>
#include <cstring>

namespace Engine {

Math::Box3D MakeBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    Math::Box3D box;
    box.corners[0] = Math::Vector3D(x1, y1, z1);
    box.corners[1] = Math::Vector3D(x0, y1, z1);
    box.corners[2] = Math::Vector3D(x0, y1, z0);
    box.corners[3] = Math::Vector3D(x1, y1, z0);
    box.corners[4] = Math::Vector3D(x1, y0, z1);
    box.corners[5] = Math::Vector3D(x0, y0, z1);
    box.corners[6] = Math::Vector3D(x0, y0, z0);
    box.corners[7] = Math::Vector3D(x1, y0, z0);
    return box;
}

BoundingVolume::BoundingVolume()
{
    Renderer::Color color;
    color.r = float(Core::Random::Next()) / float(Core::Random::kMax);
    color.g = float(Core::Random::Next()) / float(Core::Random::kMax);
    color.b = float(Core::Random::Next()) / float(Core::Random::kMax);
    color.a = 0.5f;
    InitMesh(color);
}

BoundingVolume::BoundingVolume(const BoundingVolume& other)
    : worldBox(other.worldBox), localBox(other.localBox),
      mesh(other.mesh ? static_cast<Mesh*>(other.mesh->Clone()) : nullptr), mergedLow(other.mergedLow),
      mergedHigh(other.mergedHigh), merged(other.merged)
{
}

void BoundingVolume::InitMesh(const Renderer::Color& color)
{
    mesh = new ("Engine_BoundingVolume", 47) Mesh();
    mesh->AddSubset(Mesh::Subset {0, 35, -1, true});
    for (int i = 0; i < 8; ++i) {
        mesh->AddPosition(Math::Vector3D(0, 0, 0));
        mesh->AddColor(color);
    }
    static const uint32_t kIndices[36] = {0, 1, 5, 0, 5, 4, 3, 2, 1, 3, 1, 0, 3, 6, 2, 3, 7, 6,
                                          5, 6, 4, 4, 6, 7, 0, 7, 3, 0, 4, 7, 2, 6, 1, 6, 5, 1};
    for (uint32_t index : kIndices)
        mesh->AddIndex(index);
    localBox = MakeBox(-5, -5, -5, 5, 5, 5);
    worldBox = localBox;
    merged = false;
    ++version;
}

void BoundingVolume::Transform(const Math::Matrix4& matrix)
{
    // Matrix4::TransformPoint's sums in its order, without the w no box needs: every node
    // moves its box each frame.
    const float* m = matrix.m;
    for (int i = 0; i < 8; ++i) {
        const Math::Vector3D& c = localBox.corners[i];
        Math::Vector3D& out = worldBox.corners[i];
        out.x = m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12] * 1.0f;
        out.y = m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13] * 1.0f;
        out.z = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14] * 1.0f;
    }
    merged = false;
    ++version;
}

void BoundingVolume::Merge(const Math::Box3D& box)
{
    // Box3D::Merge's bounds, in its order (a tie of -0 and +0 keeps the first). Its box is
    // made from these bounds alone, so when they are the ones it last made this box from,
    // the box it would make is this one: a group's box seldom grows once most of its
    // children have merged, and the corners and faces are most of the work.
    Math::Vector3D low = worldBox.corners[0];
    Math::Vector3D high = low;
    Math::Box3D::GrowBounds(worldBox, low, high);
    Math::Box3D::GrowBounds(box, low, high);
    if (merged && std::memcmp(&low, &mergedLow, sizeof(low)) == 0 && std::memcmp(&high, &mergedHigh, sizeof(high)) == 0)
        return;
    worldBox = Math::Box3D::Merge(worldBox, box, 0.0f);
    mergedLow = low;
    mergedHigh = high;
    merged = true;
    ++version;
}

void BoundingVolume::SetBox(const Math::Box3D& box)
{
    localBox = box;
    worldBox = box;
    merged = false;
    ++version;
    RefreshMesh();
}

void BoundingVolume::RefreshMesh()
{
    if (!mesh || mesh->GetPositions().size() < 8)
        return;
    for (int i = 0; i < 8; ++i)
        mesh->SetPosition(size_t(i), worldBox.corners[i]);
}

} // namespace Engine
