// Turns a 32 x 32 text layout into the "graphic" and "map" tile maps of one level:
//   velmora_maptool <layout.txt> <graphic folder> <map folder>
#include "Assets_Canvas.h"
#include "Assets_TileMap.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora_maptool <layout.txt> <graphic folder> <map folder>\n");
        return 2;
    }
    Assets::Layout layout;
    std::string error;
    bool ok = Assets::ReadLayout(argv[1], layout, &error);
    for (int i = 0; ok && i < 2; ++i) {
        std::filesystem::create_directories(argv[2 + i]);
        ok = Assets::WriteTileMap(layout, argv[2 + i], i == 0 ? "graphic" : "map", &error);
    }
    if (!ok) {
        std::fprintf(stderr, "velmora_maptool: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
