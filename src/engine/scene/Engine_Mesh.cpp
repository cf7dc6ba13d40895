/*
 * Holds a mesh's client-side arrays, indices, subsets and GPU buffers, and binds them to a
 * renderer so subsets can be drawn by index range. A draw binds arrays or buffers, draws subsets,
 * then unbinds; the subset argument of the bind and unbind calls is not read. Copies share the
 * buffers but clone held objects where they can.
 */
#include "engine/scene/Engine_Mesh.h"

#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_IndexBuffer.h"
#include "renderer/Renderer_VertexStream.h"

#include <typeinfo>

namespace Engine {

Mesh::Mesh(const Mesh& other)
    : Core::Object(other), subsets(other.subsets), positions(other.positions), colors(other.colors),
      texCoords(other.texCoords), indices(other.indices), vertexBuffer(other.vertexBuffer),
      indexBuffer(other.indexBuffer), primitiveKind(other.primitiveKind)
{
    // A copy owns copies of what the original keeps alive; an object that cannot copy
    // itself (its clone is a bare object) is shared instead.
    textures.reserve(other.textures.size());
    for (const Core::RefPtr<Core::Object>& held : other.textures) {
        Core::RefPtr<Core::Object> copy;
        if (held) {
            Core::RefPtr<Core::Object> clone(held->Clone());
            const Core::Object& original = *held;
            const Core::Object* made = clone.Get();
            // A clone is kept only when its dynamic type equals the original's; a null clone or
            // one of a base type falls back to sharing the original.
            copy = (made && typeid(*made) == typeid(original)) ? clone : held;
        }
        textures.push_back(copy);
    }
}

Mesh::~Mesh() = default;

Core::Object* Mesh::Clone()
{
    return new ("Engine_Mesh", 131) Mesh(*this);
}

void Mesh::Clear()
{
    subsets.clear();
    positions.clear();
    colors.clear();
    texCoords.clear();
    indices.clear();
    textures.clear();
}

void Mesh::BindArrays(Renderer::IRenderer* r, int32_t) const
{
    // An empty position or index array leaves the renderer's current pointer as it was; normals
    // and secondary colours are always cleared, while colours and texture coordinates are set or
    // cleared.
    if (!positions.empty())
        r->SetVertexArray(&positions[0].x);
    if (!indices.empty())
        r->SetIndexArray(indices.data());
    r->SetNormalArray(nullptr);
    r->SetColorArray(colors.empty() ? nullptr : colors[0].Data());
    r->SetSecondaryColorArray(nullptr);
    r->SetTexCoordArray(0, texCoords.empty() ? nullptr : &texCoords[0].u);
    r->SetPrimitiveType(primitiveKind);
}

void Mesh::DrawSubset(Renderer::IRenderer* r, int32_t subset) const
{
    // A subset index out of range draws nothing; the range passed is firstIndex to lastIndex,
    // inclusive.
    if (subset < 0 || size_t(subset) >= subsets.size())
        return;
    const Subset& s = subsets[size_t(subset)];
    r->DrawRange(s.firstIndex, s.lastIndex);
}

void Mesh::UnbindArrays(Renderer::IRenderer* r, int32_t) const
{
    r->SetVertexArray(nullptr);
    r->SetIndexArray(nullptr);
    r->SetNormalArray(nullptr);
    r->SetColorArray(nullptr);
    r->SetSecondaryColorArray(nullptr);
    r->SetTexCoordArray(0, nullptr);
}

void Mesh::BindBuffers(Renderer::IRenderer* r, int32_t) const
{
    r->SetVertexStream(0, vertexBuffer);
    r->SetIndexBuffer(indexBuffer);
}

void Mesh::DrawSubsetBuffered(Renderer::IRenderer* r, int32_t subset) const
{
    if (subset < 0 || size_t(subset) >= subsets.size())
        return;
    const Subset& s = subsets[size_t(subset)];
    r->DrawIndexed(4, s.firstIndex, s.lastIndex);
}

void Mesh::UnbindBuffers(Renderer::IRenderer* r, int32_t) const
{
    r->SetVertexStream(0, nullptr);
    r->SetIndexBuffer(nullptr);
}

} // namespace Engine
