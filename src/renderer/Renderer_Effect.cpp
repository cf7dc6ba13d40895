/*
 * Holds an effect's techniques, texture slots and blended flag; Clone copies the flag, shares the
 * textures and clones each technique.
 */
#include "renderer/Renderer_Effect.h"

namespace Renderer {

Effect::~Effect()
{
    // Texture references are dropped first, then the techniques are cleared.
    for (auto& t : textures)
        t.Release();
    techniques.clear();
}

void Effect::CopyInto(Effect& copy) const
{
    copy.blended = blended;
    // Copying RefPtrs shares the textures with the original, whereas each technique gets its own
    // clone just below.
    for (int i = 0; i < kTextureSlots; ++i)
        copy.textures[i] = textures[i];
    for (const Core::RefPtr<Technique>& t : techniques)
        copy.techniques.push_back(Core::RefPtr<Technique>(static_cast<Technique*>(t->Clone())));
}

Core::Object* Effect::Clone()
{
    Effect* copy = new ("Renderer_Effect", __LINE__) Effect();
    CopyInto(*copy);
    return copy;
}

void Effect::SetTexture(int index, const Core::RefPtr<ITexture>& texture)
{
    // Out-of-range indices are ignored without any report.
    if (index < 0 || index >= kTextureSlots)
        return;
    textures[index] = texture; // assigning the texture already held changes no count
}

} // namespace Renderer
