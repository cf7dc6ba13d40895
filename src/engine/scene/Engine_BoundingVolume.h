#pragma once
// Engine::BoundingVolume: the box every node carries. The local box is in the node's own
// coordinates, the world box is derived from it each update (groups then grow it by
// their children's boxes), and a small mesh draws the world box as a translucent solid.
//
// Corner order of every box of the scene graph: 0 (+x,+y,+z), 1 (-x,+y,+z), 2 (-x,+y,-z),
// 3 (+x,+y,-z), 4 (+x,-y,+z), 5 (-x,-y,+z), 6 (-x,-y,-z), 7 (+x,-y,-z).
#include "core/Core_RefPtr.h"
#include "engine/scene/Engine_Mesh.h"
#include "math/Math_Box3D.h"
#include "math/Math_Matrix4.h"

namespace Core {
class File;
}

namespace Engine {

// A box given by its eight corners in the order above, from its lower and upper bounds.
Math::Box3D MakeBox(float x0, float y0, float z0, float x1, float y1, float z1);

class BoundingVolume {
public:
    BoundingVolume();
    // A copy draws with a clone of the mesh, never the same one. Nothing assigns one
    // volume to another, and the member-wise assignment would share the mesh.
    BoundingVolume(const BoundingVolume& other);
    BoundingVolume& operator=(const BoundingVolume& other) = delete;

    void InitMesh(const Renderer::Color& color);
    void Transform(const Math::Matrix4& matrix);
    void Merge(const Math::Box3D& box);
    void SetBox(const Math::Box3D& box);
    void RefreshMesh();

    Core::RefPtr<Mesh> GetMesh() const { return mesh; }
    const Math::Box3D& GetWorldBox() const { return worldBox; }
    const Math::Box3D& GetLocalBox() const { return localBox; }
    // Changes whenever either box is written, so that a result worked out from them can be
    // kept while it stays the same.
    uint32_t GetVersion() const { return version; }

private:
    // First, so that a test of the version reads the line a node's draw reads anyway.
    uint32_t version = 0;
    Math::Box3D worldBox;
    Math::Box3D localBox;
    Core::RefPtr<Mesh> mesh;
    // The bounds the last merge made the world box from, while nothing else wrote it since:
    // a merge that finds the same bounds would build the very same box again.
    Math::Vector3D mergedLow, mergedHigh;
    bool merged = false;
};

// The stream form of a bounding volume is empty: a node's stream holds no box data.
inline Core::File& operator<<(Core::File& file, const BoundingVolume&)
{
    return file;
}
inline Core::File& operator>>(Core::File& file, BoundingVolume&)
{
    return file;
}

} // namespace Engine
