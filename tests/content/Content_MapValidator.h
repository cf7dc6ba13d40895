#pragma once
// The map validator: does a level's 32 x 32 layout fit the objects of its play layer?
//   - a wall ring surrounds the map;
//   - every marker, guard, generator, spawn point, destination and the pointer stand on floor
//     (scenery - "itemneed" and the "spriteN" signs - may stand anywhere);
//   - each door's three cells are floor and the cells just beyond both ends of its line are
//     walls, so a closed door seals its gap exactly;
//   - a door or generator waiting in the store area left of the map blocks no cell inside it;
//   - from the start object, every goal object is reached by the game's A* finder in the worst
//     case the player can meet: every door a generator closes is closed, and a closed door
//     opens only once its generator is reachable;
//   - every patrol route's points are reached one from the next with the doors as they start;
//   - every tile map of the level, read back through a saved game, blocks the cells it
//     blocked as built, with the same codes (CheckReadBack).
// Cells follow the game's rule: floor((p - map position) / 64), row 0 at the bottom; a door
// covers its own cell and the next two along its facing (rotation 0 +x, 90 +y, 180 -x, 270 -y).
#include <string>
#include <vector>

struct MapObject {
    std::string name;
    std::string className;
    float x = 0.0f, y = 0.0f;
    float rotation = 0.0f;
};

struct MapInput {
    std::vector<std::string> layout;   // 32 rows of 32 '#'/'.', [0] the top row
    float originX = 0.0f, originY = 0.0f;   // the position of the tile map "map"
    std::vector<MapObject> objects;    // the play layer in creation order
    std::vector<std::pair<int, int>> mounts;   // (parent, child), indices into objects
    std::string start;                 // the object reachability starts from
    std::vector<std::string> goals;    // names whose every object must stay reachable
};

// One problem per sentence; empty when the map fits.
std::vector<std::string> ValidateMap(const MapInput& input);

// A level of the game for the validator: its factory name, the object its swarm (or queen)
// starts from and the names that must stay reachable from there.
struct MapCase {
    const char* level;
    const char* start;
    std::vector<const char*> goals;
};

// The table of levels the validator checks (Content_MapCases.cpp): one entry per level.
const std::vector<MapCase>& MapCases();

// A tile map read back through a saved game: the load gives each collision cell the tile
// number of the drawn cell at its place (bank row x 16 + bank column) and uses the cell
// exactly where a tile is shown. The texts are the map's rendering and collision files; the
// drawn map has `columns` x `rows` cells. One problem per collision cell that would then
// collide otherwise than the collision file makes it (used or not, or with other codes);
// empty when the map blocks the same cells after a load.
std::vector<std::string> CheckReadBack(const std::string& renderingText, const std::string& collisionText,
                                       int columns, int rows);

// CheckReadBack over every tile map of the factory's level `level`, its files as the data
// generator makes them; each problem names the map. `checked` counts the maps that have a
// collision map with cells. False with a message when the files cannot be made.
bool CheckLevelReadBack(const char* level, std::vector<std::string>& problems, int& checked, std::string& error);

// Reads the level's play layer from its content rows and its layout through the manifest's
// entry for the "map" tile map's collision file; false with a message.
bool LoadLevelMap(const MapCase& mapCase, MapInput& input, std::string& error);
