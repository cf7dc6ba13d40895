#include "game/Velmora_BeeNeighbours.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/Velmora_BoidBee.h"

namespace {
// A radius beyond this is no bee's: such a name is answered with every bee.
constexpr float kLargestRadius = 1.0e6f;
// Up to this many bees of a name, PushingPlaces looks at every one of them.
constexpr size_t kWalkAllUpTo = 128;
} // namespace

void BeeNeighbours::Link(Buckets& buckets, int32_t slot, uint32_t bucket)
{
    const size_t s = static_cast<size_t>(slot);
    buckets.bucket[s] = bucket;
    buckets.prev[s] = -1;
    buckets.next[s] = buckets.head[bucket];
    if (buckets.next[s] >= 0)
        buckets.prev[static_cast<size_t>(buckets.next[s])] = slot;
    buckets.head[bucket] = slot;
}

void BeeNeighbours::Unlink(Buckets& buckets, int32_t slot)
{
    const size_t s = static_cast<size_t>(slot);
    const int32_t before = buckets.prev[s];
    const int32_t after = buckets.next[s];
    if (before >= 0)
        buckets.next[static_cast<size_t>(before)] = after;
    else
        buckets.head[buckets.bucket[s]] = after;
    if (after >= 0)
        buckets.prev[static_cast<size_t>(after)] = before;
}

void BeeNeighbours::Gather(Buckets& buckets, const std::vector<BoidBee*>& all)
{
    buckets.bees.assign(all.begin(), all.end());
    const size_t n = buckets.bees.size();
    float largest = 0.0f;
    buckets.everyone = false;
    for (const BoidBee* bee : buckets.bees) {
        const float r = bee->steering.radius;
        if (!(r >= 0.0f && r <= kLargestRadius))
            buckets.everyone = true;
        else
            largest = std::max(largest, r);
    }
    // Two bees push apart within 2 r(asking) + r(other); a cell that wide (and a little more,
    // for the rounding of the division) puts every such pair in neighbouring cells.
    buckets.cellSize = 3.0f * largest + 2.0f;
    uint32_t count = 64;
    while (count < 2 * n)
        count *= 2;
    buckets.mask = count - 1;
    buckets.head.assign(count, -1);
    buckets.next.assign(n, -1);
    buckets.prev.assign(n, -1);
    buckets.bucket.assign(n, 0);
    buckets.x.resize(n);
    buckets.y.resize(n);
    buckets.radius.resize(n);
    for (size_t i = 0; i < n; ++i) {
        BoidBee* bee = buckets.bees[i];
        bee->neighbourSlot = static_cast<int32_t>(i);
        buckets.x[i] = bee->steering.positionX;
        buckets.y[i] = bee->steering.positionY;
        buckets.radius[i] = bee->steering.radius;
        Link(buckets, static_cast<int32_t>(i),
             BucketOf(buckets, Cell(buckets, bee->steering.positionX), Cell(buckets, bee->steering.positionY)));
    }
    buckets.gathered = true;
}

BeeNeighbours::Buckets& BeeNeighbours::Current(const Core::String& name, const std::vector<BoidBee*>& all)
{
    if (m_last == nullptr || !ObjectLookupCache::IsKeptName(m_lastName, name)) {
        m_lastName.assign(name.data(), name.size());
        m_last = &m_byName[m_lastName];
    }
    Buckets& buckets = *m_last;
    const ObjectLookupCache::Stamp stamp = ObjectLookupCache::CurrentStamp();
    if (!buckets.gathered || !(buckets.stamp == stamp) || buckets.frame != m_frame) {
        Gather(buckets, all);
        buckets.stamp = stamp;
        buckets.frame = m_frame;
    }
    return buckets;
}

void BeeNeighbours::Moved(BoidBee* bee)
{
    const Core::String& name = bee->GetName();
    Buckets* found = nullptr;
    if (m_last != nullptr && ObjectLookupCache::IsKeptName(m_lastName, name)) {
        found = m_last;
    } else {
        auto it = m_byName.find(std::string(name.data(), name.size()));
        if (it == m_byName.end())
            return;
        found = &it->second;
    }
    Buckets& buckets = *found;
    const int32_t slot = bee->neighbourSlot;
    // Buckets that are out of date are gathered again before they answer.
    if (!buckets.gathered || buckets.everyone || slot < 0 || static_cast<size_t>(slot) >= buckets.bees.size() ||
        buckets.bees[static_cast<size_t>(slot)] != bee)
        return;
    buckets.x[static_cast<size_t>(slot)] = bee->steering.positionX;
    buckets.y[static_cast<size_t>(slot)] = bee->steering.positionY;
    buckets.radius[static_cast<size_t>(slot)] = bee->steering.radius;
    const uint32_t b =
        BucketOf(buckets, Cell(buckets, bee->steering.positionX), Cell(buckets, bee->steering.positionY));
    if (b == buckets.bucket[static_cast<size_t>(slot)])
        return;
    Unlink(buckets, slot);
    Link(buckets, slot, b);
}

void BeeNeighbours::PushingPlaces(const BoidBee& self, const std::vector<BoidBee*>& all, std::vector<float>& places)
{
    places.clear();
    const SteeringMotion& me = self.steering;
    Buckets& buckets = Current(self.GetName(), all);
    if (buckets.everyone) {
        // Every bee is read as it stands; the test is the one the buckets apply below.
        for (const BoidBee* other : buckets.bees) {
            const float ox = other->steering.positionX;
            const float oy = other->steering.positionY;
            if (other != &self && !(ox == me.positionX && oy == me.positionY) &&
                me.IsWithinDistance(ox, oy, 2.0f * me.radius + other->steering.radius)) {
                places.push_back(ox);
                places.push_back(oy);
            }
        }
        return;
    }
    // The same sums as SteeringMotion::IsWithinDistance, term for term.
    const float px = me.positionX;
    const float py = me.positionY;
    const float twice = 2.0f * me.radius;
    auto pushes = [&](size_t s) {
        const float ox = buckets.x[s];
        const float oy = buckets.y[s];
        if (buckets.bees[s] == &self || (ox == px && oy == py))
            return false;
        const float reach = twice + buckets.radius[s];
        const float dx = ox - px;
        const float dy = oy - py;
        return dx * dx + dy * dy <= reach * reach;
    };
    const size_t n = buckets.bees.size();
    if (n <= kWalkAllUpTo) {
        // Few bees: one pass over the kept places costs less than the buckets' walk and sort,
        // and it goes in list order by itself.
        size_t s = 0;
#if defined(__SSE2__)
        // Four bees at a time: each lane does the scalar test's own single-precision steps
        // (packed IEEE arithmetic rounds lane by lane as scalar does), and a comparison with
        // a number that is not one fails in both. Only the few bees that pass are looked at
        // one by one.
        const __m128 vx = _mm_set1_ps(px);
        const __m128 vy = _mm_set1_ps(py);
        const __m128 vtwice = _mm_set1_ps(twice);
        for (; s + 4 <= n; s += 4) {
            const __m128 ox = _mm_loadu_ps(&buckets.x[s]);
            const __m128 oy = _mm_loadu_ps(&buckets.y[s]);
            const __m128 reach = _mm_add_ps(vtwice, _mm_loadu_ps(&buckets.radius[s]));
            const __m128 dx = _mm_sub_ps(ox, vx);
            const __m128 dy = _mm_sub_ps(oy, vy);
            const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
            const __m128 within = _mm_cmple_ps(d2, _mm_mul_ps(reach, reach));
            const __m128 sameSpot = _mm_and_ps(_mm_cmpeq_ps(ox, vx), _mm_cmpeq_ps(oy, vy));
            int mask = _mm_movemask_ps(_mm_andnot_ps(sameSpot, within));
            for (size_t lane = 0; mask != 0; ++lane, mask >>= 1)
                if ((mask & 1) != 0 && buckets.bees[s + lane] != &self) {
                    places.push_back(buckets.x[s + lane]);
                    places.push_back(buckets.y[s + lane]);
                }
        }
#endif
        for (; s < n; ++s)
            if (pushes(s)) {
                places.push_back(buckets.x[s]);
                places.push_back(buckets.y[s]);
            }
        return;
    }
    // List order: the pushes add up as a walk over the whole list adds them.
    SlotsAround(buckets, px, py, pushes);
    for (int32_t slot : m_slots) {
        places.push_back(buckets.x[static_cast<size_t>(slot)]);
        places.push_back(buckets.y[static_cast<size_t>(slot)]);
    }
}
