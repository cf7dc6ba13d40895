#pragma once
// The sprite animations of the playing levels by name: the sheet, its columns and rows, and
// the frames with their one display time. A name always stands for the same animation, so
// content rows name animations by catalogue name and never spell the numbers again.
#include <vector>

#include "game/levels/Velmora_LevelContent.h"

struct CatalogueEntry {
    const char* name;
    int columns;
    int rows;
    int frames;
    float frameTime;
};

// The 64 entries of the first levels, in name order. Anim also knows the few sheets only the
// later levels name.
const std::vector<CatalogueEntry>& AnimationCatalogue();
// The animation of that name; a name missing from the catalogue is a fault of the content
// (a test reads every row) and yields a 1 x 1 single-frame sheet of that name.
AnimationSpec Anim(const char* name);
