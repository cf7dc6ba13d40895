/*
 * Builds, clones, saves and loads the bitmap-font text object. Each constructor hangs an
 * Engine::Text node under the object's scene node, and SyncRenderState copies the object's colour
 * and opacity onto that node. The save record keeps only the font's file-name part. Loading
 * resolves that name under the Fonts resources and fails the stream for names containing
 * separators or names that do not resolve.
 */
#include "framework/Orvane_Text.h"

#include "framework/Internal_KindsServices.h"

namespace Orvane {

// Delegates with an empty string and an empty font path, so SetFont leaves the node without a
// font.
Text::Text() : Text(Core::String(), Core::String()) { }

Text::Text(const Core::String& text, const Core::String& fontPath)
{
    sceneText.Assign(new ("Orvane_Text", __LINE__) Engine::Text(text, false));
    SetFont(fontPath);
    // The scene node takes its own reference to the same Engine::Text that sceneText holds.
    m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneText.Get()));
}

Text::Text(const Text& other) : GameObject(other)
{
    // The copy gets a cloned node of its own rather than sharing the other object's node.
    sceneText.Assign(static_cast<Engine::Text*>(other.sceneText->Clone()));
    m_sceneNode->AddChild(Core::RefPtr<Engine::Node>(sceneText.Get()));
    CallOnClone(other);
}

Text::~Text() = default;

void Text::SetFont(const Core::String& fontPath)
{
    // An empty path leaves the current font unchanged rather than clearing it.
    if (!fontPath.empty())
        sceneText->SetFont(Engine::BitmapFont::GetFont(fontPath));
}

int Text::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, "Text");
}

Core::Object* Text::Clone()
{
    return new ("Orvane_Text", __LINE__) Text(*this);
}

void Text::SyncRenderState(float)
{
    sceneText->color = Renderer::Color(m_colour[0], m_colour[1], m_colour[2], m_colour[3]);
    sceneText->opacity = m_opacity;
}

void Text::SaveToFile(Core::File& file)
{
    GameObject::SaveToFile(file);
    Core::WriteString(file, sceneText->GetText());
    Core::RefPtr<Engine::BitmapFont> font = sceneText->GetFont();
    // When there is no font, an empty name is written, and loading treats an empty name as no
    // font.
    const std::string fontName = font ? Kinds::FileNamePart(font->GetName().c_str()) : std::string();
    Core::WriteString(file, Core::String(fontName.c_str()));
    file.WriteBool(IsHUDObject());
}

void Text::LoadFromFile(Core::File& file)
{
    GameObject::LoadFromFile(file);
    Core::String text;
    Core::ReadString(file, text);
    sceneText->SetText(text);
    Core::String fontName;
    Core::ReadString(file, fontName);
    // On a failed stream, the load stops before the name is used or the HUD flag is read.
    if (file.Failed())
        return;
    if (!fontName.empty()) {
        // The name comes from the file: it must be one plain name inside Resources/Fonts.
        std::string path;
        const std::string name(fontName.c_str());
        // The name "Title", for example, is looked up as Title/Title under Fonts. A name
        // containing / or \, or one that does not resolve, fails the stream.
        if (name.find_first_of("\\/") != std::string::npos ||
            !Kinds::ResolveResource("Fonts", name + "/" + name, path)) {
            file.MarkFailed();
            return;
        }
        SetFont(Core::String(path.c_str()));
    }
    // Reapplies the current visibility after the load.
    SetVisible(GetVisible());
    // The HUD flag is read last, matching the order SaveToFile writes it in.
    SetHUDObject(file.ReadBool());
}

} // namespace Orvane
