#pragma once
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_RefPtr.h"
#include "renderer/Renderer_Technique.h"
#include "renderer/Renderer_Texture.h"

namespace Renderer {

// How something is drawn: techniques of passes of states, the textures that go with it
// (by convention slot 1, which the render queue binds to texture unit 0) and whether the
// render queue must draw it in depth order with the blended items.
//
// Drawing with an effect: Setup, then technique 0's Begin, pass 0's Apply, draw, the
// pass's End, the technique's End.
class Effect : public Core::Object {
public:
    Effect() = default;
    ~Effect() override;
    // A plain Effect sharing the textures, with its own copies of techniques, passes and
    // states.
    Core::Object* Clone() override;

    // Hook run after per-draw values were written into the effect, before its pass applies.
    virtual void Setup() { }

    void AddTechnique(const Core::RefPtr<Technique>& technique) { techniques.push_back(technique); }
    // No bounds test: the caller passes a valid index.
    Core::RefPtr<Technique> GetTechnique(int index) const { return techniques[static_cast<size_t>(index)]; }
    int GetTechniqueCount() const { return static_cast<int>(techniques.size()); }

    static constexpr int kTextureSlots = 32;
    // Slots 0 to 31; no bounds test beyond that range.
    void SetTexture(int index, const Core::RefPtr<ITexture>& texture);
    Core::RefPtr<ITexture> GetTexture(int index) const { return textures[index]; }

    void SetBlended(bool on) { blended = on; }
    bool IsBlended() const { return blended; }

protected:
    void CopyInto(Effect& copy) const;

private:
    std::vector<Core::RefPtr<Technique>> techniques;
    Core::RefPtr<ITexture> textures[kTextureSlots];
    bool blended = false;
};

} // namespace Renderer
