/*
 * Keeps a Text node's mesh and effect in step and draws them. The constructor and LoadFromFile
 * give the mesh one subset sized to the text and the effect as its texture. Layout rebuilds that
 * mesh from the font's glyphs and reports the bounds of the drawn glyphs. Submit uses those bounds
 * to cull against the current scene before queueing the mesh. The pixel flag picks which built-in
 * effect is made, and loading makes the effect again from the loaded flag.
 */
#include "engine/scene/Engine_Text.h"

#include "engine/scene/Engine_RenderQueue.h"
#include "engine/scene/Engine_ResourcePath.h"
#include "engine/scene/Engine_SceneGraph.h"
#include "math/Math_Vector4D.h"
#include "renderer/Renderer_BuiltInEffects.h"

#include <cfloat>
#include <cmath>

namespace Engine {

Text::Text(const Core::String& t, bool p)
    : text(t), reservedVector(0, 0), pixel(p),
      effect(p ? Renderer::CreatePixelTextEffect() : Renderer::CreateTextEffect())
{
    mesh = new ("Engine_Text", 46) Mesh();
    // The range covers six indices per byte: "hi" gives 0..11, and empty text gives 0..-1.
    mesh->AddSubset(Mesh::Subset {0, int32_t(6 * text.size()) - 1, -1, true});
    mesh->AddTexture(Core::RefPtr<Core::Object>(effect.Get()));
}

// The mesh is replaced by its Clone rather than shared, because Layout clears and refills the mesh
// at every submit. The font and effect RefPtrs are shared with the source.
Text::Text(const Text& o)
    : Node(o), color(o.color), opacity(o.opacity), text(o.text),
      mesh(o.mesh ? static_cast<Mesh*>(o.mesh->Clone()) : nullptr), font(o.font), reservedVector(o.reservedVector),
      pixel(o.pixel), reserved1(o.reserved1), reserved2(o.reserved2), effect(o.effect), reserved3(o.reserved3),
      reserved4(o.reserved4)
{
}

Text::~Text() = default;

Core::Object* Text::Create()
{
    return new ("Engine_Text", 23) Text(Core::String(), false);
}

Core::Object* Text::Clone()
{
    return new ("Engine_Text", 69) Text(*this);
}

// The field order here must match LoadFromFile read for read. The font is written by name only.
void Text::SaveToFile(Core::File& file)
{
    Node::SaveToFile(file);
    Core::WriteString(file, text);
    Core::WriteString(file, font ? font->GetName() : Core::String());
    Math::WriteFloat4(file, color.r, color.g, color.b, color.a);
    file.WriteFloat(opacity);
    Math::WriteVector2D(file, reservedVector);
    file.WriteBool(pixel);
    file.WriteFloat(reserved1);
    file.WriteFloat(reserved2);
    file.WriteFloat(reserved3);
    file.WriteFloat(reserved4);
}

void Text::LoadFromFile(Core::File& file)
{
    Node::LoadFromFile(file);
    Core::ReadString(file, text);
    Core::String fontName;
    Core::ReadString(file, fontName);
    // A font name from a stream only reaches fonts under the program's resources.
    std::string path;
    // When the name cannot be resolved or the stream has failed, the font already set is kept.
    if (!file.Failed() && ResourcePath::ResolveFontName(fontName.c_str(), path))
        font = new ("Engine_Text", 676) BitmapFont(Core::String(path.c_str()));
    Math::ReadFloat4(file, color.r, color.g, color.b, color.a);
    opacity = file.ReadFloat();
    Math::ReadVector2D(file, reservedVector);
    pixel = file.ReadBool();
    reserved1 = file.ReadFloat();
    reserved2 = file.ReadFloat();
    reserved3 = file.ReadFloat();
    reserved4 = file.ReadFloat();
    // The effect is remade because the loaded pixel flag may differ from the one the constructor
    // chose. The mesh is then rebuilt so its subset fits the loaded text and its texture is the
    // new effect.
    Core::RefPtr<Renderer::Effect> fresh(pixel ? Renderer::CreatePixelTextEffect() : Renderer::CreateTextEffect());
    effect = fresh;
    if (mesh) {
        mesh->Clear();
        mesh->AddSubset(Mesh::Subset {0, int32_t(6 * text.size()) - 1, -1, true});
        mesh->AddTexture(Core::RefPtr<Core::Object>(effect.Get()));
    }
}

bool Text::Layout(float& minX, float& minY, float& maxX, float& maxY)
{
    // Returns before touching the mesh or the four bounds, so a caller must not read them on
    // false.
    if (!font || text.empty())
        return false;
    const size_t n = text.size();
    const float cell = float(font->GetCellSize());
    // Clearing the mesh drops its subset and texture too, so both are added again.
    mesh->Clear();
    mesh->AddSubset(Mesh::Subset {0, int32_t(6 * n) - 1, -1, true});
    mesh->AddTexture(Core::RefPtr<Core::Object>(effect.Get()));
    // The font's texture is bound at every layout, so a font swapped by SetFont or a load is
    // picked up.
    effect->SetTexture(1, font->GetTexture());
    mesh->ReservePositions(6 * n);
    mesh->ReserveTexCoords(6 * n);
    float penX = 0.0f, penY = 0.0f;
    minX = minY = FLT_MAX;
    maxX = maxY = FLT_MIN;
    BitmapGlyph space;
    // The space glyph's advance is read once; tab, space and unknown bytes all move the pen by it.
    font->GetGlyph(32, space);
    auto emptyQuad = [this]() {
        for (int i = 0; i < 6; ++i) {
            mesh->AddPosition(Math::Vector3D(0, 0, 0));
            mesh->AddTexCoord(0, 0);
        }
    };
    for (char ch : text) {
        const uint32_t c = static_cast<unsigned char>(ch);
        if (c == 10) {
            // A line break moves the pen down by the whole part of the line height and back to x =
            // 0.
            penY -= std::trunc(font->GetLineHeight());
            penX = 0.0f;
            emptyQuad();
        } else if (c == 9) {
            // A tab is four space advances wide and draws nothing.
            penX += 4.0f * float(space.advance);
            emptyQuad();
        } else if (c == 13) {
            emptyQuad();
        } else if (c < 32 || c > 127 || c == 32) {
            penX += float(space.advance);
            emptyQuad();
        } else {
            BitmapGlyph g;
            font->GetGlyph(c, g);
            float t[8];
            font->GetGlyphTexCoords(c, t);
            // The first glyph on a line uses its raw left bearing. Later glyphs round the bearing
            // up and get the spacing added before their advance and taken off after it. With penX
            // 10, spacing 1, advance 8 and bearing 0.5, the pen goes to 11 and the quad starts at
            // x = 10. The pen then moves to 19 and back to 18.
            float bearing = g.leftBearing;
            if (penX != 0.0f) {
                bearing = std::ceil(g.leftBearing);
                penX += float(g.spacing);
            }
            const float x0 = penX;
            penX += float(g.advance);
            if (penX != 0.0f)
                penX -= float(g.spacing);
            // A cell × cell square rising from the pen, with corners bottom-left, bottom-right,
            // top-right, top-left.
            const Math::Vector3D p0(x0 - bearing, penY, 0);
            const Math::Vector3D p1(p0.x + cell, p0.y, 0);
            const Math::Vector3D p2(p0.x + cell, p0.y + cell, 0);
            const Math::Vector3D p3(p0.x, p0.y + cell, 0);
            // p3 holds the least x and greatest y, and p1 the greatest x and least y.
            minX = std::min(minX, p3.x);
            maxY = std::max(maxY, p3.y);
            maxX = std::max(maxX, p1.x);
            minY = std::min(minY, p1.y);
            // Two triangles p0 p1 p2 and p2 p3 p0. corner picks, for each vertex, the u and v pair
            // of that corner out of the eight floats the font wrote.
            const Math::Vector3D p[6] = {p0, p1, p2, p2, p3, p0};
            const int corner[6] = {0, 1, 2, 2, 3, 0};
            for (int i = 0; i < 6; ++i) {
                mesh->AddPosition(p[i]);
                mesh->AddTexCoord(t[2 * corner[i]], t[2 * corner[i] + 1]);
            }
        }
    }
    return true;
}

void Text::Submit()
{
    // Pixel text is never queued here.
    if (!GetVisibleFlag() || text.empty() || pixel || !font)
        return;
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue)
        return;
    float minX, minY, maxX, maxY;
    if (!Layout(minX, minY, maxX, maxY))
        return;
    // The node is placed by its parent's matrix alone.
    const Math::Matrix4 world = GetParentMatrix();
    // Overlay text, and any text with no current scene, skips the frustum test.
    if (!GetOverlayFlag()) {
        if (const SceneGraph* scene = SceneGraph::GetCurrent()) {
            // The layout bounds get a depth of -1 to 0 and are moved into world space before the
            // test.
            Math::Box3D box = MakeBox(minX, minY, -1, maxX, maxY, 0);
            for (Math::Vector3D& corner : box.corners) {
                const Math::Vector4D p = world.TransformPoint(corner.x, corner.y, corner.z);
                corner = Math::Vector3D(p.x, p.y, p.z);
            }
            const Math::Frustum& frustum = scene->GetFrustum();
            if (frustum.ClassifyBox(box) == Math::Outside)
                return;
        }
    }
    RenderItem item;
    item.effect = effect;
    item.mesh = mesh;
    item.meshSubset = 0;
    item.primitiveKind = Renderer::PrimitiveTriangles;
    // The colour's own alpha is replaced by opacity.
    item.color = Renderer::Color(color.r, color.g, color.b, opacity);
    item.worldMatrix = world;
    item.overlay = GetOverlayFlag() != 0;
    queue->AddItem(item);
}

} // namespace Engine
