#include "Sim_AutoplayQueen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "Sim_AutoplayShared.h"
#include "Sim_Autoplayer.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_TileMap.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_BoidBeeGroup.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_DestroyableGuard.h"
#include "game/Velmora_Destroyable_Turret.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_QueenBoid.h"
#include "game/Velmora_RuledLevel.h"

namespace {

using AutoplayShared::Distance;
using AutoplayShared::Named;
using AutoplayShared::Standing;

using Cell = Autoplayer::Cell;
using Grid = Autoplayer::Grid;
using Vec = Math::Vector2D;

// A guard sees as far as this (its sight and the queen's size, and a step or two it may
// walk before she passes); a turret shoots at bees this far, and a bullet that misses flies on.
constexpr float kGuardReach = 620.0f;
constexpr float kTurretReach = 540.0f;
// She waits this long at a site before founding the hive: as far as she would have flown.
constexpr float kSiteWait = 90.0f;
// Below this many the swarm fetches bees whatever else waits.
constexpr int32_t kLastBees = 12;
constexpr float kNever = std::numeric_limits<float>::infinity();
// A standing hive in a turret's sight is shot at with its bees (and she comes back to found
// it again): about as pressing as her being seen this far on.
constexpr float kStandingHive = 400.0f;
// Guards she meets further on than this are left for later: they walk, and in some levels
// more come.
constexpr float kHorizon = 1500.0f;
constexpr float kShortHorizon = 800.0f;

Vec CellCentre(const GameLevel& level, const Cell& c)
{
    return level.CellToWorld(Vec(static_cast<float>(c.x), static_cast<float>(c.y)));
}

Cell CellOf(const GameLevel& level, const Vec& p)
{
    Cell c;
    level.WorldToCellIndex(p, c.x, c.y);
    return c;
}

void DumpMap(const GameLevel& level, const Grid& grid)
{
    std::vector<std::string> rows(static_cast<size_t>(grid.rows), std::string(static_cast<size_t>(grid.columns), '.'));
    for (int y = 0; y < grid.rows; ++y)
        for (int x = 0; x < grid.columns; ++x)
            if (grid.Blocked(x, y))
                rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    auto mark = [&](const char* name, char c) {
        for (Orvane::GameObject* o : Named(level, name)) {
            const Cell at = CellOf(level, o->GetPosition());
            std::fprintf(stderr, "obj %s %c %.0f,%.0f cell %d,%d\n", name, c, o->GetPositionX(), o->GetPositionY(),
                         at.x, at.y);
            if (!grid.Blocked(at.x, at.y) || grid.columns > 0)
                if (at.x >= 0 && at.y >= 0 && at.x < grid.columns && at.y < grid.rows)
                    rows[static_cast<size_t>(at.y)][static_cast<size_t>(at.x)] = c;
        }
    };
    mark("patrol", 'p');
    mark("spawnpoint", 'r');
    mark("power", 'P');
    mark("spawn", 'S');
    mark("enemy", 'E');
    mark("turret", 'T');
    mark("queen", 'Q');
    mark("beestartingpoint", 'B');
    for (int y = 0; y < grid.rows; ++y)
        std::fprintf(stderr, "%3d %s\n", y, rows[static_cast<size_t>(y)].c_str());
}

} // namespace

struct QueenTactics::State {
    struct Stop {
        Vec at;
        float travelled; // how far she flies (a wait counted as flight) before she is there
        bool site;       // a hive is founded here
    };
    void ReadGrid(const GameLevel& level, const Vec& queen);
    void PlanItinerary(const GameLevel& level, const QueenBoid& queen);
    // How far she flies before `looker` sees her within `reach` (infinity: never).
    float Exposure(const GameLevel& level, const Vec& looker, float reach) const;
    // How far she flies before a hive `looker` sees within `reach` stands (hives standing
    // now count as soon); infinity: never.
    float HiveExposure(const GameLevel& level, const Vec& looker, float reach) const;
    bool ClearLine(const GameLevel& level, const Vec& a, const Vec& b) const;
    bool Steer(const GameLevel& level, const Vec& from, const Vec& goal, Vec& target);
    bool Decide(const GameLevel& level, const Vec& swarm, int64_t levelFrame, Vec& target, bool& attack);
    bool InTurretReach(const GameLevel& level, const Vec& p) const;
    const Orvane::GameObject* NearestGuard(const GameLevel& level, const Vec& swarm) const;
    // Toward the nearest bees a hive holds that the swarm can reach; false when there are none.
    bool Gather(const GameLevel& level, const Vec& swarm, Vec& target);

    Grid m_grid;
    std::vector<Stop> m_itinerary;
    // The last route and where it led, kept to while it is about as good.
    std::vector<Cell> m_route;
    Cell m_routeGoal {-1, -1};
    // The guard or turret being stung.
    const void* m_threat = nullptr;
    bool m_gathering = false;
    int32_t m_lastHealth = 0;
    int64_t m_lastFrame = 0;
    // How many bees are thin, full and strong, how far ahead she is looked at, how far off
    // her the swarm waits, how far ahead it is led.
    AutoplayShared::Plan m_plan;
};

QueenTactics::QueenTactics() : m_state(new State) { }
QueenTactics::~QueenTactics() = default;
QueenTactics::QueenTactics(const QueenTactics& other) : m_state(new State(*other.m_state)) { }

QueenTactics& QueenTactics::operator=(const QueenTactics& other)
{
    if (this != &other)
        *m_state = *other.m_state;
    return *this;
}

void QueenTactics::SetPlan(const AutoplayShared::Plan& plan)
{
    m_state->m_plan = plan;
}

void QueenTactics::ForgetObjects()
{
    m_state->m_threat = nullptr;
}

bool QueenTactics::Decide(const GameLevel& level, const Vec& swarm, int64_t levelFrame, Vec& target, bool& attack)
{
    return m_state->Decide(level, swarm, levelFrame, target, attack);
}

float QueenTactics::State::HiveExposure(const GameLevel& level, const Vec& looker, float reach) const
{
    float first = kNever;
    for (Orvane::GameObject* hive : Named(level, "hive"))
        if (Distance(hive->GetPosition(), looker) < reach && level.HasLineOfSight(hive->GetPosition(), looker))
            first = kStandingHive;
    for (const Stop& stop : m_itinerary)
        if (stop.site && stop.travelled < first && Distance(stop.at, looker) < reach &&
            level.HasLineOfSight(stop.at, looker))
            return stop.travelled;
    return first;
}

bool QueenTactics::State::ClearLine(const GameLevel& level, const Vec& a, const Vec& b) const
{
    // The swarm is a cloud some 40 units across: the line and two beside it stay off walls.
    const float length = Distance(a, b);
    const int steps = std::max(1, static_cast<int>(length / 12.0f));
    const float nx = length > 0.0f ? -(b.y - a.y) / length : 0.0f;
    const float ny = length > 0.0f ? (b.x - a.x) / length : 0.0f;
    for (float side : {-8.0f, 0.0f, 8.0f})
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            const Cell c = CellOf(level, Vec(a.x + (b.x - a.x) * t + nx * side, a.y + (b.y - a.y) * t + ny * side));
            if (m_grid.Blocked(c.x, c.y))
                return false;
        }
    return true;
}

bool QueenTactics::State::Steer(const GameLevel& level, const Vec& from, const Vec& goal, Vec& target)
{
    if (ClearLine(level, from, goal) &&
        Distance(from, goal) < GameLevel::kCellSize * static_cast<float>(m_plan.lead + 1)) {
        target = goal;
        return true;
    }
    const Cell a = CellOf(level, from);
    const Cell b = CellOf(level, goal);
    m_grid.preferred.assign(m_grid.blocked.size(), 0);
    if (b == m_routeGoal)
        for (const Cell& c : m_route)
            m_grid.preferred[static_cast<size_t>(c.y * m_grid.columns + c.x)] = 1;
    const std::vector<Cell> route = Autoplayer::PlanRoute(m_grid, a, b);
    m_grid.preferred.clear();
    if (route.empty())
        return false;
    m_route = route;
    m_routeGoal = b;
    // The farthest cell a few ahead that the swarm sees in a clear line; at worst the next one.
    size_t pick = std::min<size_t>(1, route.size() - 1);
    for (size_t i = 1; i < route.size() && i <= m_plan.lead; ++i)
        if (ClearLine(level, from, CellCentre(level, route[i])))
            pick = i;
    if (pick + 1 >= route.size() && ClearLine(level, from, goal))
        target = goal;
    else
        target = CellCentre(level, route[pick]);
    return true;
}

void QueenTactics::State::ReadGrid(const GameLevel& level, const Vec& queen)
{
    m_grid.columns = level.tileMap != nullptr ? static_cast<int>(level.tileMap->GetColumnsCount()) : 0;
    m_grid.rows = level.tileMap != nullptr ? static_cast<int>(level.tileMap->GetRowsCount()) : 0;
    m_grid.columns = std::min(m_grid.columns, static_cast<int>(WalkabilityGrid::kSize));
    m_grid.rows = std::min(m_grid.rows, static_cast<int>(WalkabilityGrid::kSize));
    const size_t n = static_cast<size_t>(m_grid.columns * m_grid.rows);
    m_grid.blocked.assign(n, 0);
    m_grid.danger.assign(n, 0);
    std::vector<Vec> turrets;
    for (Orvane::GameObject* o : Named(level, "turret"))
        if (Standing(o))
            turrets.push_back(o->GetPosition());
    std::vector<Vec> guards;
    for (Orvane::GameObject* o : Named(level, "enemy"))
        if (Standing(o) && o != m_threat)
            guards.push_back(o->GetPosition());
    for (int y = 0; y < m_grid.rows; ++y)
        for (int x = 0; x < m_grid.columns; ++x) {
            const size_t i = static_cast<size_t>(y * m_grid.columns + x);
            m_grid.blocked[i] = level.grid.IsBlocked(x, y) ? 1 : 0;
            const Vec c = CellCentre(level, Cell {x, y});
            // In a standing turret's sight the swarm draws its bullets; near the queen, the
            // shots meant for the swarm fly at her.
            for (const Vec& t : turrets)
                if (Distance(c, t) < 520.0f && level.HasLineOfSight(c, t))
                    m_grid.danger[i] = static_cast<uint16_t>(m_grid.danger[i] + 60);
            // A guard that sees the swarm grows wary and fires at her too when she comes by.
            for (const Vec& g : guards)
                if (Distance(c, g) < 400.0f && level.HasLineOfSight(c, g))
                    m_grid.danger[i] = static_cast<uint16_t>(m_grid.danger[i] + 30);
            if (Distance(c, queen) < 200.0f)
                m_grid.danger[i] = static_cast<uint16_t>(m_grid.danger[i] + 80);
        }
}

void QueenTactics::State::PlanItinerary(const GameLevel& level, const QueenBoid& queen)
{
    m_itinerary.clear();
    Vec at = queen.GetPosition();
    float travelled = 0.0f;
    auto add = [&](const Vec& p) {
        travelled += Distance(at, p);
        at = p;
        m_itinerary.push_back(Stop {p, travelled, false});
    };
    m_itinerary.push_back(Stop {at, 0.0f, false});
    std::vector<const Orvane::GameObject*> sites;
    for (Orvane::GameObject* o : Named(level, "spawn"))
        if (o->GetVisible())
            sites.push_back(o);
    const Orvane::GameObject* current = queen.GetTargetSite();
    if (current != nullptr && current->GetVisible()) {
        const PathWaypointList& path = queen.GetPath();
        for (size_t i = queen.GetCurrentWaypoint(); i < path.size(); ++i)
            add(Vec(path[i].x, path[i].y));
        add(current->GetPosition());
        m_itinerary.back().site = true;
        travelled += kSiteWait;
        sites.erase(std::remove(sites.begin(), sites.end(), current), sites.end());
    }
    // The rest in the order she takes them: always the nearest left, on a route of free cells.
    while (!sites.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < sites.size(); ++i) {
            const float a = Distance(at, sites[i]->GetPosition());
            const float b = Distance(at, sites[best]->GetPosition());
            if (a < b)
                best = i;
        }
        const Vec site = sites[best]->GetPosition();
        const std::vector<Cell> route = Autoplayer::PlanRoute(m_grid, CellOf(level, at), CellOf(level, site));
        for (size_t i = 1; i + 1 < route.size(); ++i)
            add(CellCentre(level, route[i]));
        add(site);
        m_itinerary.back().site = true;
        travelled += kSiteWait;
        sites.erase(sites.begin() + static_cast<std::ptrdiff_t>(best));
    }
}

float QueenTactics::State::Exposure(const GameLevel& level, const Vec& looker, float reach) const
{
    for (const Stop& stop : m_itinerary)
        if (Distance(stop.at, looker) < reach && level.HasLineOfSight(stop.at, looker))
            return stop.travelled;
    return std::numeric_limits<float>::infinity();
}

bool QueenTactics::State::InTurretReach(const GameLevel& level, const Vec& p) const
{
    for (Orvane::GameObject* o : Named(level, "turret"))
        if (Standing(o) && Distance(o->GetPosition(), p) < kTurretReach && level.HasLineOfSight(p, o->GetPosition()))
            return true;
    return false;
}

const Orvane::GameObject* QueenTactics::State::NearestGuard(const GameLevel& level, const Vec& swarm) const
{
    const Orvane::GameObject* nearest = nullptr;
    for (Orvane::GameObject* o : Named(level, "enemy"))
        if (Standing(o) &&
            (nearest == nullptr || Distance(o->GetPosition(), swarm) < Distance(nearest->GetPosition(), swarm)))
            nearest = o;
    return nearest;
}

bool QueenTactics::State::Gather(const GameLevel& level, const Vec& swarm, Vec& target)
{
    const BoidBee* nearest = nullptr;
    float nearestDistance = 0.0f;
    std::vector<Orvane::GameObject*> objects;
    level.GetGameObjects(objects);
    for (Orvane::GameObject* o : objects) {
        const BoidBee* bee = dynamic_cast<const BoidBee*>(o);
        if (bee == nullptr || bee->IsDead() || bee->GetSpawnGroup() == nullptr)
            continue;
        const BoidBeeGroup* group = bee->GetSpawnGroup();
        const bool held = group != &level.swarm && group->holding && group->gatherable && !group->released;
        if (!held && !bee->IsStraying())
            continue;
        const float d = Distance(bee->GetPosition(), swarm);
        if (d > 1600.0f || (nearest != nullptr && d >= nearestDistance))
            continue;
        const std::vector<Cell> route =
            Autoplayer::PlanRoute(m_grid, CellOf(level, swarm), CellOf(level, bee->GetPosition()));
        if (route.empty() || route.size() > 36)
            continue;
        nearest = bee;
        nearestDistance = d;
    }
    if (nearest == nullptr)
        return false;
    const Vec p = nearest->GetPosition();
    if (Distance(swarm, p) < 200.0f && ClearLine(level, swarm, p)) {
        target = p;
        return true;
    }
    return Steer(level, swarm, p, target);
}

bool QueenTactics::State::Decide(const GameLevel& level, const Vec& swarm, int64_t levelFrame, Vec& target,
                                 bool& attack)
{
    const RuledLevel* ruled = dynamic_cast<const RuledLevel*>(&level);
    // Only where guards and turrets see the queen and her hives does the way she goes decide
    // what the swarm clears first.
    if (ruled == nullptr || !ruled->GetRules().spawnsQueen || !ruled->GetRules().sensesQueenAndHive)
        return false;
    const QueenBoid* queen = nullptr;
    for (Orvane::GameObject* o : Named(level, "queen"))
        if ((queen = dynamic_cast<const QueenBoid*>(o)) != nullptr)
            break;
    if (queen == nullptr)
        return false;
    if (levelFrame < m_lastFrame) {
        m_route.clear();
        m_routeGoal = Cell {-1, -1};
        m_threat = nullptr;
        m_gathering = false;
    }
    m_lastFrame = levelFrame;
    const bool trace = std::getenv("VELMORA_AUTOPLAY_TRACE") != nullptr && levelFrame % 30 == 0;
    const Vec q = queen->GetPosition();
    ReadGrid(level, q);
    if (levelFrame <= 10 && std::getenv("VELMORA_AUTOPLAY_MAP") != nullptr)
        DumpMap(level, m_grid);
    PlanItinerary(level, *queen);

    // The guard she would come into the sight of first on her way is stung before she comes
    // by, and the turret that would see a hive of hers (it shoots at the hive's bees, and the
    // bullets fly on at the hive and at her).
    const Orvane::GameObject* threat = nullptr;
    float threatExposure = kNever;
    float keptExposure = kNever;
    // A turret stands where it is: one that will see a hive of hers is worth stinging any
    // time the swarm is strong enough. Guards walk (and in some levels more come), so only
    // those she meets soon are gone for.
    const Orvane::GameObject* turret = nullptr;
    float turretExposure = kNever;
    // Where guards keep coming, those that would see a standing hive are too many to chase:
    // only those that would see her are.
    const bool guardsReturn = ruled->GetRules().respawnsGuards;
    // While she is in a standing turret's reach the swarm keeps out of it, so no bullet meant
    // for a bee flies at her.
    const bool queenUnderTurret = guardsReturn && InTurretReach(level, q);
    for (const char* name : {"enemy", "turret"})
        for (Orvane::GameObject* o : Named(level, name)) {
            if (!Standing(o))
                continue;
            const bool isTurret = name[0] == 't';
            if (queenUnderTurret && InTurretReach(level, o->GetPosition()))
                continue;
            // Guards fire at her and at the hives they see; turrets at bees, a hive's among them.
            const float seen = isTurret ? kNever : Exposure(level, o->GetPosition(), kGuardReach);
            const float e = isTurret || !guardsReturn
                ? std::min(seen, HiveExposure(level, o->GetPosition(), isTurret ? kTurretReach : kGuardReach))
                : seen;
            if (o == m_threat)
                keptExposure = e;
            const Orvane::GameObject*& best = isTurret ? turret : threat;
            float& bestExposure = isTurret ? turretExposure : threatExposure;
            if (e < bestExposure ||
                (e == bestExposure && best != nullptr &&
                 Distance(o->GetPosition(), swarm) < Distance(best->GetPosition(), swarm))) {
                best = o;
                bestExposure = e;
            }
        }
    const float horizon = (guardsReturn ? kShortHorizon : kHorizon) * m_plan.horizon;
    if (threatExposure > horizon) {
        // None she meets soon: a strong swarm goes on clearing the guards she meets later
        // (and where standing guards are all that stop a win, every one of them).
        if (level.swarm.count < m_plan.strongSwarm)
            threat = nullptr;
        else if (threat == nullptr)
            threat = NearestGuard(level, swarm);
        // A turret is still weighed against when she meets that guard.
        if (threat != nullptr)
            threatExposure = horizon;
    }
    // A turret costs bees: it is taken on by a full swarm, or when she nears it; a swarm
    // worn thin by one leaves it to fetch more.
    const bool strong = level.swarm.count >= (turret == m_threat ? m_plan.thinSwarm / 2 : m_plan.fullSwarm);
    if (turret != nullptr && turretExposure < threatExposure && (strong || turretExposure < 600.0f) && !guardsReturn) {
        threat = turret;
        threatExposure = turretExposure;
    }
    // The one being stung is kept unless another is met clearly sooner.
    if (keptExposure < kNever && keptExposure < threatExposure + 300.0f && (m_threat != turret || strong)) {
        threat = static_cast<const Orvane::GameObject*>(m_threat);
        threatExposure = keptExposure;
    }
    m_threat = threat;
    attack = false;
    bool steered = false;

    // A thin swarm takes on bees from the hives she founded while there is time: frames
    // before she is seen against frames to fly there (bees fly about five times her speed).
    const float slack =
        threat == nullptr ? kNever : threatExposure / QueenBoid::kSpeed - Distance(swarm, threat->GetPosition()) / 6.0f;
    const bool engaged = threat != nullptr && Distance(swarm, threat->GetPosition()) < 350.0f;
    if (!engaged && level.swarm.count < m_plan.thinSwarm && slack > 600.0f)
        m_gathering = true;
    // A swarm with no bee left loses the level: a handful fetches more whatever waits.
    if (guardsReturn && level.swarm.count < kLastBees)
        m_gathering = true;
    if ((engaged || level.swarm.count >= m_plan.fullSwarm || slack < 300.0f) &&
        (!guardsReturn || level.swarm.count >= kLastBees))
        m_gathering = false;
    // Where guards keep coming the swarm stays by her: it fetches bees far from her only when
    // it is about to run out.
    if (guardsReturn && level.swarm.count >= kLastBees && Distance(swarm, q) > 700.0f)
        m_gathering = false;
    if (m_gathering)
        steered = Gather(level, swarm, target);
    m_gathering = m_gathering && steered;
    if (!steered && threat != nullptr) {
        Vec t = threat->GetPosition();
        // A pointer on a generator has the swarm sting the generator, not the guard beside
        // it: it is kept just off the generator, on the guard's side.
        for (Orvane::GameObject* o : Named(level, "power")) {
            const Destroyable* power = dynamic_cast<const Destroyable*>(o);
            const float keep = power != nullptr ? power->GetHitRadius() + 16.0f : 0.0f;
            const float d = Distance(t, o->GetPosition());
            if (power != nullptr && power->IsTargetable() && d < keep) {
                const Vec from = d > 1.0f ? Vec((t.x - o->GetPositionX()) / d, (t.y - o->GetPositionY()) / d)
                                          : Vec((swarm.x - t.x) / std::max(1.0f, Distance(swarm, t)),
                                                (swarm.y - t.y) / std::max(1.0f, Distance(swarm, t)));
                t = Vec(o->GetPositionX() + from.x * keep, o->GetPositionY() + from.y * keep);
            }
        }
        if (Distance(swarm, t) < 140.0f && ClearLine(level, swarm, t)) {
            target = t;
            steered = true;
        } else {
            steered = Steer(level, swarm, t, target);
        }
        attack = Distance(swarm, t) < 350.0f;
    }
    if (!steered && level.swarm.count < level.swarm.maximum)
        steered = Gather(level, swarm, target);
    if (!steered) {
        // Nothing to do: wait behind her, off her way, at the hive founded last or where the
        // swarm is once it is clear of her.
        const Orvane::GameObject* hive = nullptr;
        for (Orvane::GameObject* o : Named(level, "hive"))
            if (hive == nullptr || Distance(o->GetPosition(), swarm) < Distance(hive->GetPosition(), swarm))
                hive = o;
        if (queenUnderTurret && InTurretReach(level, swarm)) {
            // Out of the turret's reach, the nearest free cell well away from her.
            Vec best = swarm;
            float bestDistance = kNever;
            for (int y = 0; y < m_grid.rows; ++y)
                for (int x = 0; x < m_grid.columns; ++x) {
                    const Vec c = CellCentre(level, Cell {x, y});
                    if (m_grid.Blocked(x, y) || Distance(c, q) < 400.0f || Distance(c, swarm) >= bestDistance ||
                        InTurretReach(level, c))
                        continue;
                    best = c;
                    bestDistance = Distance(c, swarm);
                }
            if (bestDistance < kNever)
                steered = Steer(level, swarm, best, target);
        }
        if (!steered && guardsReturn) {
            // Best a little ahead of her on her way, to meet the guards coming before she does.
            for (const Stop& stop : m_itinerary)
                if (stop.travelled >= m_plan.escort) {
                    if (!InTurretReach(level, stop.at))
                        steered = Distance(stop.at, swarm) < 48.0f ? (target = swarm, true)
                                                                   : Steer(level, swarm, stop.at, target);
                    break;
                }
        }
        if (!steered && guardsReturn) {
            // Where guards keep coming she is escorted close: the swarm waits a little way off
            // her, on its own side, out of turrets' reach, to be at the next guard in time.
            Vec best = swarm;
            float bestScore = kNever;
            for (int y = 0; y < m_grid.rows; ++y)
                for (int x = 0; x < m_grid.columns; ++x) {
                    const Vec c = CellCentre(level, Cell {x, y});
                    const float score = std::fabs(Distance(c, q) - m_plan.escort) + 0.5f * Distance(c, swarm);
                    if (m_grid.Blocked(x, y) || score >= bestScore || InTurretReach(level, c))
                        continue;
                    best = c;
                    bestScore = score;
                }
            if (bestScore < kNever)
                steered = Distance(best, swarm) < 48.0f ? (target = swarm, true) : Steer(level, swarm, best, target);
        }
        if (steered) {
        } else if (hive != nullptr && Distance(hive->GetPosition(), q) > 300.0f &&
                   !(queenUnderTurret && InTurretReach(level, hive->GetPosition())))
            steered = Steer(level, swarm, hive->GetPosition(), target);
        else if (Distance(swarm, q) > 300.0f) {
            target = swarm;
            steered = true;
        } else {
            // Away from her.
            const float d = std::max(1.0f, Distance(swarm, q));
            const Vec away(swarm.x + (swarm.x - q.x) * 200.0f / d, swarm.y + (swarm.y - q.y) * 200.0f / d);
            const Cell c = CellOf(level, away);
            steered = !m_grid.Blocked(c.x, c.y) && Steer(level, swarm, away, target);
        }
    }
    // Guards close by are stung rather than left to shoot at the swarm's back, unless the
    // swarm is on its way to one far off.
    const bool travelling = threat != nullptr && Distance(threat->GetPosition(), swarm) > 500.0f && guardsReturn;
    for (Orvane::GameObject* o : Named(level, "enemy"))
        if (Standing(o) && Distance(o->GetPosition(), swarm) < 220.0f && !travelling)
            attack = true;
    if (std::getenv("VELMORA_AUTOPLAY_TRACE") != nullptr && queen->GetHealth() < m_lastHealth) {
        std::fprintf(stderr, "hurt %lld %d at %.0f,%.0f swarm %.0f n %d:", static_cast<long long>(levelFrame),
                     queen->GetHealth(), q.x, q.y, static_cast<double>(Distance(swarm, q)), level.swarm.count);
        for (const char* name : {"enemy", "turret"})
            for (Orvane::GameObject* o : Named(level, name))
                if (Standing(o) && Distance(o->GetPosition(), q) < 700.0f)
                    std::fprintf(stderr, " %s %.0f los %d", name, static_cast<double>(Distance(o->GetPosition(), q)),
                                 level.HasLineOfSight(q, o->GetPosition()) ? 1 : 0);
        // What hit her: a turret's bullet takes far more of her health than a guard's fireball
        // (100 for every frame it overlaps her, so one bullet often takes 300 to 800).
        for (const char* name : {"bullet", "fireball"})
            for (Orvane::GameObject* o : Named(level, name))
                if (Distance(o->GetPosition(), q) < 80.0f)
                    std::fprintf(stderr, " shot %s", name);
        std::fprintf(stderr, "\n");
    }
    m_lastHealth = queen->GetHealth();
    if (trace)
        for (Orvane::GameObject* o : Named(level, "turret"))
            std::fprintf(stderr, "  turret %.0f,%.0f standing %d life %.0f hive %.0f under %d\n", o->GetPositionX(),
                         o->GetPositionY(), Standing(o) ? 1 : 0,
                         dynamic_cast<const Destroyable_Turret*>(o) != nullptr
                             ? static_cast<double>(dynamic_cast<const Destroyable_Turret*>(o)->GetLife())
                             : 0.0,
                         static_cast<double>(HiveExposure(level, o->GetPosition(), kTurretReach)),
                         queenUnderTurret ? 1 : 0);
    // Where the guards stand ("!" for an alert one): what a lost run's queen ran into.
    if (trace && levelFrame % 150 == 0) {
        std::fprintf(stderr, "guards %lld:", static_cast<long long>(levelFrame));
        for (Orvane::GameObject* o : Named(level, "enemy"))
            if (Standing(o))
                if (const DestroyableGuard* guard = dynamic_cast<const DestroyableGuard*>(o))
                    std::fprintf(stderr, " %.0f,%.0f%s", o->GetPositionX(), o->GetPositionY(),
                                 guard->GetAwareness() == GuardMood::kAlert ? "!" : "");
        std::fprintf(stderr, "\n");
    }
    if (trace)
        std::fprintf(stderr,
                     "queen %lld health %d at %.0f,%.0f threat %s %.0f,%.0f exposure %.0f swarm %.0f,%.0f n %d\n",
                     static_cast<long long>(levelFrame), queen->GetHealth(), q.x, q.y,
                     threat != nullptr ? threat->GetName().c_str() : "-", threat ? threat->GetPositionX() : 0.0f,
                     threat ? threat->GetPositionY() : 0.0f, static_cast<double>(threatExposure), swarm.x, swarm.y,
                     level.swarm.count);
    // The pointer never rests on the panel in the window's lower left corner: a press there
    // is the panel's (its pause button pauses the game).
    for (Orvane::GameObject* o : Named(level, "camera01"))
        if (steered && target.x - o->GetPositionX() < -290.0f && target.y - o->GetPositionY() < -160.0f)
            target = Vec(target.x, o->GetPositionY() - 160.0f);
    return steered;
}
