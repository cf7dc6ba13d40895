/*
 * Checks a level's play map and its tile files before the game loads them. `Checker` takes a
 * `MapInput` (32 layout rows with '#' for walls, the play layer's objects, their mounts, a start
 * name and goal names) and runs its checks in a fixed order, each adding text to one problems
 * list. `ValidateMap` returns that list. `CheckReadBack` compares a drawn map's rendering and
 * collision texts the way a load would read them back. `CheckLevelReadBack` and `LoadLevelMap`
 * find a level by name in the factory and build their inputs from the level's rows and the asset
 * manifest.
 */
#include "Content_MapValidator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "Assets_Manifest.h"
#include "Assets_TileMap.h"
#include "collision2d/Collision_TileMapFile.h"
#include "engine/scene/Engine_TileMapRenderingFile.h"
#include "game/navigation/Game_AStarGraphFinder.h"
#include "game/navigation/Game_WalkabilityGrid.h"
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_MyLevelFactory.h"

namespace {

// The map is 32 x 32 cells of 64 units each, so it spans 2048 units up and right from its origin.
constexpr int kCells = 32;
constexpr float kCellSize = 64.0f;

// Orders cells by column, then by row.
struct Cell {
    int x, y;
    bool operator<(const Cell& o) const { return x != o.x ? x < o.x : y < o.y; }
};

std::string Describe(const MapObject& o)
{
    // `snprintf` cuts the text at 159 characters, so a very long name is shortened rather than
    // overflowing the buffer.
    char text[160];
    std::snprintf(text, sizeof text, "\"%s\" at (%g, %g)", o.name.c_str(), o.x, o.y);
    return text;
}

std::string CellText(const Cell& c)
{
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

class Checker {
public:
    explicit Checker(const MapInput& in) : input(in) {}

    // The size checks return at once, because every later check indexes the layout directly and
    // needs all 32 rows to be 32 wide.
    std::vector<std::string> Run()
    {
        if (input.layout.size() != kCells) {
            problems.push_back("the layout has " + std::to_string(input.layout.size()) + " rows, not 32");
            return problems;
        }
        for (const std::string& row : input.layout)
            if (row.size() != kCells) {
                problems.push_back("a layout row is not 32 cells wide");
                return problems;
            }
        CheckRing();
        CheckStanding();
        CheckDoors();
        CheckStoreArea();
        CheckReach();
        CheckPatrols();
        return problems;
    }

private:
    // Layout rows are stored top first, so cell row y reads layout row 31 - y: y = 0 is the last
    // text row. The cell must be `Inside`.
    bool Wall(const Cell& c) const { return input.layout[static_cast<size_t>(kCells - 1 - c.y)][static_cast<size_t>(c.x)] == '#'; }
    static bool Inside(const Cell& c) { return c.x >= 0 && c.y >= 0 && c.x < kCells && c.y < kCells; }
    // `floor` rather than truncation sends points left of or below the origin to negative cells.
    // For example, originX - 1 gives column -1, not 0, and originX + 100 gives 100 / 64 = 1.56, so
    // column 1.
    Cell CellOf(float x, float y) const
    {
        return {static_cast<int>(std::floor((x - input.originX) / kCellSize)),
                static_cast<int>(std::floor((y - input.originY) / kCellSize))};
    }
    Cell CellOf(const MapObject& o) const { return CellOf(o.x, o.y); }
    // Anything left of the map's origin counts as waiting in the store area and is skipped by the
    // in-map checks.
    bool InStore(const MapObject& o) const { return o.x < input.originX; }

    // Any class whose name begins with "DoorClass" is a door, whatever follows.
    static bool IsDoor(const MapObject& o) { return o.className.rfind("DoorClass", 0) == 0; }
    static bool StartsOpen(const MapObject& o) { return o.className == "DoorClass_Open"; }
    static bool IsGenerator(const MapObject& o) { return o.className == "DestroyablePower"; }
    static bool IsScenery(const MapObject& o)
    {
        return o.name == "itemneed" || o.className == "Orvane::TileMap" ||
               (o.name.rfind("sprite", 0) == 0 && o.className == "Orvane::Sprite");
    }

    // The door's cells: its own and the next two along its facing (the x part wins).
    std::vector<Cell> DoorCells(const MapObject& door, int count = 3, int from = 0) const
    {
        // Degrees to radians. At 90° dx ≈ 0 and dy = 1, so a door at (5, 7) takes (5, 7), (5, 8)
        // and (5, 9). At 45° both parts are 0.707, and the x branch is tested first, so the door
        // runs along x. With `from` = -1 or 3 and `count` = 1, the call gives the cell just behind
        // the door or just past its third cell.
        const float a = door.rotation * 0.017453292f;
        const float dx = std::cos(a), dy = std::sin(a);
        const Cell c0 = CellOf(door);
        std::vector<Cell> cells;
        for (int i = from; i < from + count; ++i) {
            if (dx > 0.1f) cells.push_back({c0.x + i, c0.y});
            else if (dx < -0.1f) cells.push_back({c0.x - i, c0.y});
            else if (dy > 0.1f) cells.push_back({c0.x, c0.y + i});
            else if (dy < -0.1f) cells.push_back({c0.x, c0.y - i});
        }
        return cells;
    }

    // Walks each edge index once on all four sides and reports only the first gap, then stops.
    void CheckRing()
    {
        for (int i = 0; i < kCells; ++i)
            for (Cell c : {Cell{i, 0}, Cell{i, kCells - 1}, Cell{0, i}, Cell{kCells - 1, i}})
                if (!Wall(c)) {
                    problems.push_back("the wall ring is open at " + CellText(c));
                    return;
                }
    }

    // Scenery and stored objects may sit anywhere. Every other object's own cell must be in-map
    // floor.
    void CheckStanding()
    {
        for (const MapObject& o : input.objects) {
            if (IsScenery(o) || InStore(o))
                continue;
            const Cell c = CellOf(o);
            if (!Inside(c))
                problems.push_back(Describe(o) + " stands outside the map, not in the store area");
            else if (Wall(c))
                problems.push_back(Describe(o) + " stands on a wall at " + CellText(c));
        }
    }

    void CheckDoors()
    {
        for (const MapObject& door : input.objects) {
            if (!IsDoor(door) || InStore(door))
                continue;
            const std::vector<Cell> cells = DoorCells(door);
            // A door whose facing matched none of the four branches gets fewer than three cells
            // and is reported instead of checked.
            if (cells.size() != 3) {
                problems.push_back(Describe(door) + " faces no axis");
                continue;
            }
            for (const Cell& c : cells)
                if (!Inside(c) || Wall(c))
                    problems.push_back(Describe(door) + ": its cell " + CellText(c) + " is not floor");
            // The two neighbours along the door's line must be wall or off the map. Otherwise a
            // closed door would leave a way round it. The `[0]` is sound because the three-cell
            // check above passed for the same facing.
            for (const Cell& c : {DoorCells(door, 1, -1)[0], DoorCells(door, 1, 3)[0]})
                if (Inside(c) && !Wall(c))
                    problems.push_back(Describe(door) + ": its gap is wider than its three cells at " + CellText(c));
        }
    }

    // A stored door or generator must not cover any map cell. If it did, it would block or switch
    // part of the map while it waits.
    void CheckStoreArea()
    {
        for (const MapObject& o : input.objects) {
            if (!InStore(o))
                continue;
            std::vector<Cell> cells;
            if (IsDoor(o))
                cells = DoorCells(o);
            else if (IsGenerator(o))
                cells = {CellOf(o)};
            for (const Cell& c : cells)
                if (Inside(c))
                    problems.push_back(Describe(o) + " waits in the store area but takes the map's cell " + CellText(c));
        }
    }

    // The grid as the level would hold it with these doors closed.
    void Fill(WalkabilityGrid& grid, const std::set<size_t>& closed) const
    {
        for (int y = 0; y < kCells; ++y)
            for (int x = 0; x < kCells; ++x)
                grid.SetCell(x, y, Wall({x, y}) ? 1 : 0);
        for (size_t d : closed)
            for (const Cell& c : DoorCells(input.objects[d]))
                grid.SetCell(c.x, c.y, 1);
    }

    // Runs the A* search to its end. Any final state other than `Found` counts as unreachable.
    static bool Reaches(const WalkabilityGrid& grid, const Cell& from, const Cell& to)
    {
        AStarGraphFinder finder(&grid);
        finder.SetStartAndGoal(from.x, from.y, to.x, to.y);
        SearchState state = SearchState::Searching;
        while (state == SearchState::Searching)
            state = finder.SearchStep();
        return state == SearchState::Found;
    }

    void CheckReach()
    {
        // An empty start name means the case checks no reach at all, as with "Template".
        if (input.start.empty())
            return;
        const MapObject* start = nullptr;
        for (const MapObject& o : input.objects)
            if (o.name == input.start) {
                start = &o;
                break;
            }
        if (start == nullptr) {
            problems.push_back("the start object \"" + input.start + "\" is missing");
            return;
        }
        // Each generator with exactly one mounted child switches the first door of that name.
        std::vector<std::pair<size_t, size_t>> switches;   // generator, door
        for (size_t g = 0; g < input.objects.size(); ++g) {
            if (!IsGenerator(input.objects[g]))
                continue;
            std::vector<int> children;
            for (const auto& m : input.mounts)
                if (m.first == static_cast<int>(g))
                    children.push_back(m.second);
            if (children.size() != 1)
                continue;
            const std::string& target = input.objects[static_cast<size_t>(children[0])].name;
            for (size_t d = 0; d < input.objects.size(); ++d)
                if (IsDoor(input.objects[d]) && input.objects[d].name == target) {
                    switches.emplace_back(g, d);
                    break;
                }
        }
        // In-map doors start closed unless their class is exactly "DoorClass_Open".
        std::set<size_t> closed;
        for (size_t d = 0; d < input.objects.size(); ++d)
            if (IsDoor(input.objects[d]) && !InStore(input.objects[d]) && !StartsOpen(input.objects[d]))
                closed.insert(d);
        for (const auto& s : switches)
            if (StartsOpen(input.objects[s.second]) && !InStore(input.objects[s.second]))
                closed.insert(s.second);   // the worst case: the player blew its generator
        WalkabilityGrid grid;
        const Cell from = CellOf(*start);
        // Repeats until a pass opens nothing. Each pass refills the grid and opens every closed
        // door whose generator the start can now reach, so a door opened in one pass can expose
        // the next generator. It ends because doors only leave `closed`.
        for (bool opened = true; opened;) {
            opened = false;
            Fill(grid, closed);
            for (const auto& s : switches)
                if (!StartsOpen(input.objects[s.second]) && closed.count(s.second) != 0 &&
                    Reaches(grid, from, CellOf(input.objects[s.first]))) {
                    closed.erase(s.second);
                    opened = true;
                }
        }
        Fill(grid, closed);
        // Every in-map object with a goal's name must be reachable, not just one. A goal name with
        // no in-map object is itself a problem.
        for (const std::string& goal : input.goals) {
            bool any = false;
            for (const MapObject& o : input.objects) {
                if (o.name != goal || InStore(o))
                    continue;
                any = true;
                if (!Reaches(grid, from, CellOf(o)))
                    problems.push_back(Describe(o) + " cannot be reached from \"" + input.start +
                                       "\" once the doors the generators close are closed");
            }
            if (!any)
                problems.push_back("no object named \"" + goal + "\" stands in the map");
        }
    }

    // A patrol route: a "patrol" object, then its chain of first mounted children.
    void CheckPatrols()
    {
        std::set<size_t> closed;
        for (size_t d = 0; d < input.objects.size(); ++d)
            if (IsDoor(input.objects[d]) && !InStore(input.objects[d]) && !StartsOpen(input.objects[d]))
                closed.insert(d);
        WalkabilityGrid grid;
        Fill(grid, closed);
        for (size_t p = 0; p < input.objects.size(); ++p) {
            if (input.objects[p].name != "patrol" || InStore(input.objects[p]))
                continue;
            std::set<size_t> seen{p};
            for (size_t at = p;;) {
                int next = -1;
                for (const auto& m : input.mounts)
                    if (m.first == static_cast<int>(at)) {
                        next = m.second;
                        break;
                    }
                if (next < 0 || !seen.insert(static_cast<size_t>(next)).second)
                    break;
                const MapObject& a = input.objects[at];
                const MapObject& b = input.objects[static_cast<size_t>(next)];
                if (!Reaches(grid, CellOf(a), CellOf(b)))
                    problems.push_back("the patrol route from " + Describe(a) + " cannot walk on to " + Describe(b));
                at = static_cast<size_t>(next);
            }
        }
    }

    const MapInput& input;
    std::vector<std::string> problems;
};

} // namespace

// An empty result means the map passed every check.
std::vector<std::string> ValidateMap(const MapInput& input)
{
    return Checker(input).Run();
}

namespace {

// A tile's collision codes, frame by frame; "no tile" past the map's tiles.
std::string Codes(const Collision2D::TileMapFileData& map, int tile)
{
    // A tile number outside the collision file's tile list reads as "no tile", so a mismatch is
    // still reported without indexing past the list.
    if (tile < 0 || tile >= static_cast<int>(map.tiles.size()))
        return "no tile";
    std::string text;
    for (uint8_t id : map.tiles[static_cast<size_t>(tile)].ids)
        text += (text.empty() ? "code " : " ") + std::to_string(id);
    return text;
}

} // namespace

// A rendering file that stops early is noted, and its cells read so far are still compared. A
// collision file that does not parse ends the check, since nothing can be compared.
std::vector<std::string> CheckReadBack(const std::string& renderingText, const std::string& collisionText,
                                       int columns, int rows)
{
    std::vector<std::string> problems;
    Engine::TileMapRenderingFile rendering;
    if (!rendering.Parse(renderingText.data(), renderingText.size()))
        problems.push_back("the rendering file stops before its end");
    Collision2D::TileMapFileData collision;
    std::string error;
    if (!Collision2D::TileMapFile::Parse(collisionText.data(), collisionText.size(), collision, &error)) {
        problems.push_back("the collision file does not read: " + error);
        return problems;
    }
    if (columns < 1 || rows < 1) {
        problems.push_back("the drawn map has no cells");
        return problems;
    }
    // The drawn map: each shown cell's tile number as a load gives it (the cell keeps one
    // byte, bank column x 16 + row, and the load turns it into row x 16 + column), -1 where
    // no tile is shown. Placed cells are clamped into the map as the map's setters do.
    std::vector<int> shown(static_cast<size_t>(columns) * static_cast<size_t>(rows), -1);
    // Both grids are column-major (column x rows + row). For example, byte 35 (bank column 2, row
    // 3) becomes 3 x 16 + 2 = 50.
    for (const Engine::TileMapRenderingFile::Cell& cell : rendering.cells) {
        const uint32_t c = std::min(static_cast<uint32_t>(cell.column), static_cast<uint32_t>(columns - 1));
        const uint32_t r = std::min(static_cast<uint32_t>(cell.row), static_cast<uint32_t>(rows - 1));
        const uint8_t index = Engine::TileMapRenderingFile::TileIndex(cell.x, cell.y);
        shown[c * static_cast<uint32_t>(rows) + r] = (index % 16) * 16 + index / 16;
    }
    // Cells with no collision tile keep -1, matching the -1 of cells with nothing drawn.
    std::vector<int> listed(static_cast<size_t>(collision.columns) * static_cast<size_t>(collision.rows), -1);
    for (const Collision2D::TileMapFileCell& cell : collision.cells)
        listed[static_cast<size_t>(cell.column) * static_cast<size_t>(collision.rows) + static_cast<size_t>(cell.row)] =
            cell.tile;
    // Collision cells beyond the drawn map are left as they are by a load.
    for (int c = 0; c < collision.columns && c < columns; ++c)
        for (int r = 0; r < collision.rows && r < rows; ++r) {
            const int before = listed[static_cast<size_t>(c) * static_cast<size_t>(collision.rows) + static_cast<size_t>(r)];
            const int after = shown[static_cast<size_t>(c) * static_cast<size_t>(rows) + static_cast<size_t>(r)];
            const std::string cell = CellText({c, r});
            // Three mismatches count: collision with nothing drawn, drawing with no collision, or
            // different codes. Different tile numbers whose codes agree pass.
            if (before >= 0 && after < 0)
                problems.push_back("cell " + cell + " collides (" + Codes(collision, before) +
                                   "); read back it does not, no tile is shown there");
            else if (before < 0 && after >= 0)
                problems.push_back("cell " + cell + " does not collide; read back it does (" +
                                   Codes(collision, after) + "), a tile is shown there");
            else if (before >= 0 && Codes(collision, before) != Codes(collision, after))
                problems.push_back("cell " + cell + " collides with " + Codes(collision, before) + "; read back with " +
                                   Codes(collision, after) + " (tile " + std::to_string(before) + " becomes " +
                                   std::to_string(after) + ")");
        }
    return problems;
}

// Returns false only when the level, manifest or a layout cannot be found or read. Map mismatches
// go into `problems`, and `checked` counts the tile maps whose collision file has at least one
// cell.
bool CheckLevelReadBack(const char* level, std::vector<std::string>& problems, int& checked, std::string& error)
{
    problems.clear();
    checked = 0;
    uint32_t index = 0;
    // The level's index is its position in the factory's name list. Running off the end means no
    // such level.
    while (index < MyLevelFactory::kLevelCount && std::string(MyLevelFactory::GetLevelName(index)) != level)
        ++index;
    if (index == MyLevelFactory::kLevelCount) {
        error = std::string("no level named ") + level;
        return false;
    }
    Assets::Manifest manifest;
    if (!manifest.Read(std::string(VELMORA_SOURCE_DIR) + "/tools/assets/manifest.tsv", &error))
        return false;
    // A file of the manifest, made as the data generator makes it.
    auto make = [&](const std::string& path, std::string& text) {
        for (const Assets::ManifestEntry& entry : manifest.Entries()) {
            if (entry.path != path ||
                (entry.kind != Assets::Kind::TileRendering && entry.kind != Assets::Kind::TileCollision))
                continue;
            Assets::Layout layout;
            if (!Assets::ReadLayout(std::string(VELMORA_SOURCE_DIR) + "/tools/assets/" + entry.layout, layout, &error))
                return false;
            text = entry.kind == Assets::Kind::TileRendering ? Assets::RenderingText(layout, entry.IsGraphicMap())
                                                             : Assets::CollisionText(layout, entry.IsGraphicMap());
            return true;
        }
        error = "the manifest makes no " + path;
        return false;
    };
    for (const std::vector<ObjectRow>& layer : GetLevelContent(index).layers)
        for (const ObjectRow& row : layer) {
            if (row.kind != ObjectRow::Kind::kTileMap)
                continue;
            // `file` is a folder prefix, so the two names become "<folder>rendering_<name>.txt"
            // and "<folder>collision_<name>.txt".
            const std::string folder = row.file;
            std::string rendering, collision;
            if (!make(folder + "rendering_" + row.name + ".txt", rendering) ||
                !make(folder + "collision_" + row.name + ".txt", collision))
                return false;
            // The level builders make every tile map 32 x 32.
            for (const std::string& p : CheckReadBack(rendering, collision, kCells, kCells))
                problems.push_back("\"" + std::string(row.name) + "\": " + p);
            Collision2D::TileMapFileData data;
            // The collision text is parsed again only to count maps with real collision cells. A
            // parse failure here simply goes uncounted.
            if (Collision2D::TileMapFile::Parse(collision.data(), collision.size(), data) && !data.cells.empty())
                ++checked;
        }
    return true;
}

// Builds a `MapInput` from play layer 1. Object i is row i + 1 of that layer, which is what lets
// mount rows become object indices. The layout is the text the manifest's `collision_map.txt`
// entry is made from.
bool LoadLevelMap(const MapCase& mapCase, MapInput& input, std::string& error)
{
    uint32_t index = 0;
    while (index < MyLevelFactory::kLevelCount && std::string(MyLevelFactory::GetLevelName(index)) != mapCase.level)
        ++index;
    if (index == MyLevelFactory::kLevelCount) {
        error = std::string("no level named ") + mapCase.level;
        return false;
    }
    const LevelContent& content = GetLevelContent(index);
    if (content.layers.size() < 2) {
        error = std::string(mapCase.level) + " has no play layer";
        return false;
    }
    // Resets the input, so nothing from an earlier call carries over.
    input = MapInput{};
    input.start = mapCase.start;
    for (const char* goal : mapCase.goals)
        input.goals.emplace_back(goal);
    std::string mapFolder;
    for (const ObjectRow& row : content.layers[1]) {
        input.objects.push_back({row.name, row.className, row.x, row.y, row.rotation});
        // The origin and folder come from the tile map named "map". If there are several, the last
        // row wins.
        if (row.kind == ObjectRow::Kind::kTileMap && std::string(row.name) == "map") {
            mapFolder = row.file;
            input.originX = row.x;
            input.originY = row.y;
        }
    }
    // Only mounts between two play-layer rows are kept, shifted from 1-based rows to 0-based
    // object indices.
    for (const MountRow& m : content.mounts)
        if (m.parentLayer == 1 && m.childLayer == 1)
            input.mounts.emplace_back(m.parentRow - 1, m.childRow - 1);
    if (mapFolder.empty()) {
        error = std::string(mapCase.level) + " has no tile map \"map\"";
        return false;
    }
    const std::string manifestPath = std::string(VELMORA_SOURCE_DIR) + "/tools/assets/manifest.tsv";
    Assets::Manifest manifest;
    if (!manifest.Read(manifestPath, &error))
        return false;
    const std::string collision = mapFolder + "collision_map.txt";
    for (const Assets::ManifestEntry& entry : manifest.Entries()) {
        if (entry.kind != Assets::Kind::TileCollision || entry.path != collision)
            continue;
        Assets::Layout layout;
        if (!Assets::ReadLayout(std::string(VELMORA_SOURCE_DIR) + "/tools/assets/" + entry.layout, layout, &error))
            return false;
        input.layout = layout.text;
        return true;
    }
    error = "the manifest makes no " + collision;
    return false;
}
