#pragma once
// Orvane::ParticleSystem: emits particles from its emitter at a random rate, moves them
// ballistically under gravity, ages them and interpolates their scale and colour from
// start to end values over their life, writing each particle's render record every frame.
// Every random choice goes through the framework's random functions (Orvane_Random.h).
//
// Saved form: the base's record, then the particle count (uint32) and each particle's
// 89-byte record (start and end colour, position, spawn position, velocity, start and end
// scale, rotation, rotation speed, life, age, alive); gravity and previous position; the
// four colour limits; the four scale limits; the emitter (object reference); direction
// mode, died count, emitted count (int32/uint32); life, rotation-speed, speed and rate
// limits and the emission remainder (nine floats); recycle, destroy-if-not-recycling and
// first-update flags (bytes).
#include <cstdint>
#include <vector>

#include "core/Core_RefPtr.h"
#include "framework/Orvane_ParticleEmitter.h"
#include "framework/Orvane_ParticleSystemBase.h"
#include "math/Math_Vector2D.h"
#include "renderer/Renderer_Color.h"

namespace Orvane {

struct Particle {
    Renderer::Color startColour {0, 0, 0, 1};
    Renderer::Color endColour {0, 0, 0, 1};
    Math::Vector2D position;
    Math::Vector2D spawnPosition;
    Math::Vector2D velocity;
    Math::Vector2D startScale;
    Math::Vector2D endScale;
    float rotation = 0.0f;      // degrees
    float rotationSpeed = 0.0f; // degrees per update
    float life = 0.0f;          // seconds
    float age = 0.0f;           // seconds
    bool alive = false;
};

class ParticleSystem : public ParticleSystemBase {
    CORE_OBJECT_CLASS(ParticleSystem, "Orvane::ParticleSystem")
public:
    // Mode 0: a particle faces its direction of motion; 1: it spins at a random speed;
    // others: it spins at the speed it has.
    enum DirectionMode : int32_t { kFaceMotion = 0, kRandomSpin = 1 };

    // Empty, without emitter (the factory's object, filled by its record).
    ParticleSystem();
    // count dead particles made as Reset makes them, a point emitter at (0, 0) sending
    // particles in every direction, emission rate count per second.
    ParticleSystem(const Core::String& imagePath, uint32_t count, float size, const Math::Vector2D& gravity);
    ParticleSystem(Core::RefPtr<Renderer::ITexture> texture, uint32_t count, float size, const Math::Vector2D& gravity);
    ParticleSystem(const ParticleSystem& other);
    ~ParticleSystem() override;

    int PushToScript(lua_State* state) override;
    Core::Object* Clone() override;
    void SaveToFile(Core::File& file) override;
    void LoadFromFile(Core::File& file) override;
    // Emission, motion, ageing and the render records, then the game object's update.
    void Update(float dt) override;

    // Back to the start state: no particle alive, counts and remainder 0.
    void Reset();
    // trunc(seconds × 100) updates of 0.01 s.
    void WarmUp(float seconds);

    // Not checked against the depth of the emitter's managed objects: this is no managed
    // link (Orvane_ManagedObjects.h says what follows).
    void SetEmitter(Core::RefPtr<ParticleEmitter> e) { emitter.Set(e.Get()); }
    ParticleEmitter* GetEmitter() const { return emitter.Get(); }
    void SetGravity(const Math::Vector2D& g) { gravity = g; }
    const Math::Vector2D& GetGravity() const { return gravity; }
    void SetEmissionRate(float low, float high)
    {
        rateLow = low;
        rateHigh = high;
    }
    void SetParticleLifeTime(float low, float high)
    {
        lifeLow = low;
        lifeHigh = high;
    }
    void SetParticleRotationSpeed(float low, float high)
    {
        rotationSpeedLow = low;
        rotationSpeedHigh = high;
    }
    void SetParticleSpeed(float low, float high)
    {
        speedLow = low;
        speedHigh = high;
    }
    void SetParticleStartingColor(const Renderer::Color& low, const Renderer::Color& high);
    void SetParticleEndingColor(const Renderer::Color& low, const Renderer::Color& high);
    void SetParticleStartingScale(const Math::Vector2D& low, const Math::Vector2D& high);
    void SetParticleEndingScale(const Math::Vector2D& low, const Math::Vector2D& high);
    // The ranges as set (low, high).
    void GetEmissionRate(float& low, float& high) const { low = rateLow, high = rateHigh; }
    void GetParticleLifeTime(float& low, float& high) const { low = lifeLow, high = lifeHigh; }
    void GetParticleRotationSpeed(float& low, float& high) const { low = rotationSpeedLow, high = rotationSpeedHigh; }
    void GetParticleSpeed(float& low, float& high) const { low = speedLow, high = speedHigh; }
    void GetParticleStartingColor(Renderer::Color& low, Renderer::Color& high) const
    {
        low = startColourLow, high = startColourHigh;
    }
    void GetParticleEndingColor(Renderer::Color& low, Renderer::Color& high) const
    {
        low = endColourLow, high = endColourHigh;
    }
    void GetParticleStartingScale(Math::Vector2D& low, Math::Vector2D& high) const
    {
        low = startScaleLow, high = startScaleHigh;
    }
    void GetParticleEndingScale(Math::Vector2D& low, Math::Vector2D& high) const
    {
        low = endScaleLow, high = endScaleHigh;
    }
    void SetParticleDirection(int32_t mode) { directionMode = mode; }
    int32_t GetParticleDirection() const { return directionMode; }
    void SetRecycleParticles(bool on) { recycle = on; }
    bool GetRecycleParticles() const { return recycle; }
    void SetDestroyIfNotRecycling(bool on) { destroyIfNotRecycling = on; }
    bool GetDestroyIfNotRecycling() const { return destroyIfNotRecycling; }

    const std::vector<Particle>& GetParticles() const { return particles; }
    std::vector<Particle>& GetParticles() { return particles; }
    uint32_t GetEmittedCount() const { return emittedCount; }
    uint32_t GetDiedCount() const { return diedCount; }
    float GetEmissionRemainder() const { return remainder; }

private:
    // The emitter, with the system's list of managed objects named to the emitter's as a
    // holder for as long as it is held, whatever lets go of it (another emitter, a record
    // read, the system's end, a constructor that fails): the emitter's managed objects stand
    // as deep as the deepest system holding it, and the emitter never keeps a list that is gone.
    class HeldEmitter {
    public:
        HeldEmitter(ManagedObjects& holder, ParticleEmitter* held) : m_holder(holder) { Set(held); }
        HeldEmitter(const HeldEmitter&) = delete;
        HeldEmitter& operator=(const HeldEmitter&) = delete;
        ~HeldEmitter() { Set(nullptr); }
        void Set(ParticleEmitter* held);
        ParticleEmitter* Get() const { return m_emitter.Get(); }
        ParticleEmitter* operator->() const { return m_emitter.Get(); }
        explicit operator bool() const { return m_emitter.Get() != nullptr; }

    private:
        ManagedObjects& m_holder;
        Core::RefPtr<ParticleEmitter> m_emitter;
    };

    void MakeParticles(uint32_t count);
    void ResetParticle(Particle& p);
    // Writes the particle's render record.
    void SyncParticle(size_t index);

    std::vector<Particle> particles;
    Math::Vector2D gravity;
    Math::Vector2D previousPosition;
    Renderer::Color startColourLow {1, 1, 1, 1};
    Renderer::Color startColourHigh {1, 1, 1, 1};
    Renderer::Color endColourLow {1, 1, 1, 1};
    Renderer::Color endColourHigh {1, 1, 1, 1};
    Math::Vector2D startScaleLow {1, 1};
    Math::Vector2D startScaleHigh {1, 1};
    Math::Vector2D endScaleLow {1, 1};
    Math::Vector2D endScaleHigh {1, 1};
    HeldEmitter emitter {GetManagedObjects(), nullptr};
    int32_t directionMode = kFaceMotion;
    uint32_t diedCount = 0;
    uint32_t emittedCount = 0;
    float lifeLow = 1.0f;
    float lifeHigh = 1.0f;
    float rotationSpeedLow = 0.0f;
    float rotationSpeedHigh = 0.0f;
    float speedLow = 0.0f;
    float speedHigh = 0.0f;
    float rateLow = 0.0f;
    float rateHigh = 0.0f;
    float remainder = 0.0f;
    bool recycle = true;
    bool destroyIfNotRecycling = true;
    bool firstUpdate = true;
};

} // namespace Orvane
