#pragma once
// Engine::Mesh: client-side vertex arrays (positions, colours, texture coordinates),
// 32-bit indices and the index ranges (subsets) the render queue draws one at a time.
// Drawables refill meshes in place; the renderer reads the arrays directly.
#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "math/Math_Vector3D.h"
#include "renderer/Renderer_Color.h"

#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_IndexBuffer.h"
#include "renderer/Renderer_VertexStream.h"

namespace Renderer {
class IRenderer;
} // namespace Renderer

namespace Engine {

struct TexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

static_assert(sizeof(Math::Vector3D) == 3 * sizeof(float), "positions are handed to OpenGL as xyz floats");
static_assert(sizeof(TexCoord) == 2 * sizeof(float), "texture coordinates are handed to OpenGL as uv floats");

class Mesh : public Core::Object {
public:
    struct Subset {
        int32_t firstIndex = 0;
        int32_t lastIndex = -1; // inclusive
        int32_t textureIndex = -1;
        bool transparent = true; // items drawing it go to the blended, depth-sorted list
    };

    Mesh() = default;
    Mesh(const Mesh& other);
    ~Mesh() override;
    Core::Object* Clone() override;

    void AddSubset(const Subset& subset) { subsets.push_back(subset); }
    void AddPosition(const Math::Vector3D& p) { positions.push_back(p); }
    void AddColor(const Renderer::Color& c) { colors.push_back(c); }
    void AddTexCoord(float u, float v) { texCoords.push_back(TexCoord {u, v}); }
    void AddIndex(uint32_t index) { indices.push_back(index); }
    void ClearIndices() { indices.clear(); }
    // Objects the mesh keeps alive as long as it lives: textures its subsets name, or the
    // effect of the drawable that owns the mesh (text and tile maps put theirs here).
    void AddTexture(Core::RefPtr<Core::Object> object) { textures.push_back(object); }

    void ReservePositions(size_t n) { positions.reserve(n); }
    void ReserveColors(size_t n) { colors.reserve(n); }
    void ReserveTexCoords(size_t n) { texCoords.reserve(n); }

    void SetPosition(size_t i, const Math::Vector3D& p) { positions[i] = p; }
    void SetColor(size_t i, const Renderer::Color& c) { colors[i] = c; }
    void SetTexCoord(size_t i, float u, float v) { texCoords[i] = TexCoord {u, v}; }
    Subset& GetSubset(size_t i) { return subsets[i]; }
    const Subset& GetSubset(size_t i) const { return subsets[i]; }
    size_t GetSubsetCount() const { return subsets.size(); }

    void Clear();

    const std::vector<Math::Vector3D>& GetPositions() const { return positions; }
    const std::vector<Renderer::Color>& GetColors() const { return colors; }
    const std::vector<TexCoord>& GetTexCoords() const { return texCoords; }
    const std::vector<uint32_t>& GetIndices() const { return indices; }
    const std::vector<Core::RefPtr<Core::Object>>& GetTextures() const { return textures; }

    Core::RefPtr<Renderer::IVertexStream> GetVertexBuffer() const { return vertexBuffer; }
    Core::RefPtr<Renderer::IIndexBuffer> GetIndexBuffer() const { return indexBuffer; }
    int32_t GetPrimitiveKind() const { return primitiveKind; }
    void SetPrimitiveKind(int32_t kind) { primitiveKind = kind; }

    void BindArrays(Renderer::IRenderer* renderer, int32_t subset) const;
    void DrawSubset(Renderer::IRenderer* renderer, int32_t subset) const;
    void UnbindArrays(Renderer::IRenderer* renderer, int32_t subset) const;
    void BindBuffers(Renderer::IRenderer* renderer, int32_t subset) const;
    void DrawSubsetBuffered(Renderer::IRenderer* renderer, int32_t subset) const;
    void UnbindBuffers(Renderer::IRenderer* renderer, int32_t subset) const;

private:
    std::vector<Subset> subsets;
    std::vector<Math::Vector3D> positions;
    std::vector<Renderer::Color> colors;
    std::vector<TexCoord> texCoords;
    std::vector<uint32_t> indices;
    std::vector<Core::RefPtr<Core::Object>> textures;
    Core::RefPtr<Renderer::IVertexStream> vertexBuffer;
    Core::RefPtr<Renderer::IIndexBuffer> indexBuffer;
    int32_t primitiveKind = Renderer::PrimitiveTriangles;
};

} // namespace Engine
