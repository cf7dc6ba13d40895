/*
 * Runs a ParticleSystem frame by frame. Update draws how many particles to emit from a random
 * rate, asks the held emitter for each new particle's start point and direction, moves living
 * particles under gravity, ages them out, and writes every particle's render record through
 * SyncParticle. ResetParticle and MakeParticles set particles up dead, Reset returns the whole
 * system to its first state, and WarmUp runs fixed 0.01 s updates. HeldEmitter ties the emitter's
 * managed objects to the system's list while it is held, and the constructors and loading all go
 * through it. SaveToFile and LoadFromFile walk the fields in one fixed order that must stay in
 * step.
 */
#include "framework/Orvane_ParticleSystem.h"

#include <cmath>
#include <utility>

#include "framework/Orvane_PointEmitter.h"
#include "framework/Orvane_Random.h"
#include "math/Math_Vector4D.h"
#include "renderer/Renderer_Texture.h"

namespace Orvane {

namespace {

// Two colours (32 bytes), five vectors (40), four floats (16) and the alive byte add up to 89. The
// value is used only as a lower bound on the bytes a count needs.
constexpr uint32_t kParticleRecordBytes = 89;

void WriteColour(Core::File& file, const Renderer::Color& c)
{
    Math::WriteFloat4(file, c.r, c.g, c.b, c.a);
}

void ReadColour(Core::File& file, Renderer::Color& c)
{
    Math::ReadFloat4(file, c.r, c.g, c.b, c.a);
}
} // namespace

// Overrides the member defaults with (0, 0, 0, 1) colours and zero scales. The system has no
// emitter or particles until a record is loaded.
ParticleSystem::ParticleSystem()
    : startColourLow(0, 0, 0, 1), startColourHigh(0, 0, 0, 1), endColourLow(0, 0, 0, 1), endColourHigh(0, 0, 0, 1),
      startScaleLow(0, 0), startScaleHigh(0, 0), endScaleLow(0, 0), endScaleHigh(0, 0)
{
}

ParticleSystem::ParticleSystem(const Core::String& imagePath, uint32_t count, float size, const Math::Vector2D& g)
    : ParticleSystem(Renderer::LoadTexture(imagePath.c_str(), true), count, size, g)
{
}

// The new point emitter goes straight into HeldEmitter's RefPtr. Rate low and high both equal
// count, so count particles are emitted per second.
ParticleSystem::ParticleSystem(Core::RefPtr<Renderer::ITexture> image, uint32_t count, float size,
                               const Math::Vector2D& g)
    : ParticleSystemBase(image, count, size), gravity(g),
      emitter(GetManagedObjects(),
              new ("Orvane_ParticleSystem", __LINE__) PointEmitter(Math::Vector2D(0.0f, 0.0f), 0.0f, 360.0f)),
      rateLow(static_cast<float>(count)), rateHigh(static_cast<float>(count))
{
    // Runs after the emitter is in place, because ResetParticle asks the emitter for spawn
    // positions.
    MakeParticles(count);
}

ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : ParticleSystemBase(o), particles(o.particles), gravity(o.gravity), previousPosition(o.previousPosition),
      startColourLow(o.startColourLow), startColourHigh(o.startColourHigh), endColourLow(o.endColourLow),
      endColourHigh(o.endColourHigh), startScaleLow(o.startScaleLow), startScaleHigh(o.startScaleHigh),
      endScaleLow(o.endScaleLow), endScaleHigh(o.endScaleHigh),
      emitter(GetManagedObjects(), o.emitter ? static_cast<ParticleEmitter*>(o.emitter->Clone()) : nullptr),
      directionMode(o.directionMode), diedCount(o.diedCount), emittedCount(o.emittedCount), lifeLow(o.lifeLow),
      lifeHigh(o.lifeHigh), rotationSpeedLow(o.rotationSpeedLow), rotationSpeedHigh(o.rotationSpeedHigh),
      speedLow(o.speedLow), speedHigh(o.speedHigh), rateLow(o.rateLow), rateHigh(o.rateHigh), remainder(o.remainder),
      recycle(o.recycle), destroyIfNotRecycling(o.destroyIfNotRecycling), firstUpdate(o.firstUpdate)
{
    // Called last, once every field, the cloned emitter included, is in place.
    CallOnClone(o);
}

// HeldEmitter's destructor sets nullptr, which removes the system's list as holder before the
// emitter is released.
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::HeldEmitter::Set(ParticleEmitter* held)
{
    // Setting the emitter already held returns at once, so its holder registration is neither
    // added again nor removed.
    if (held == m_emitter.Get())
        return;
    Core::RefPtr<ParticleEmitter> taken(held);
    // Named to the new emitter before the old one forgets it, so a failure leaves the
    // system as it was.
    if (taken)
        taken->GetManagedObjects().AddHolder(m_holder);
    if (m_emitter)
        m_emitter->GetManagedObjects().RemoveHolder(m_holder);
    // The old emitter goes (and may free what it manages) once the new one is in place.
    std::swap(m_emitter, taken);
}

int ParticleSystem::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, "ParticleSystem");
}

Core::Object* ParticleSystem::Clone()
{
    return new ("Orvane_ParticleSystem", __LINE__) ParticleSystem(*this);
}

void ParticleSystem::SetParticleStartingColor(const Renderer::Color& low, const Renderer::Color& high)
{
    startColourLow = low;
    startColourHigh = high;
}

void ParticleSystem::SetParticleEndingColor(const Renderer::Color& low, const Renderer::Color& high)
{
    endColourLow = low;
    endColourHigh = high;
}

void ParticleSystem::SetParticleStartingScale(const Math::Vector2D& low, const Math::Vector2D& high)
{
    startScaleLow = low;
    startScaleHigh = high;
}

void ParticleSystem::SetParticleEndingScale(const Math::Vector2D& low, const Math::Vector2D& high)
{
    endScaleLow = low;
    endScaleHigh = high;
}

// Without an emitter, spawnPosition keeps its old value and direction keeps whatever Vector2D's
// default leaves. rotationSpeed is zeroed even in spin mode; emission draws it later. position is
// not touched.
void ParticleSystem::ResetParticle(Particle& p)
{
    p.age = 0.0f;
    p.alive = false;
    p.rotation = 0.0f;
    Math::Vector2D direction;
    if (emitter)
        emitter->GetPositionAndDirection(0.0f, p.spawnPosition, direction);
    // In the emitter's own coordinates, without the object's transform.
    p.velocity = direction * RandomFloat(speedLow, speedHigh);
    p.life = RandomFloat(lifeLow, lifeHigh);
    p.startScale = RandomPoint(startScaleLow, startScaleHigh);
    p.endScale = RandomPoint(endScaleLow, endScaleHigh);
    p.startColour = RandomColor(startColourLow, startColourHigh);
    p.endColour = RandomColor(endColourLow, endColourHigh);
    p.rotationSpeed = 0.0f;
}

// Replaces all particles with count fresh dead ones. Each SyncParticle call only zeroes the
// record's scale, since every particle is dead.
void ParticleSystem::MakeParticles(uint32_t count)
{
    particles.clear();
    particles.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        particles.emplace_back();
        ResetParticle(particles.back());
        SyncParticle(i);
    }
}

void ParticleSystem::Reset()
{
    remainder = 0.0f;
    emittedCount = 0;
    diedCount = 0;
    // With firstUpdate set, the next Update sees zero displacement.
    previousPosition = m_position;
    firstUpdate = true;
    for (size_t i = 0; i < particles.size(); ++i) {
        ResetParticle(particles[i]);
        SyncParticle(i);
    }
}

void ParticleSystem::WarmUp(float seconds)
{
    if (seconds <= 0.0f)
        return;
    // Steps are truncated: 0.025 s gives 2 updates, 0.5 s gives 50, and anything under 0.01 gives
    // none. Each step is a full Update, so a one-shot system can destroy itself during warm-up.
    const int32_t steps = static_cast<int32_t>(seconds * 100.0f);
    for (int32_t i = 0; i < steps; ++i)
        Update(0.01f);
}

void ParticleSystem::SyncParticle(size_t index)
{
    Engine::ParticleSystem::Particle* records = GetRenderRecords();
    // Skips when there are no render records yet or index is at or past the base's particleCount.
    if (!records || index >= particleCount)
        return;
    Engine::ParticleSystem::Particle& record = records[index];
    const Particle& p = particles[index];
    // A dead particle keeps its record's last position and colour; only the zero scale hides it.
    if (!p.alive) {
        record.scaleX = 0.0f;
        record.scaleY = 0.0f;
        return;
    }
    // Alive means age ≤ life, so t runs from 0 to 1. For example, life 2 s and age 0.5 s give t =
    // 0.25, a quarter of the way from start to end.
    const float t = p.age / p.life;
    record.x = p.position.x;
    record.y = p.position.y;
    record.z = 0.0f;
    record.scaleX = p.startScale.x + (p.endScale.x - p.startScale.x) * t;
    record.scaleY = p.startScale.y + (p.endScale.y - p.startScale.y) * t;
    record.rotation = p.rotation;
    record.r = p.startColour.r + (p.endColour.r - p.startColour.r) * t;
    record.g = p.startColour.g + (p.endColour.g - p.startColour.g) * t;
    record.b = p.startColour.b + (p.endColour.b - p.startColour.b) * t;
    record.a = p.startColour.a + (p.endColour.a - p.startColour.a) * t;
}

void ParticleSystem::Update(float dt)
{
    const uint32_t count = static_cast<uint32_t>(particles.size());
    // 1. How many particles this update emits; the fraction is carried over.
    const float rate = RandomFloat(rateLow, rateHigh);
    // Example: rate 30/s, dt 0.05 and remainder 0.4 give a = 1.9, whole = 1 and remainder 0.9, so
    // one particle is emitted. n is 0 for whole ≤ 0 and capped at the particle count; the excess
    // over the cap is lost.
    const float a = rate * dt + remainder;
    const float whole = std::floor(a);
    remainder = a - whole;
    uint32_t n = whole <= 0.0f ? 0u : (whole >= static_cast<float>(count) ? count : static_cast<uint32_t>(whole));
    // 2. Recycling or the end of a one-shot system.
    if (recycle) {
        emittedCount = 0;
        diedCount = 0;
    } else if (emittedCount >= count) {
        n = 0;
        if (destroyIfNotRecycling && diedCount >= count) {
            Destroy();
            return;
        }
    }
    // 3.
    if (emitter)
        emitter->Update(dt);
    // 4. How far the object moved since the last update.
    const Math::Vector2D p = m_position;
    // After construction, Reset or a load with the flag set, displacement is zero rather than a
    // jump from a stale previousPosition.
    if (firstUpdate) {
        previousPosition = p;
        firstUpdate = false;
    }
    const Math::Vector2D displacement = p - previousPosition;
    previousPosition = p;
    // 5.
    for (size_t i = 0; i < particles.size(); ++i) {
        Particle& particle = particles[i];
        // Dead particles are refilled in index order while n lasts. A particle emitted here is
        // aged by dt in this same pass.
        if (!particle.alive && n > 0 && emitter) {
            Math::Vector2D spawn;
            Math::Vector2D direction;
            emitter->GetPositionAndDirection(dt, spawn, direction);
            // In local coordinates, spawn and velocity stay in the emitter's frame. Otherwise both
            // are rotated by the object's rotation, spawn moves to the object's position, and
            // velocity gains the displacement since the last update.
            if (localCoordinates) {
                particle.velocity = direction * RandomFloat(speedLow, speedHigh);
            } else {
                spawn = RotateVector(spawn, m_rotation) + p;
                const float speed = RandomFloat(speedLow, speedHigh);
                particle.velocity = RotateVector(direction, m_rotation) * speed + displacement;
            }
            particle.spawnPosition = spawn;
            particle.life = RandomFloat(lifeLow, lifeHigh);
            particle.startScale = RandomPoint(startScaleLow, startScaleHigh);
            particle.endScale = RandomPoint(endScaleLow, endScaleHigh);
            particle.startColour = RandomColor(startColourLow, startColourHigh);
            particle.endColour = RandomColor(endColourLow, endColourHigh);
            particle.alive = true;
            // In other modes rotationSpeed stays as it was: 0 from ResetParticle, or what a loaded
            // record or an earlier emission gave.
            if (directionMode == kRandomSpin)
                particle.rotationSpeed = RandomFloat(rotationSpeedLow, rotationSpeedHigh);
            ++emittedCount;
            --n;
        }
        if (particle.alive) {
            particle.age += dt;
            // Death needs age past life. With life 1 and dt 0.3, a particle lives at ages 0.3, 0.6
            // and 0.9 and dies at 1.2. A particle that dies here is not refilled until the next
            // update.
            if (particle.life < particle.age) {
                particle.alive = false;
                particle.age = 0.0f;
                particle.startScale = Math::Vector2D(0.0f, 0.0f);
                particle.endScale = Math::Vector2D(0.0f, 0.0f);
                ++diedCount;
            } else {
                const float age = particle.age;
                // Closed form from the spawn point: v (0, 10), g (0, -10) and age 1 give spawn +
                // (0, 10) + (0, -5) = spawn + (0, 5).
                particle.position = particle.spawnPosition + particle.velocity * age + (gravity * 0.5f) * age * age;
                if (directionMode == kFaceMotion) {
                    const Math::Vector2D v = particle.velocity + gravity * age;
                    // Heading of the current velocity v + g·age, converted to degrees (57.29578 ≈
                    // 180/π), so the particle turns as gravity bends its path.
                    particle.rotation = std::atan2(v.y, v.x) * 57.29578f;
                } else {
                    // Added once per update and not scaled by dt, so the spin depends on how often
                    // Update runs.
                    particle.rotation = particle.rotation + particle.rotationSpeed;
                }
            }
        }
        // Every particle's record is rewritten every update, dead or alive.
        SyncParticle(i);
    }
    // 6.
    GameObject::Update(dt);
}

void ParticleSystem::SaveToFile(Core::File& file)
{
    ParticleSystemBase::SaveToFile(file);
    // LoadFromFile rejects a count that differs from the base's render-record count.
    file.WriteUInt32(static_cast<uint32_t>(particles.size()));
    for (const Particle& p : particles) {
        WriteColour(file, p.startColour);
        WriteColour(file, p.endColour);
        Math::WriteVector2D(file, p.position);
        Math::WriteVector2D(file, p.spawnPosition);
        Math::WriteVector2D(file, p.velocity);
        Math::WriteVector2D(file, p.startScale);
        Math::WriteVector2D(file, p.endScale);
        file.WriteFloat(p.rotation);
        file.WriteFloat(p.rotationSpeed);
        file.WriteFloat(p.life);
        file.WriteFloat(p.age);
        file.WriteBool(p.alive);
    }
    Math::WriteVector2D(file, gravity);
    Math::WriteVector2D(file, previousPosition);
    WriteColour(file, startColourLow);
    WriteColour(file, startColourHigh);
    WriteColour(file, endColourLow);
    WriteColour(file, endColourHigh);
    Math::WriteVector2D(file, startScaleLow);
    Math::WriteVector2D(file, startScaleHigh);
    Math::WriteVector2D(file, endScaleLow);
    Math::WriteVector2D(file, endScaleHigh);
    // Written as a reference; LoadFromFile reads it back with ReadObjectRef.
    file.WriteObject(emitter.Get());
    file.WriteInt32(directionMode);
    file.WriteUInt32(diedCount);
    file.WriteUInt32(emittedCount);
    // Must stay in the same order as the pointer array in LoadFromFile.
    const float limits[9] = {lifeLow,   lifeHigh, rotationSpeedLow, rotationSpeedHigh, speedLow,
                             speedHigh, rateLow,  rateHigh,         remainder};
    for (float v : limits)
        file.WriteFloat(v);
    file.WriteBool(recycle);
    file.WriteBool(destroyIfNotRecycling);
    file.WriteBool(firstUpdate);
}

void ParticleSystem::LoadFromFile(Core::File& file)
{
    ParticleSystemBase::LoadFromFile(file);
    const uint32_t count = file.ReadUInt32();
    // The simulated particles are one per render record; their records must be in the stream.
    if (file.Failed() || count != particleCount ||
        static_cast<uint64_t>(count) * kParticleRecordBytes > file.GetBytesLeft()) {
        file.MarkFailed();
        return;
    }
    particles.clear();
    particles.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Particle p;
        ReadColour(file, p.startColour);
        ReadColour(file, p.endColour);
        Math::ReadVector2D(file, p.position);
        Math::ReadVector2D(file, p.spawnPosition);
        Math::ReadVector2D(file, p.velocity);
        Math::ReadVector2D(file, p.startScale);
        Math::ReadVector2D(file, p.endScale);
        p.rotation = file.ReadFloat();
        p.rotationSpeed = file.ReadFloat();
        p.life = file.ReadFloat();
        p.age = file.ReadFloat();
        p.alive = file.ReadBool();
        particles.push_back(p);
    }
    Math::ReadVector2D(file, gravity);
    Math::ReadVector2D(file, previousPosition);
    ReadColour(file, startColourLow);
    ReadColour(file, startColourHigh);
    ReadColour(file, endColourLow);
    ReadColour(file, endColourHigh);
    Math::ReadVector2D(file, startScaleLow);
    Math::ReadVector2D(file, startScaleHigh);
    Math::ReadVector2D(file, endScaleLow);
    Math::ReadVector2D(file, endScaleHigh);
    Core::RefPtr<ParticleEmitter> read;
    Core::ReadObjectRef(file, read);
    // Through HeldEmitter::Set, the old emitter gives up the system's holder and the read one
    // takes it. A null reference leaves the system without an emitter.
    emitter.Set(read.Get());
    directionMode = file.ReadInt32();
    diedCount = file.ReadUInt32();
    emittedCount = file.ReadUInt32();
    float* limits[9] = {&lifeLow,   &lifeHigh, &rotationSpeedLow, &rotationSpeedHigh, &speedLow,
                        &speedHigh, &rateLow,  &rateHigh,         &remainder};
    for (float* v : limits)
        *v = file.ReadFloat();
    recycle = file.ReadBool();
    destroyIfNotRecycling = file.ReadBool();
    firstUpdate = file.ReadBool();
}

} // namespace Orvane
