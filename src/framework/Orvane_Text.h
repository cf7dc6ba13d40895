#pragma once
// Orvane::Text: a string in a bitmap font, drawn by a text node under the object's own node
// in the object's modulation colour and opacity.
//
// Saved form: the game object's record, then the string (string), the font's name (the
// part after its last separator; string) and the HUD flag (byte). The font is read back
// from Resources/Fonts/<name>/<name>.
#include "engine/scene/Engine_Text.h"
#include "framework/Orvane_GameObject.h"

namespace Orvane {

class Text : public GameObject {
    CORE_OBJECT_CLASS(Text, "Orvane::Text")
public:
    // An empty text without a font (the factory's object).
    Text();
    // The font path is given without extension; an empty path leaves the text without a font.
    Text(const Core::String& text, const Core::String& fontPath);
    Text(const Text& other);
    ~Text() override;

    int PushToScript(lua_State* state) override;
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Creation record: the game object's, then the string. Sync record: the game object's,
    // then the string and the HUD flag (byte).
    void NetworkSave(Core::File& file) override;
    void NetworkLoad(Core::File& file) override;
    void NetworkSyncSend(Core::File& file) override;
    void NetworkSyncReceive(Core::File& file) override;
    void SyncRenderState(float dt) override;

    void SetText(const Core::String& text) { sceneText->SetText(text); }
    const Core::String& GetText() const { return sceneText->GetText(); }
    void SetHUDObject(bool on) { sceneText->SetOverlayFlag(on); }
    bool IsHUDObject() const { return sceneText->GetOverlayFlag() != 0; }
    Engine::Text* GetSceneText() const { return sceneText.Get(); }

private:
    void SetFont(const Core::String& fontPath);

    Core::RefPtr<Engine::Text> sceneText;
};

} // namespace Orvane
