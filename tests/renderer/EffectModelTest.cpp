// Effects, techniques and passes as data: building, restore lists, clones. No device.
#include "renderer/Renderer_BuiltInEffects.h"
#include "renderer/Renderer_RenderStates.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Renderer;

namespace {

// Allocates a default-built T and wraps it at once, so the returned pointer holds the object's
// only reference.
template <class T>
Core::RefPtr<T> Make()
{
    return Core::RefPtr<T>(new T());
}

TEST(States, SameTypeAndTypeOrder)
{
    auto depth = Make<DepthBufferState>();
    Core::RefPtr<State> clone(static_cast<State*>(depth->Clone()));
    auto unit0 = Make<TextureUnit0State>();
    auto unit1 = Make<TextureUnit1State>();
    EXPECT_TRUE(StateSameType(depth.Get(), clone.Get()));
    EXPECT_FALSE(StateSameType(unit0.Get(), unit1.Get()));
    // StateTypeLess is a strict order on classes: two objects of one class compare neither way,
    // and for two different classes exactly one direction holds.
    EXPECT_FALSE(StateTypeLess(depth.Get(), clone.Get()));
    EXPECT_FALSE(StateTypeLess(clone.Get(), depth.Get()));
    EXPECT_NE(StateTypeLess(unit0.Get(), unit1.Get()), StateTypeLess(unit1.Get(), unit0.Get()));
}

TEST(States, CloneCopiesFieldsAndStartsUncounted)
{
    auto fog = Make<FogState>();
    fog->mode = 1;
    fog->color = Color(0.5f, 0.25f, 0.125f, 1.0f);
    fog->end = 42.0f;
    fog->enabled = true;
    Core::RefPtr<FogState> copy(static_cast<FogState*>(fog->Clone()));
    // A fresh clone counts one reference once this RefPtr holds it, so it does not take on the
    // source's count.
    EXPECT_EQ(1, copy->GetReferenceCount());
    EXPECT_EQ(1, copy->mode);
    EXPECT_EQ(fog->color, copy->color);
    EXPECT_EQ(42.0f, copy->end);
    EXPECT_TRUE(copy->enabled);
    EXPECT_EQ(typeid(FogState), typeid(*copy));
}

TEST(States, ResetKeepsTheDocumentedFields)
{
    FogState fog;
    fog.mode = 2;
    fog.color = Color(1, 0, 0, 1);
    fog.start = 5;
    fog.enabled = true;
    // Reset sets mode, start, end and enabled back to 0, 0, 100 and false, but leaves the colour
    // as it was set.
    fog.Reset();
    EXPECT_EQ(0, fog.mode);
    EXPECT_EQ(0.0f, fog.start);
    EXPECT_EQ(100.0f, fog.end);
    EXPECT_FALSE(fog.enabled);
    EXPECT_EQ(Color(1, 0, 0, 1), fog.color); // the colour survives

    TextureUnit3State unit;
    unit.environmentMode = 3;
    unit.filter = 1;
    unit.wrapS = unit.wrapT = 2;
    unit.enabled = true;
    unit.coordinateGeneration = 1;
    unit.oneDimensional = true;
    // For a texture unit, Reset gives environment mode 1, filter 0, both wraps 0 and disabled, and
    // keeps coordinate generation and the one-dimensional flag.
    unit.Reset();
    EXPECT_EQ(1, unit.environmentMode);
    EXPECT_EQ(0, unit.filter);
    EXPECT_EQ(0, unit.wrapS);
    EXPECT_FALSE(unit.enabled);
    EXPECT_EQ(1, unit.coordinateGeneration); // both survive
    EXPECT_TRUE(unit.oneDimensional);
}

TEST(Pass, AddStateReplacesTheSameClassInPlace)
{
    Pass pass;
    EXPECT_EQ(0, pass.AddState(Make<CullingState>()));
    auto first = Make<DepthBufferState>();
    auto second = Make<DepthBufferState>();
    EXPECT_EQ(1, pass.AddState(first));
    EXPECT_EQ(2, pass.AddState(Make<FogState>()));
    // A second DepthBufferState takes the first one's slot, index 1, instead of being appended, so
    // the fog state stays at 2 and the count at 3.
    EXPECT_EQ(1, pass.AddState(second));
    EXPECT_EQ(3, pass.GetStateCount());
    EXPECT_EQ(second.Get(), pass.GetState(1).Get());
    EXPECT_EQ(1, first->GetReferenceCount()); // the pass let go of it
}

size_t RestoreCount(const Core::RefPtr<Effect>& e)
{
    return e->GetTechnique(0)->GetRestoreList().size();
}

// Build collects, over all passes, one reset clone per state class: blending (in both passes),
// culling and fog make three entries.
TEST(Technique, RestoreListHoldsOneResetCloneOfEachClass)
{
    Technique technique;
    auto passA = Make<Pass>();
    auto passB = Make<Pass>();
    auto blendA = Make<AlphaBlendingState>();
    blendA->enabled = true;
    passA->AddState(blendA);
    passA->AddState(Make<CullingState>());
    passB->AddState(Make<AlphaBlendingState>());
    passB->AddState(Make<FogState>());
    technique.AddPass(passA);
    technique.AddPass(passB);
    technique.Build();
    const auto& list = technique.GetRestoreList();
    ASSERT_EQ(3u, list.size());
    // The entries stand in strict StateTypeLess order, so no class appears twice.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        EXPECT_TRUE(StateTypeLess(list[i].Get(), list[i + 1].Get()));
    for (const auto& s : list) {
        EXPECT_NE(blendA.Get(), s.Get()); // clones, not the pass's own objects
        if (auto* b = dynamic_cast<AlphaBlendingState*>(s.Get())) {
            EXPECT_FALSE(b->enabled); // reset
        }
    }
    technique.Build(); // a second build adds nothing new
    EXPECT_EQ(3u, technique.GetRestoreList().size());

    Technique empty;
    // A pass with no states leaves the technique nothing to restore.
    empty.AddPass(Make<Pass>());
    empty.Build();
    EXPECT_TRUE(empty.GetRestoreList().empty());
}

TEST(BuiltInEffects, RestoreListSizesAndBlendedFlags)
{
    // Each count is the number of state classes Build found in the effect's technique 0. The quad
    // effect's seven matches the seven states of its pass, which are checked below.
    EXPECT_EQ(7u, RestoreCount(CreateQuadEffect()));
    EXPECT_EQ(2u, RestoreCount(CreateScreenQuadEffect()));
    EXPECT_EQ(3u, RestoreCount(CreateBoundingVolumeEffect()));
    EXPECT_EQ(5u, RestoreCount(CreateLineEffect()));
    EXPECT_EQ(5u, RestoreCount(CreatePointEffect()));
    EXPECT_EQ(6u, RestoreCount(CreateTextEffect()));
    EXPECT_EQ(5u, RestoreCount(CreatePixelTextEffect()));
    EXPECT_EQ(6u, RestoreCount(CreateTileMapEffect()));
    EXPECT_EQ(7u, RestoreCount(CreateParticleEffect()));

    // IsBlended splits the built-in effects: the quad, bounding volume, tile map and particle
    // effects answer yes, and the text, screen quad and line effects answer no.
    EXPECT_TRUE(CreateQuadEffect()->IsBlended());
    EXPECT_TRUE(CreateBoundingVolumeEffect()->IsBlended());
    EXPECT_TRUE(CreateTileMapEffect()->IsBlended());
    EXPECT_TRUE(CreateParticleEffect()->IsBlended());
    EXPECT_FALSE(CreateTextEffect()->IsBlended());
    EXPECT_FALSE(CreateScreenQuadEffect()->IsBlended());
    EXPECT_FALSE(CreateLineEffect()->IsBlended());
}

TEST(BuiltInEffects, QuadEffectPassInOrderWithItsValues)
{
    auto effect = CreateQuadEffect();
    auto pass = effect->GetTechnique(0)->GetPass(0);
    // States are checked by position, so this test fixes the order in which the quad effect adds
    // them as well as their values.
    ASSERT_EQ(7, pass->GetStateCount());
    EXPECT_EQ(typeid(CurrentColorState), typeid(*pass->GetState(0)));
    auto* unit = dynamic_cast<TextureUnit0State*>(pass->GetState(1).Get());
    ASSERT_NE(nullptr, unit);
    EXPECT_TRUE(unit->enabled);
    EXPECT_EQ(2, unit->environmentMode); // modulate
    EXPECT_EQ(1, unit->filter);          // linear
    EXPECT_EQ(2, unit->wrapS);           // clamp to edge
    EXPECT_EQ(2, unit->wrapT);
    auto* depth = dynamic_cast<DepthBufferState*>(pass->GetState(2).Get());
    ASSERT_NE(nullptr, depth);
    EXPECT_EQ(1, depth->function);
    EXPECT_TRUE(depth->testEnabled);
    EXPECT_FALSE(depth->writeEnabled);
    auto* blend = dynamic_cast<AlphaBlendingState*>(pass->GetState(3).Get());
    ASSERT_NE(nullptr, blend);
    EXPECT_TRUE(blend->enabled);
    EXPECT_EQ(6, blend->sourceFactor);
    EXPECT_EQ(7, blend->destinationFactor);
    auto* alpha = dynamic_cast<AlphaTestingState*>(pass->GetState(4).Get());
    ASSERT_NE(nullptr, alpha);
    EXPECT_EQ(6, alpha->function);
    EXPECT_TRUE(alpha->enabled);
    EXPECT_EQ(typeid(LightingState), typeid(*pass->GetState(5)));
    auto* culling = dynamic_cast<CullingState*>(pass->GetState(6).Get());
    ASSERT_NE(nullptr, culling);
    EXPECT_FALSE(culling->enabled);
}

TEST(BuiltInEffects, EveryCallBuildsNewObjects)
{
    // Each call allocates a new effect with new states, so changing one line effect's states
    // cannot reach another's.
    auto a = CreateLineEffect();
    auto b = CreateLineEffect();
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_NE(a->GetTechnique(0)->GetPass(0)->GetState(0).Get(), b->GetTechnique(0)->GetPass(0)->GetState(0).Get());
}

TEST(ParticleEffect, SetupDrivesOnlyItsOwnBlendState)
{
    auto particles = CreateParticleEffect();
    auto other = CreateParticleEffect();
    particles->sourceFactor = 1;
    particles->destinationFactor = 1;
    // Setup copies this effect's source and destination factors into the blend state at position 3
    // of its own pass. The second particle effect keeps the defaults 6 and 7.
    particles->Setup();
    auto blendOf = [](const Core::RefPtr<ParticleEffect>& e) {
        auto pass = e->GetTechnique(0)->GetPass(0);
        return dynamic_cast<AlphaBlendingState*>(pass->GetState(3).Get());
    };
    EXPECT_EQ(1, blendOf(particles)->sourceFactor);
    EXPECT_EQ(1, blendOf(particles)->destinationFactor);
    EXPECT_EQ(6, blendOf(other)->sourceFactor);
    EXPECT_EQ(7, blendOf(other)->destinationFactor);
    // GetBlendingLink answers that same blend state object, the one Setup writes.
    EXPECT_EQ(blendOf(particles), particles->GetBlendingLink().Get());

    // A clone drives its own copy, never the source's state.
    Core::RefPtr<ParticleEffect> copy(static_cast<ParticleEffect*>(particles->Clone()));
    // With source factor 0 on the copy, after Setup the copy's blend state reads 0 while the
    // original still reads 1. The copy's link therefore points at its own cloned state.
    copy->sourceFactor = 0;
    copy->Setup();
    EXPECT_EQ(0, blendOf(copy)->sourceFactor);
    EXPECT_EQ(1, blendOf(particles)->sourceFactor);
}

// A texture without a device, for the effect's slots.
class FakeTexture : public ITexture {
public:
    // Every query gets a fixed answer, and Reload and Delete do nothing. The tests below only
    // count references on this texture, so no device or file stands behind it.
    int32_t GetWidth() const override { return 1; }
    int32_t GetHeight() const override { return 1; }
    int32_t GetFormat() const override { return 0; }
    int32_t GetKind() const override { return 1; }
    uint32_t GetTextureName() const override { return 0; }
    void Reload() override {}
    void Delete() override {}
    bool HasMipmaps() const override { return false; }
    const char* GetFileName() const override { return "fake"; }
};

TEST(Effect, SettingTheTextureAlreadyInTheSlotChangesNoCount)
{
    auto effect = CreateTextEffect();
    Core::RefPtr<ITexture> texture(new FakeTexture());
    // Slot 1 of the effect now holds a second reference besides the test's own.
    effect->SetTexture(1, texture);
    EXPECT_EQ(2, texture->GetReferenceCount());
    // Setting the texture that is already in the slot leaves the count at 2: no reference is taken
    // or dropped.
    effect->SetTexture(1, texture);
    EXPECT_EQ(2, texture->GetReferenceCount());
    // Clearing the slot gives back the effect's reference and leaves the test's own.
    effect->SetTexture(1, nullptr);
    EXPECT_EQ(1, texture->GetReferenceCount());
}

TEST(Effect, CloneSharesTexturesButOwnsItsStates)
{
    auto effect = CreateTextEffect();
    Core::RefPtr<ITexture> texture(new FakeTexture());
    effect->SetTexture(1, texture);
    Core::RefPtr<Effect> copy(static_cast<Effect*>(effect->Clone()));
    // A clone of a plain Effect is itself a plain Effect, not an object of some other class.
    EXPECT_EQ(typeid(Effect), typeid(*copy));
    auto sourceState = effect->GetTechnique(0)->GetPass(0)->GetState(1);
    auto copyState = copy->GetTechnique(0)->GetPass(0)->GetState(1);
    EXPECT_NE(sourceState.Get(), copyState.Get());
    // State 1 of the text effect's pass is a DepthBufferState. Writing to the copy's leaves the
    // source's write flag false, so the states were cloned, not shared.
    static_cast<DepthBufferState*>(copyState.Get())->writeEnabled = true;
    EXPECT_FALSE(static_cast<DepthBufferState*>(sourceState.Get())->writeEnabled);
    EXPECT_EQ(effect->IsBlended(), copy->IsBlended());
    EXPECT_EQ(texture.Get(), copy->GetTexture(1).Get());
    // The three references are the test's, the source's slot 1 and the copy's slot 1, so the
    // texture itself is shared.
    EXPECT_EQ(3, texture->GetReferenceCount());
}

} // namespace
