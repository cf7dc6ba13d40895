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
//   - every patrol route's points are reached one from the next with the doors as they start.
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

// Reads the level's play layer from its content rows and its layout through the manifest's
// entry for the "map" tile map's collision file; false with a message.
bool LoadLevelMap(const MapCase& mapCase, MapInput& input, std::string& error);
