#pragma once
// BeeNeighbours: the bees of each name bucketed by where they fly, so a bee keeping apart from
// its flock mates looks at the few bees near it and not at every bee of its name.
//
// The buckets are a hash of square cells at least as wide as the farthest two bees can be and
// still push each other apart, so every bee that can push lies in the nine cells around the
// asking bee. Those bees are handed back in the order the name look-up lists them, and the
// caller applies its own distance test: the pushes add up in the very same order as a walk
// over the whole list, to the last bit.
//
// Next to the buckets each bee's place and radius are kept in flat arrays, so the pair test
// reads a few hundred bytes and not one scattered bee object per pair; with few bees of a name
// one pass over those arrays beats the buckets' walk and sort.
//
// The buckets follow the bees: a bee tells them when it moved (Moved). They are gathered
// again when the name's list changed and once every level frame (Touch), which also catches
// a bee placed by other code between frames.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Core_String.h"
#include "game/Velmora_ObjectLookup.h"

class BoidBee;

class BeeNeighbours {
public:
    // The level's frame begins: every name's buckets are gathered again at their next use.
    void Touch() { ++m_frame; }

    // The bees of `name` that may lie within pushing distance of (x, y) and that keep(bee)
    // accepts, in the name's list order, into `near` (emptied first). `all` is the name's
    // whole list, as the look-up answers it now. Asking keep first means only the few bees
    // that pass are put in order.
    template <class Keep>
    void Near(const Core::String& name, const std::vector<BoidBee*>& all, float x, float y, Keep keep,
              std::vector<BoidBee*>& near)
    {
        near.clear();
        Buckets& buckets = Current(name, all);
        if (buckets.everyone) {
            for (BoidBee* bee : buckets.bees)
                if (keep(bee))
                    near.push_back(bee);
            return;
        }
        SlotsAround(buckets, x, y, [&](size_t slot) { return keep(buckets.bees[slot]); });
        for (int32_t slot : m_slots)
            near.push_back(buckets.bees[static_cast<size_t>(slot)]);
    }
    void Near(const Core::String& name, const std::vector<BoidBee*>& all, float x, float y, std::vector<BoidBee*>& near)
    {
        Near(
            name, all, x, y, [](const BoidBee*) { return true; }, near);
    }

    // Where the bees of `self`'s name that push it apart stand, as (x, y) pairs in the name's
    // list order, into `places` (emptied first): every other bee within 2 r(self) + r(other)
    // that is not on self's very spot. The buckets keep each bee's place and radius next to
    // one another, so this reads no bee. `all` is the name's whole list, as for Near.
    void PushingPlaces(const BoidBee& self, const std::vector<BoidBee*>& all, std::vector<float>& places);

    // The bee's steering position (or radius) changed.
    void Moved(BoidBee* bee);

private:
    struct Buckets {
        ObjectLookupCache::Stamp stamp;
        uint64_t frame = 0;
        bool gathered = false;
        // Bees too odd to bucket (a radius that is not a small finite number): every bee is
        // handed back.
        bool everyone = false;
        float cellSize = 1.0f;
        uint32_t mask = 0;
        std::vector<BoidBee*> bees;
        // Each bee's steering place and radius, by slot: copied when gathered and on every move
        // told to Moved.
        std::vector<float> x;
        std::vector<float> y;
        std::vector<float> radius;
        std::vector<int32_t> head; // first bee of each bucket, -1 when empty
        std::vector<int32_t> next;
        std::vector<int32_t> prev;
        std::vector<uint32_t> bucket;
    };

    // The name's buckets, gathered again first when they are out of date.
    Buckets& Current(const Core::String& name, const std::vector<BoidBee*>& all);
    void Gather(Buckets& buckets, const std::vector<BoidBee*>& all);
    static int32_t Cell(const Buckets& buckets, float v)
    {
        // Cells are clamped well inside the int32 range, so the cells either side stay
        // numbers; a position that is not a number sits in the lowest cell (it is within no
        // distance of anything, so where it sits does not matter).
        constexpr float kLimit = static_cast<float>(1 << 28);
        const float c = std::floor(v / buckets.cellSize);
        if (!(c > -kLimit))
            return -(1 << 28);
        if (c > kLimit)
            return 1 << 28;
        return static_cast<int32_t>(c);
    }
    static uint32_t BucketOf(const Buckets& buckets, int32_t cx, int32_t cy)
    {
        const uint32_t h = static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u;
        return (h ^ (h >> 15)) & buckets.mask;
    }
    // The slots of the nine cells around (x, y) that keep(slot) accepts, into m_slots in the
    // name's list order. Two of the nine cells may share a bucket; its bees are taken once.
    template <class KeepSlot> void SlotsAround(const Buckets& buckets, float x, float y, KeepSlot keep)
    {
        m_slots.clear();
        const int32_t cx = Cell(buckets, x);
        const int32_t cy = Cell(buckets, y);
        uint32_t seen[9];
        int32_t seenCount = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const uint32_t b = BucketOf(buckets, cx + dx, cy + dy);
                bool taken = false;
                for (int32_t i = 0; i < seenCount; ++i)
                    taken = taken || seen[i] == b;
                if (taken)
                    continue;
                seen[seenCount++] = b;
                for (int32_t slot = buckets.head[b]; slot >= 0; slot = buckets.next[static_cast<size_t>(slot)])
                    if (keep(static_cast<size_t>(slot)))
                        m_slots.push_back(slot);
            }
        std::sort(m_slots.begin(), m_slots.end());
    }
    void Link(Buckets& buckets, int32_t slot, uint32_t bucket);
    void Unlink(Buckets& buckets, int32_t slot);

    std::unordered_map<std::string, Buckets> m_byName;
    // The last name asked for, so the swarm's many asks for one name skip the hash.
    std::string m_lastName;
    Buckets* m_last = nullptr;
    std::vector<int32_t> m_slots; // scratch of Near and PushingPlaces
    uint64_t m_frame = 1;
};
