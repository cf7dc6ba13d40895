// Pictures made ready before a screen or level asks for them: decoded and scaled by the
// renderer's workers, then turned into textures a few milliseconds a frame.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Orvane {

// The files the screens that may follow the current one show, most needed first, in place
// of those wanted before: prepared by the renderer's workers as far as the texture cache's
// budget holds them; what neither they nor the live textures show is let go. Returns at once.
void WantPicturesAhead(const std::vector<std::pair<std::string, bool>>& files);

// Hands the files to the renderer's workers, the largest first (the longest decodes start
// first, so a build that waits for them all waits about as long as for the largest);
// returns at once.
void PreparePicturesLargestFirst(std::vector<std::pair<std::string, bool>> files);

// Starts decoding the files, the largest first, before the renderer exists: making the
// window and its context is most of a launch and leaves the other cores idle. The renderer
// takes each picture when it comes to the file. Returns at once.
void DecodePicturesBeforeDevice(std::vector<std::pair<std::string, bool>> files);

// Makes textures of prepared pictures for at most `budgetMilliseconds`; true once every
// picture asked for is prepared and has its texture.
bool MakeTexturesAhead(double budgetMilliseconds);

} // namespace Orvane
