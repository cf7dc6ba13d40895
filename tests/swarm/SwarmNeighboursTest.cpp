// The look-ups the swarm leans on every frame: answers by name that are kept between calls
// must follow every change of the layers' name lists at once, and the neighbour buckets must
// hand a bee every flock mate it can push, in the name list's order, wherever the bees fly.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "SwarmTestSupport.h"
#include "game/Velmora_BeeNeighbours.h"
#include "game/Velmora_ObjectLookup.h"

namespace {

class SwarmNeighbours : public SwarmLevelTest {
protected:
    // Every bee of the list within pushing distance of a bee of radius `radius` at (x, y), in
    // list order: what a walk over the whole list finds.
    static std::vector<BoidBee*> InReach(const std::vector<BoidBee*>& all, float x, float y, float radius)
    {
        std::vector<BoidBee*> found;
        SteeringMotion probe(x, y, radius, 3.0f);
        for (BoidBee* bee : all)
            if (probe.IsWithinDistance(bee->steering.positionX, bee->steering.positionY,
                                       2.0f * radius + bee->steering.radius))
                found.push_back(bee);
        return found;
    }

    // The buckets' answer for (x, y), checked against the walk over the whole list: it holds
    // every bee in reach, and its bees come in list order.
    void ExpectNearHoldsEveryBeeInReach(float x, float y)
    {
        SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
        const std::vector<BoidBee*>& all = ObjectsByName<BoidBee>(Core::String("bee"));
        std::vector<BoidBee*> near;
        Level().beeNeighbours.Near(Core::String("bee"), all, x, y, near);
        const std::vector<BoidBee*> expected = InReach(all, x, y, BoidBee::kRadius);
        EXPECT_EQ(InReach(near, x, y, BoidBee::kRadius), expected);
        // List order: each bee handed back comes later in the list than the one before.
        size_t at = 0;
        for (BoidBee* bee : near) {
            while (at < all.size() && all[at] != bee)
                ++at;
            ASSERT_LT(at, all.size()) << "a bee out of order or not of the list";
            ++at;
        }
    }

    // The places the buckets hand a bee to keep apart from, checked against a walk over the
    // whole list reading every bee where it stands: the same places in the same order.
    void ExpectPushingPlacesOf(const BoidBee& self)
    {
        const std::vector<BoidBee*>& all = ObjectsByName<BoidBee>(Core::String("bee"));
        const SteeringMotion& me = self.steering;
        std::vector<float> expected;
        for (const BoidBee* other : all) {
            const float ox = other->steering.positionX;
            const float oy = other->steering.positionY;
            if (other != &self && !(ox == me.positionX && oy == me.positionY) &&
                me.IsWithinDistance(ox, oy, 2.0f * me.radius + other->steering.radius)) {
                expected.push_back(ox);
                expected.push_back(oy);
            }
        }
        std::vector<float> places;
        Level().beeNeighbours.PushingPlaces(self, all, places);
        EXPECT_EQ(places, expected) << "bee at " << me.positionX << "," << me.positionY;
    }

    void ExpectEveryBeeSeesItsNeighbours()
    {
        for (BoidBee* bee : Bees()) {
            ExpectNearHoldsEveryBeeInReach(bee->steering.positionX, bee->steering.positionY);
            ExpectPushingPlacesOf(*bee);
        }
    }
};

// A few bees are looked at one by one, many through the buckets: both answer alike.
class SwarmNeighboursOfCount : public SwarmNeighbours, public testing::WithParamInterface<int32_t> { };

// Kept answers: an object queued, renamed or removed is seen by the next look-up of the same
// frame, under the right name and class, and the layers keep their order.
TEST_F(SwarmNeighbours, NameLookupsFollowEveryChangeOfTheNameLists)
{
    SetOpenField(20, 14);
    Start(2);
    Spawn(3, 0.0f, 0.0f);
    RunFrames(1);
    const Core::String probe("probe"), other("renamed");
    ASSERT_EQ(ObjectsByName<BoidBee>(Core::String("bee")).size(), 3u);
    EXPECT_EQ(FindObjectByName<Orvane::Sprite>(probe), nullptr);

    std::vector<Core::RefPtr<Orvane::SpriteAnimation>> none;
    Core::RefPtr<Orvane::Sprite> upper(new ("SwarmNeighboursTest", __LINE__) Orvane::Sprite(none));
    Core::RefPtr<Orvane::Sprite> lower(new ("SwarmNeighboursTest", __LINE__) Orvane::Sprite(none));
    upper->SetName(probe);
    lower->SetName(probe);
    // Queued into layer 1, then layer 0: the look-up lists layer 0's first.
    Add(upper.Get(), 1);
    ASSERT_EQ(FindObjectByName<Orvane::Sprite>(probe), upper.Get());
    Add(lower.Get(), 0);
    EXPECT_EQ(FindObjectByName<Orvane::Sprite>(probe), lower.Get());
    EXPECT_EQ(ObjectsByName<Orvane::Sprite>(probe), (std::vector<Orvane::Sprite*> {lower.Get(), upper.Get()}));
    // Of another class the same name holds nothing.
    EXPECT_TRUE(ObjectsByName<BoidBee>(probe).empty());

    lower->SetName(other);
    EXPECT_EQ(ObjectsByName<Orvane::Sprite>(probe), (std::vector<Orvane::Sprite*> {upper.Get()}));
    EXPECT_EQ(FindObjectByName<Orvane::Sprite>(other), lower.Get());
    upper->Destroy();
    EXPECT_TRUE(ObjectsByName<Orvane::Sprite>(probe).empty());
    RunFrames(1);
    EXPECT_EQ(FindObjectByName<Orvane::Sprite>(other), lower.Get());

    // A bee that dies leaves the bees' list the moment it is renamed.
    std::vector<BoidBee*> bees = Bees();
    ASSERT_EQ(bees.size(), 3u);
    bees[1]->SetName(Core::String("DeadBee"));
    EXPECT_EQ(ObjectsByName<BoidBee>(Core::String("bee")), (std::vector<BoidBee*> {bees[0], bees[2]}));
}

// Bees placed by hand on both sides of cell edges, far apart, on one spot, far from the world's
// origin and at no number at all: the buckets answer what the whole list answers, after every
// frame of flight that follows.
TEST_P(SwarmNeighboursOfCount, BucketsHandBackEveryBeeInPushingReachInListOrder)
{
    const int32_t count = GetParam();
    SetOpenField(30, 20);
    Start(2);
    Level().swarm.maximum = count;
    Spawn(count, 0.0f, 0.0f);
    RunFrames(2);
    std::vector<BoidBee*> bees = Bees();
    ASSERT_EQ(bees.size(), static_cast<size_t>(count));

    // Cells are 26 wide for bees of radius 8; pushing reach is 24.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float places[][2] = {
        {25.9f, 0.0f},   {26.0f, 0.0f},   {49.9f, 0.0f},   {50.0f, 0.0f},   // reach 24 across an edge
        {-0.1f, 0.0f},   {0.0f, -0.1f},   {-24.0f, -0.1f}, {-51.9f, -0.1f}, // below zero
        {0.0f, 23.9f},   {0.0f, 24.0f},   {17.0f, 17.0f},  {-17.0f, 17.0f}, // diagonals
        {300.0f, 0.0f},  {300.0f, 24.0f}, {300.0f, 48.0f}, {324.0f, 24.0f}, {1.0e7f, 1.0e7f}, {1.0e7f + 16.0f, 1.0e7f},
        {-1.0e9f, 0.0f}, {-1.0e9f, 1.0f}, {nan, 0.0f},     {0.0f, nan},
    };
    Game().paused = true; // the bees keep the places the test gives them
    RunFrames(1);
    for (size_t i = 0; i < bees.size(); ++i) {
        const size_t p = i % (sizeof places / sizeof places[0]);
        bees[i]->steering.positionX = places[p][0];
        bees[i]->steering.positionY = places[p][1];
    }
    RunFrames(1); // the level's frame gathers the buckets again
    ExpectEveryBeeSeesItsNeighbours();
    for (const auto& p : places)
        ExpectNearHoldsEveryBeeInReach(p[0] + 1.0f, p[1] - 1.0f);

    // Moves told to the buckets within one frame (as a bee's step tells them): from far cells
    // into one cluster, each bee answered for as it lands.
    for (size_t i = 0; i < bees.size(); ++i) {
        bees[i]->steering.positionX = static_cast<float>(i % 8) * 9.0f - 30.0f;
        bees[i]->steering.positionY = static_cast<float>(i / 8) * 9.0f - 20.0f;
        Level().beeNeighbours.Moved(bees[i]);
        ExpectNearHoldsEveryBeeInReach(bees[i]->steering.positionX, bees[i]->steering.positionY);
        ExpectPushingPlacesOf(*bees[i]);
    }
    ExpectEveryBeeSeesItsNeighbours();

    // In flight, frame after frame.
    Game().paused = false;
    PointAt(150, 80);
    Hold("MouseLeft");
    for (int frame = 0; frame < 40; ++frame) {
        RunFrames(1);
        ExpectEveryBeeSeesItsNeighbours();
        if (HasFatalFailure() || HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, SwarmNeighboursOfCount, testing::Values(40, 160));

} // namespace
