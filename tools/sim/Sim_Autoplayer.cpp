#include "Sim_Autoplayer.h"
#include "Sim_AutoplayShared.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <queue>

#include "framework/Orvane_Camera.h"
#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_TileMap.h"
#include "game/Velmora_BoidBee.h"
#include "game/Velmora_Destroyable.h"
#include "game/Velmora_DestroyableGuard.h"
#include "game/Velmora_DestroyablePower.h"
#include "game/Velmora_DoorClass.h"
#include "game/Velmora_GameLevel.h"
#include "game/Velmora_MenuLevel.h"
#include "game/Velmora_MyGame.h"
#include "game/Velmora_QueenBoid.h"
#include "game/Velmora_RuledLevel.h"
#include "game/Velmora_SelectLevel.h"

namespace {

using AutoplayShared::Distance;
using AutoplayShared::Named;
using AutoplayShared::Standing;

constexpr float kCell = GameLevel::kCellSize;
constexpr int64_t kSettleFrames = 8;
// Guards and turrets this near the queen or her next site are cleared before she comes by.
constexpr float kThreatReach = 900.0f;

// Where the swarm's bees are: the group's own centre counts every bee of its name, those a
// spawn point or hive still holds included, so the members are averaged here, twice: the
// second time without the stragglers far from the first mean.
Math::Vector2D SwarmCentre(const GameLevel& level)
{
    std::vector<Math::Vector2D> members;
    std::vector<Orvane::GameObject*> objects;
    level.GetGameObjects(objects);
    for (Orvane::GameObject* o : objects)
        if (const BoidBee* bee = dynamic_cast<const BoidBee*>(o))
            if (bee->GetSpawnGroup() == &level.swarm && !bee->IsDead() && !bee->IsStraying())
                members.push_back(bee->GetPosition());
    if (members.empty())
        return level.swarm.centre;
    auto mean = [&](const Math::Vector2D* around, float radius) {
        double x = 0.0, y = 0.0;
        int n = 0;
        for (const Math::Vector2D& p : members)
            if (around == nullptr || Distance(p, *around) < radius) {
                x += p.x;
                y += p.y;
                ++n;
            }
        return n == 0 ? *around : Math::Vector2D(static_cast<float>(x / n), static_cast<float>(y / n));
    };
    const Math::Vector2D first = mean(nullptr, 0.0f);
    return mean(&first, 160.0f);
}

} // namespace

std::string FormatInputScript(const std::vector<InputEvent>& events)
{
    std::string text;
    for (const InputEvent& e : events) {
        text += std::to_string(e.frame);
        switch (e.type) {
        case InputEvent::Type::kDown:
            text += " down " + e.key;
            break;
        case InputEvent::Type::kUp:
            text += " up " + e.key;
            break;
        case InputEvent::Type::kMove:
            text += " move " + std::to_string(e.x) + " " + std::to_string(e.y);
            break;
        }
        text += "\n";
    }
    return text;
}

void Autoplayer::SetPlan(int number)
{
    m_planNumber = number;
    m_plan = AutoplayShared::PlanFor(number);
    m_queen.SetPlan(m_plan);
}

void Autoplayer::TakeOver(const Autoplayer& other)
{
    // All it remembers comes over; what ties it to its runner, and its plan, stay its own.
    ScriptedInput* const input = m_input;
    std::ostream* const out = m_out;
    const AutoplayShared::Plan plan = m_plan;
    const int planNumber = m_planNumber;
    *this = other;
    m_input = input;
    m_out = out;
    m_plan = plan;
    m_planNumber = planNumber;
    m_generator = nullptr;
    m_queen.ForgetObjects();
    m_queen.SetPlan(m_plan);
}

std::vector<Autoplayer::Cell> Autoplayer::PlanRoute(const Grid& grid, Cell from, Cell to, int* totalCost)
{
    std::vector<Cell> route;
    if (totalCost != nullptr)
        *totalCost = 0;
    if (grid.Blocked(to.x, to.y) || grid.columns <= 0 || grid.rows <= 0)
        return route;
    // A swarm standing in a wall cell (pushed there or a door shut on it) starts from the
    // nearest free cell beside it.
    if (grid.Blocked(from.x, from.y)) {
        bool found = false;
        for (int r = 1; r <= 2 && !found; ++r)
            for (int dy = -r; dy <= r && !found; ++dy)
                for (int dx = -r; dx <= r && !found; ++dx)
                    if (!grid.Blocked(from.x + dx, from.y + dy)) {
                        from = Cell {from.x + dx, from.y + dy};
                        found = true;
                    }
        if (!found)
            return route;
    }
    const int n = grid.columns * grid.rows;
    auto index = [&](int x, int y) { return y * grid.columns + x; };
    // Cells next to a wall cost more: bees veer off walls, and a route hugging them drags the
    // swarm along the wall instead of through the middle of a passage.
    auto cost = [&](int x, int y) {
        int walls = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                walls += grid.Blocked(x + dx, y + dy) ? 1 : 0;
        // A cell between walls on opposite sides is a gap the swarm does not fly through:
        // each bee veers off every wall within a cell's diagonal, and from both sides at once
        // the swarm stalls in front of it. It is taken only where there is no other way.
        auto pinched = [&](int ax, int ay) { return grid.Blocked(x - ax, y - ay) && grid.Blocked(x + ax, y + ay); };
        const bool pinch = pinched(1, 0) || pinched(0, 1) || pinched(1, 1) || pinched(1, -1);
        const int extra = grid.danger.empty() ? 0 : grid.danger[static_cast<size_t>(index(x, y))];
        const int full = 10 + 20 * walls + (pinch ? 400 : 0) + extra;
        const bool kept = !grid.preferred.empty() && grid.preferred[static_cast<size_t>(index(x, y))] != 0;
        return kept ? full / 2 : full;
    };
    std::vector<int> best(static_cast<size_t>(n), std::numeric_limits<int>::max());
    std::vector<int> parent(static_cast<size_t>(n), -1);
    using Entry = std::pair<int, int>; // cost, cell
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    best[static_cast<size_t>(index(from.x, from.y))] = 0;
    open.push({0, index(from.x, from.y)});
    const int goal = index(to.x, to.y);
    while (!open.empty()) {
        const Entry e = open.top();
        open.pop();
        if (e.first != best[static_cast<size_t>(e.second)])
            continue;
        if (e.second == goal)
            break;
        const int x = e.second % grid.columns, y = e.second / grid.columns;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || grid.Blocked(x + dx, y + dy))
                    continue;
                // No cutting a wall's corner: both side cells of a diagonal step are free.
                if (dx != 0 && dy != 0 && (grid.Blocked(x + dx, y) || grid.Blocked(x, y + dy)))
                    continue;
                const int step = cost(x + dx, y + dy) * ((dx != 0 && dy != 0) ? 14 : 10) / 10;
                const int c = e.first + step;
                const size_t i = static_cast<size_t>(index(x + dx, y + dy));
                if (c < best[i]) {
                    best[i] = c;
                    parent[i] = e.second;
                    open.push({c, static_cast<int>(i)});
                }
            }
    }
    if (best[static_cast<size_t>(goal)] == std::numeric_limits<int>::max())
        return route;
    if (totalCost != nullptr)
        *totalCost = best[static_cast<size_t>(goal)];
    for (int at = goal; at != -1; at = parent[static_cast<size_t>(at)])
        route.push_back(Cell {at % grid.columns, at / grid.columns});
    std::reverse(route.begin(), route.end());
    return route;
}

void Autoplayer::ReadGrid(const GameLevel& level)
{
    m_grid.columns = level.tileMap != nullptr ? static_cast<int>(level.tileMap->GetColumnsCount()) : 0;
    m_grid.rows = level.tileMap != nullptr ? static_cast<int>(level.tileMap->GetRowsCount()) : 0;
    m_grid.columns = std::min(m_grid.columns, static_cast<int>(WalkabilityGrid::kSize));
    m_grid.rows = std::min(m_grid.rows, static_cast<int>(WalkabilityGrid::kSize));
    m_grid.blocked.assign(static_cast<size_t>(m_grid.columns * m_grid.rows), 0);
    for (int y = 0; y < m_grid.rows; ++y)
        for (int x = 0; x < m_grid.columns; ++x)
            m_grid.blocked[static_cast<size_t>(y * m_grid.columns + x)] = level.grid.IsBlocked(x, y) ? 1 : 0;
    // Cells a standing turret sees within its reach cost more: a route out of its sight
    // keeps the swarm out of its bullets.
    m_grid.danger.assign(m_grid.blocked.size(), 0);
    auto shunned = [&](const Math::Vector2D& t, float reach) {
        Cell a, b;
        level.WorldToCellIndex(Math::Vector2D(t.x - reach, t.y - reach), a.x, a.y);
        level.WorldToCellIndex(Math::Vector2D(t.x + reach, t.y + reach), b.x, b.y);
        for (int y = std::max(0, a.y); y <= std::min(m_grid.rows - 1, b.y); ++y)
            for (int x = std::max(0, a.x); x <= std::min(m_grid.columns - 1, b.x); ++x) {
                const Math::Vector2D c =
                    level.CellToWorld(Math::Vector2D(static_cast<float>(x), static_cast<float>(y)));
                if (Distance(c, t) < reach && level.HasLineOfSight(c, t))
                    m_grid.danger[static_cast<size_t>(y * m_grid.columns + x)] += 60;
            }
    };
    for (Orvane::GameObject* o : Named(level, "turret"))
        if (Standing(o))
            shunned(o->GetPosition(), 520.0f);
    // Guards too, nearer: a route that passes them at a distance is neither seen nor shot at,
    // and a swarm stopping to fight every guard on its way reaches nothing.
    for (const char* name : {"enemy", "enemyStatic"})
        for (Orvane::GameObject* o : Named(level, name))
            if (Standing(o))
                shunned(o->GetPosition(), 320.0f);
}

bool Autoplayer::ClearLine(const GameLevel& level, const Math::Vector2D& a, const Math::Vector2D& b) const
{
    // The swarm is a cloud some 40 units across: the line and two lines beside it stay off walls.
    const float length = Distance(a, b);
    const int steps = std::max(1, static_cast<int>(length / 12.0f));
    const float nx = length > 0.0f ? -(b.y - a.y) / length : 0.0f;
    const float ny = length > 0.0f ? (b.x - a.x) / length : 0.0f;
    for (float side : {-8.0f, 0.0f, 8.0f})
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            const Math::Vector2D p(a.x + (b.x - a.x) * t + nx * side, a.y + (b.y - a.y) * t + ny * side);
            int32_t cx = 0, cy = 0;
            level.WorldToCellIndex(p, cx, cy);
            if (m_grid.Blocked(cx, cy))
                return false;
        }
    return true;
}

std::vector<Autoplayer::Cell> Autoplayer::ShutDoorCells(const GameLevel& level)
{
    // A shut door covers its own cell and the next two along the way it faces.
    std::vector<Cell> cells;
    std::vector<Orvane::GameObject*> objects;
    level.GetGameObjects(objects);
    for (Orvane::GameObject* o : objects) {
        const DoorClass* door = dynamic_cast<const DoorClass*>(o);
        if (door == nullptr || !door->IsClosed())
            continue;
        const Math::Vector2D d = door->GetDirection();
        const int sx = d.x > 0.1f ? 1 : d.x < -0.1f ? -1 : 0;
        const int sy = sx != 0 ? 0 : d.y > 0.1f ? 1 : d.y < -0.1f ? -1 : 0;
        Cell c;
        level.WorldToCellIndex(door->GetPosition(), c.x, c.y);
        for (int i = 0; i < 3; ++i)
            cells.push_back(Cell {c.x + sx * i, c.y + sy * i});
    }
    return cells;
}

const DestroyablePower* Autoplayer::ChooseGenerator(const GameLevel& level, const Math::Vector2D& swarm,
                                                    const Math::Vector2D* goal)
{
    struct Candidate {
        const DestroyablePower* power;
        Math::Vector2D at;
        int cost; // -1: out of reach
    };
    Cell from;
    level.WorldToCellIndex(swarm, from.x, from.y);
    std::vector<Candidate> candidates;
    for (Orvane::GameObject* o : Named(level, "power")) {
        const DestroyablePower* power = dynamic_cast<const DestroyablePower*>(o);
        if (power == nullptr || power->IsCharred())
            continue;
        Cell to;
        level.WorldToCellIndex(power->GetPosition(), to.x, to.y);
        int cost = 0;
        if (PlanRoute(m_grid, from, to, &cost).empty())
            cost = -1;
        // The one being stung is kept while the swarm can reach it, so two about as good do
        // not pull the swarm back and forth.
        if (power == m_generator && cost >= 0)
            return power;
        candidates.push_back(Candidate {power, power->GetPosition(), cost});
    }
    // A generator stands near the door it opens. Walking back from the goal: the shut doors
    // on the edge of the goal's walled-in area are the ones to open, so the generator nearest
    // them is wanted; if the swarm cannot reach that one either, the doors around it are next.
    const std::vector<Cell> doorCells = ShutDoorCells(level);
    const int columns = m_grid.columns, rows = m_grid.rows;
    Math::Vector2D want = goal != nullptr ? *goal : swarm;
    for (int depth = 0; goal != nullptr && depth < 3 && columns > 0; ++depth) {
        Cell start;
        level.WorldToCellIndex(want, start.x, start.y);
        if (m_grid.Blocked(start.x, start.y))
            break;
        std::vector<uint8_t> area(static_cast<size_t>(columns * rows), 0);
        std::vector<Cell> open {start};
        area[static_cast<size_t>(start.y * columns + start.x)] = 1;
        while (!open.empty()) {
            const Cell c = open.back();
            open.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Cell n {c.x + dx, c.y + dy};
                    if ((dx != 0 && dy != 0) || m_grid.Blocked(n.x, n.y) ||
                        area[static_cast<size_t>(n.y * columns + n.x)])
                        continue;
                    area[static_cast<size_t>(n.y * columns + n.x)] = 1;
                    open.push_back(n);
                }
        }
        auto inArea = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < columns && y < rows && area[static_cast<size_t>(y * columns + x)] != 0;
        };
        if (inArea(from.x, from.y))
            break;
        std::vector<Math::Vector2D> edge;
        for (const Cell& d : doorCells) {
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy)
                for (int dx = -1; dx <= 1 && !touches; ++dx)
                    touches = inArea(d.x + dx, d.y + dy);
            if (touches)
                edge.push_back(level.CellToWorld(Math::Vector2D(static_cast<float>(d.x), static_cast<float>(d.y))));
        }
        const Candidate* best = nullptr;
        float bestDistance = 0.0f;
        for (const Candidate& c : candidates) {
            Cell at;
            level.WorldToCellIndex(c.at, at.x, at.y);
            if (inArea(at.x, at.y))
                continue;
            for (const Math::Vector2D& e : edge) {
                const float d = Distance(c.at, e);
                if (best == nullptr || d < bestDistance) {
                    best = &c;
                    bestDistance = d;
                }
            }
        }
        if (best == nullptr)
            break;
        if (best->cost >= 0)
            return best->power;
        want = best->at;
    }
    // Otherwise the cheapest to reach, not the nearest: a generator behind guns or guards
    // costs bees on the way there.
    const Candidate* cheapest = nullptr;
    for (const Candidate& c : candidates)
        if (c.cost >= 0 && (cheapest == nullptr || c.cost < cheapest->cost))
            cheapest = &c;
    return cheapest != nullptr ? cheapest->power : nullptr;
}

bool Autoplayer::SteerToward(const GameLevel& level, const Math::Vector2D& from, const Math::Vector2D& goal,
                             Math::Vector2D& target)
{
    if (ClearLine(level, from, goal) && Distance(from, goal) < kCell * static_cast<float>(m_plan.lead + 1)) {
        target = goal;
        return true;
    }
    Cell a, b;
    level.WorldToCellIndex(from, a.x, a.y);
    level.WorldToCellIndex(goal, b.x, b.y);
    m_grid.preferred.assign(m_grid.blocked.size(), 0);
    if (b == m_routeGoal)
        for (const Cell& c : m_route)
            m_grid.preferred[static_cast<size_t>(c.y * m_grid.columns + c.x)] = 1;
    const std::vector<Cell> route = PlanRoute(m_grid, a, b);
    m_grid.preferred.clear();
    // A goal found shut (the destination before its door opens) leaves the kept route alone.
    if (!route.empty()) {
        m_route = route;
        m_routeGoal = b;
    }
    if (route.empty())
        return false;
    // The farthest cell a few ahead that the swarm sees in a clear line; at worst the next one.
    size_t pick = std::min<size_t>(1, route.size() - 1);
    for (size_t i = 1; i < route.size() && i <= m_plan.lead; ++i) {
        const Math::Vector2D c =
            level.CellToWorld(Math::Vector2D(static_cast<float>(route[i].x), static_cast<float>(route[i].y)));
        if (ClearLine(level, from, c))
            pick = i;
    }
    if (pick + 1 >= route.size() && ClearLine(level, from, goal))
        target = goal;
    else
        target =
            level.CellToWorld(Math::Vector2D(static_cast<float>(route[pick].x), static_cast<float>(route[pick].y)));
    return true;
}

// For a person tuning the player: the grid as text, top row first ('#' wall or shut door),
// with what stands on it: E/S guards (e/s fallen), T turret (t destroyed), P generator,
// D destination, d door, b held bee, @ the swarm.
void Autoplayer::TraceMap(const GameLevel& level, const Math::Vector2D& swarm) const
{
    std::vector<std::string> rows(static_cast<size_t>(m_grid.rows),
                                  std::string(static_cast<size_t>(m_grid.columns), '.'));
    auto mark = [&](const Math::Vector2D& p, char ch) {
        int32_t x = 0, y = 0;
        level.WorldToCellIndex(p, x, y);
        if (x >= 0 && y >= 0 && x < m_grid.columns && y < m_grid.rows)
            rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = ch;
    };
    for (int y = 0; y < m_grid.rows; ++y)
        for (int x = 0; x < m_grid.columns; ++x)
            if (m_grid.Blocked(x, y))
                rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    std::vector<Orvane::GameObject*> objects;
    level.GetGameObjects(objects);
    for (Orvane::GameObject* o : objects) {
        const std::string name = o->GetName().c_str();
        const BoidBee* bee = dynamic_cast<const BoidBee*>(o);
        char ch = 0;
        if (name == "enemy")
            ch = Standing(o) ? 'E' : 'e';
        else if (name == "enemyStatic")
            ch = Standing(o) ? 'S' : 's';
        else if (name == "turret")
            ch = Standing(o) ? 'T' : 't';
        else if (name == "power")
            ch = 'P';
        else if (name == "targetDestination")
            ch = 'D';
        else if (dynamic_cast<const DoorClass*>(o) != nullptr)
            ch = 'd';
        else if (bee != nullptr && !bee->IsDead() && bee->GetSpawnGroup() != &level.swarm)
            ch = 'b';
        if (ch == 0)
            continue;
        mark(o->GetPosition(), ch);
        if (ch != 'b')
            std::fprintf(stderr, "object %s %.0f,%.0f\n", name.c_str(), o->GetPositionX(), o->GetPositionY());
    }
    mark(swarm, '@');
    std::fprintf(stderr, "map at %lld\n", static_cast<long long>(m_levelFrames));
    for (int y = m_grid.rows - 1; y >= 0; --y)
        std::fprintf(stderr, "%3d %s\n", y, rows[static_cast<size_t>(y)].c_str());
}

void Autoplayer::PlayLevel(MyGame* game, GameLevel* level, Held& held)
{
    held.left = held.right = held.shift = false;
    // A level's mouse settles first: it reads no button until the buttons have been up and
    // the cursor still for a frame, so the first frames hold nothing.
    if (game->paused || level->swarm.count <= 0 || m_levelFrames < kSettleFrames)
        return;
    const Orvane::Camera* camera = nullptr;
    for (Orvane::GameObject* o : Named(*level, "camera01"))
        if ((camera = dynamic_cast<const Orvane::Camera*>(o)) != nullptr)
            break;
    if (camera == nullptr)
        return;
    ReadGrid(*level);
    const Math::Vector2D swarm = SwarmCentre(*level);
    const RuledLevel* ruled = dynamic_cast<const RuledLevel*>(level);
    const bool queenLevel = ruled != nullptr && ruled->GetRules().spawnsQueen;

    Math::Vector2D target = swarm;
    bool attack = false;
    bool steered = false;

    // A generator to sting: the pointer must lie on it, and the swarm near it.
    auto stingGenerator = [&](const DestroyablePower* power) {
        const Math::Vector2D p = power->GetPosition();
        if (Distance(swarm, p) < 150.0f && ClearLine(*level, swarm, p)) {
            target = p;
            attack = true;
            return true;
        }
        return SteerToward(*level, swarm, p, target);
    };

    // Bees a spawn point or a hive holds, or left hovering, join the swarm where the pointer
    // gathers them: the nearest the swarm can reach, not too far off its way.
    auto gatherBees = [&]() {
        const BoidBee* nearest = nullptr;
        float nearestDistance = 0.0f;
        std::vector<Orvane::GameObject*> objects;
        level->GetGameObjects(objects);
        Cell a;
        level->WorldToCellIndex(swarm, a.x, a.y);
        for (Orvane::GameObject* o : objects) {
            const BoidBee* bee = dynamic_cast<const BoidBee*>(o);
            if (bee == nullptr || bee->IsDead() || bee->GetSpawnGroup() == nullptr)
                continue;
            const BoidBeeGroup* group = bee->GetSpawnGroup();
            const bool held = group != &level->swarm && group->holding && group->gatherable && !group->released;
            if (!held && !bee->IsStraying())
                continue;
            const float d = Distance(bee->GetPosition(), swarm);
            if (d > 1400.0f || (nearest != nullptr && d >= nearestDistance))
                continue;
            Cell b;
            level->WorldToCellIndex(bee->GetPosition(), b.x, b.y);
            const std::vector<Cell> route = PlanRoute(m_grid, a, b);
            if (route.empty() || route.size() > 30)
                continue;
            nearest = bee;
            nearestDistance = d;
        }
        if (nearest == nullptr || level->swarm.count >= level->swarm.maximum)
            return false;
        const Math::Vector2D p = nearest->GetPosition();
        if (Distance(swarm, p) < 200.0f && ClearLine(*level, swarm, p)) {
            target = p;
            return true;
        }
        return SteerToward(*level, swarm, p, target);
    };

    if (!queenLevel && gatherBees()) {
        steered = true;
    } else if (!queenLevel) {
        Math::Vector2D goal;
        bool haveGoal = false;
        for (Orvane::GameObject* o : Named(*level, "targetDestination")) {
            goal = o->GetPosition();
            haveGoal = true;
        }
        if (haveGoal)
            steered = SteerToward(*level, swarm, goal, target);
        if (!steered) {
            // The way is shut: a standing generator the swarm can reach opens a door.
            const DestroyablePower* nearest = ChooseGenerator(*level, swarm, haveGoal ? &goal : nullptr);
            m_generator = nearest;
            if (nearest != nullptr)
                steered = stingGenerator(nearest);
            if (nearest != nullptr && std::getenv("VELMORA_AUTOPLAY_TRACE") != nullptr && m_levelFrames % 30 == 0)
                std::fprintf(stderr, "generator %.0f,%.0f\n", nearest->GetPositionX(), nearest->GetPositionY());
        }
        // Guards close by are stung on the way rather than left to shoot at the swarm's back.
        if (!attack)
            for (Orvane::GameObject* o : Named(*level, "enemy"))
                if (Standing(o) && Distance(o->GetPosition(), swarm) < 260.0f)
                    attack = true;
    } else if (m_queen.Decide(*level, swarm, m_levelFrames, target, attack)) {
        steered = true;
    } else {
        const QueenBoid* queen = nullptr;
        for (Orvane::GameObject* o : Named(*level, "queen"))
            if ((queen = dynamic_cast<const QueenBoid*>(o)) != nullptr)
                break;
        if (queen == nullptr)
            return;
        const Math::Vector2D q = queen->GetPosition();
        Math::Vector2D ahead = q;
        if (const Orvane::GameObject* site = queen->GetTargetSite())
            ahead = site->GetPosition();
        // The nearest standing guard or turret to the queen or to where she goes is cleared
        // before she comes into its sight.
        const Orvane::GameObject* threat = nullptr;
        float threatDistance = 0.0f;
        for (const char* name : {"enemy", "enemyStatic", "turret"})
            for (Orvane::GameObject* o : Named(*level, name)) {
                if (!Standing(o))
                    continue;
                const float d = std::min(Distance(o->GetPosition(), q), Distance(o->GetPosition(), ahead));
                if (d < kThreatReach && (threat == nullptr || d < threatDistance)) {
                    threat = o;
                    threatDistance = d;
                }
            }
        if (threat != nullptr && std::getenv("VELMORA_AUTOPLAY_TRACE") != nullptr && m_levelFrames % 30 == 0)
            std::fprintf(stderr, "threat %s %.0f,%.0f queen %.0f,%.0f health %d site %.0f,%.0f\n",
                         threat->GetName().c_str(), threat->GetPositionX(), threat->GetPositionY(), q.x, q.y,
                         queen->GetHealth(), ahead.x, ahead.y);
        if (threat != nullptr) {
            const Math::Vector2D t = threat->GetPosition();
            if (Distance(swarm, t) < 140.0f && ClearLine(*level, swarm, t)) {
                target = t;
                steered = true;
            } else {
                steered = SteerToward(*level, swarm, t, target);
            }
            attack = true;
        }
        if (!steered && gatherBees())
            steered = true;
        if (!steered) {
            // Nothing to clear: wait a little off her way, on her side of the site.
            Math::Vector2D rest(ahead.x + (q.x - ahead.x) * 0.3f, ahead.y + (q.y - ahead.y) * 0.3f);
            if (Distance(rest, q) < 140.0f) {
                const float d = std::max(1.0f, Distance(rest, q));
                rest = Math::Vector2D(q.x + (rest.x - q.x) * 140.0f / d, q.y + (rest.y - q.y) * 140.0f / d);
            }
            int32_t cx = 0, cy = 0;
            level->WorldToCellIndex(rest, cx, cy);
            if (m_grid.Blocked(cx, cy))
                rest = ahead;
            steered = SteerToward(*level, swarm, rest, target);
        }
    }
    if (std::getenv("VELMORA_AUTOPLAY_TRACE") != nullptr && m_levelFrames % 600 == kSettleFrames)
        TraceMap(*level, swarm);
    if (!steered)
        target = swarm;
    // The plan may lead the swarm from one side of its way: the pointer off the line from
    // the swarm to the target, by the plan's distance. A target being stung is pointed at.
    if (steered && !attack && m_plan.side != 0.0f) {
        const float d = Distance(target, swarm);
        if (d > 1.0f)
            target = Math::Vector2D(target.x - (target.y - swarm.y) / d * m_plan.side,
                                    target.y + (target.x - swarm.x) / d * m_plan.side);
    }
    if (std::getenv("VELMORA_AUTOPLAY_TRACE") != nullptr && m_levelFrames % 30 == 0)
        std::fprintf(stderr,
                     "trace %lld n %d swarm %.0f,%.0f target %.0f,%.0f steered %d attack %d camera %.0f,%.0f pointer "
                     "%.0f,%.0f\n",
                     static_cast<long long>(m_levelFrames), level->swarm.count, swarm.x, swarm.y, target.x, target.y,
                     steered, attack, camera->GetPositionX(), camera->GetPositionY(),
                     level->pointer ? level->pointer->GetPositionX() : 0.f,
                     level->pointer ? level->pointer->GetPositionY() : 0.f);

    // The cursor is the world target seen from the camera, kept inside the window. Within 200
    // pixels of the window's edge the camera scrolls toward it; as the target leads the swarm
    // by a few cells, that keeps the swarm in view.
    const Math::Vector2D c = camera->GetPosition();
    float sx = target.x - c.x;
    float sy = target.y - c.y;
    sx = std::clamp(sx, -511.0f, 511.0f);
    sy = std::clamp(sy, -383.0f, 383.0f);
    // A left press on the panel's pause button pauses the game: a pointer that would press
    // it is moved just past the button's right edge, keeping its direction from the swarm.
    for (Orvane::GameObject* o : Named(*level, "rightwing"))
        if (const Orvane::Sprite* wing = dynamic_cast<const Orvane::Sprite*>(o))
            if (!attack && !m_last.left &&
                MyGame::IsPointInSprite(wing, Math::Vector2D(std::round(sx), std::round(sy))))
                sx =
                    wing->GetPositionX() + static_cast<float>(wing->GetFrameWidth(0)) * wing->GetScaleX() / 2.0f + 2.0f;
    held.x = static_cast<int32_t>(std::lround(sx));
    held.y = static_cast<int32_t>(std::lround(sy));
    held.right = attack;
    held.left = !attack;
}

void Autoplayer::PlayScreen(MyGame* game, Held& held, int64_t frame)
{
    held.left = held.right = held.shift = false;
    Orvane::Level* current = game->GetCurrentLevel();
    if (current == nullptr || frame < m_nextTap || m_levelFrames < 30)
        return;
    auto tap = [&](const char* key) {
        Apply(held, {key}, frame);
        m_nextTap = frame + 8;
    };
    if (const SelectLevel* select = dynamic_cast<const SelectLevel*>(current)) {
        // The level after the last one won; a level lost is played again.
        int want = 0;
        for (int i = 0; i < SelectLevel::kLevelCount; ++i) {
            if (m_lastPlayed == SelectLevel::kLevelNames[i])
                want = i;
            if (m_lastPlayed == m_lastWon && m_lastWon == SelectLevel::kLevelNames[i])
                want = std::min(i + 1, SelectLevel::kLevelCount - 1);
        }
        if (select->GetSelection() != want)
            tap(select->GetSelection() < want ? "Right" : "Left");
        else if (select->GetMode() == 0)
            tap("Down");
        else if (select->GetMode() == 2)
            tap("Up");
        else
            tap("Enter");
        return;
    }
    if (dynamic_cast<const MenuLevel*>(current) != nullptr) {
        tap(m_levelFrames < 60 ? "Down" : "Enter");
        m_nextTap = frame + (m_levelFrames < 60 ? 40 : 8);
    }
}

void Autoplayer::Decide(MyGame* game, int64_t frame)
{
    Held held = m_last;
    if (game == nullptr)
        return;
    Orvane::Level* current = game->GetCurrentLevel();
    const std::string name = current != nullptr ? current->GetName().c_str() : "";
    if (name != m_levelName || game->IsLevelChangePending()) {
        if (name != m_levelName) {
            m_levelFrames = 0;
            m_generator = nullptr;
            m_wonFrames = -1;
        }
        m_levelName = name;
    } else {
        ++m_levelFrames;
    }
    // Keys tapped last frame are let go now.
    std::vector<std::string> releases;
    releases.swap(m_pendingRelease);
    for (const std::string& key : releases)
        if (m_down.count(key) != 0) {
            m_input->Release(key);
            m_recording.push_back(InputEvent {frame, InputEvent::Type::kUp, key, 0, 0});
            m_down.erase(key);
        }

    GameLevel* level = dynamic_cast<GameLevel*>(current);
    if (level != nullptr && game->GetFlowState() == MyGame::kInGame) {
        m_lastPlayed = name;
        if (game->levelCleared) {
            if (m_wonFrames < 0) {
                m_wonFrames = 0;
                m_lastWon = name;
                if (m_out != nullptr)
                    *m_out << "frame " << frame - 1 << " bees " << level->swarm.count << " " << name << "\n";
            } else {
                ++m_wonFrames;
            }
        }
        if (m_wonFrames >= 0) {
            held.left = held.right = held.shift = false;
            // A won level that goes on to none is left through the pause menu's exit.
            const int64_t since = m_wonFrames;
            if (since == 240 || since == 250 || since == 260)
                Apply(held, {since == 240 ? "Escape" : since == 250 ? "Up" : "Enter"}, frame);
            else
                Apply(held, {}, frame);
            return;
        }
        PlayLevel(game, level, held);
        Apply(held, {}, frame);
        return;
    }
    PlayScreen(game, held, frame);
    Apply(held, {}, frame);
}

void Autoplayer::Apply(const Held& held, const std::vector<std::string>& taps, int64_t frame)
{
    auto set = [&](const std::string& key, bool down) {
        const bool isDown = m_down.count(key) != 0;
        if (down == isDown)
            return;
        if (down) {
            m_input->Press(key);
            m_down.insert(key);
        } else {
            m_input->Release(key);
            m_down.erase(key);
        }
        m_recording.push_back(InputEvent {frame, down ? InputEvent::Type::kDown : InputEvent::Type::kUp, key, 0, 0});
    };
    if (!m_started || held.x != m_last.x || held.y != m_last.y) {
        m_input->MoveTo(held.x, held.y);
        m_recording.push_back(InputEvent {frame, InputEvent::Type::kMove, std::string(), held.x, held.y});
        m_started = true;
    }
    set("MouseLeft", held.left);
    set("MouseRight", held.right);
    set("LShift", held.shift);
    for (const std::string& key : taps) {
        set(key, true);
        m_pendingRelease.push_back(key);
    }
    m_last = held;
}
