#pragma once
// The game's pictures: every sprite sheet, screen, banner and button of the manifest,
// drawn frame by frame where the engine reads them (frame i in column i mod C and row
// i div C, row 0 at the BOTTOM of the image), with transparent padding around frames.
#include "Assets_Canvas.h"
#include "Assets_Manifest.h"

namespace Assets {

// Draws the sheet of a manifest "sheet" entry; false for a name without a drawing.
bool DrawSheet(const ManifestEntry& entry, Canvas& canvas);
// Draws a plain "image" entry (cursor, overlays, particle glows, the grey picture).
bool DrawImage(const ManifestEntry& entry, Canvas& canvas);

}  // namespace Assets
