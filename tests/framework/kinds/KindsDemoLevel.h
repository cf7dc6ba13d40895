#pragma once
// A level built through the framework from the game's own data (build/bin/Resources, made
// by tools/assets), drawn into a 1024 × 768 window with two viewports:
//   left  (camera over (256, 384)): the background picture, the Level01 tile map read from
//         its rendering file in the lower part, an animated walking guard, and the text
//         "VELMORA FRAMEWORK";
//   right (camera over (2000, 384), dark blue): a ring of particles from a circle emitter,
//         a red debug circle and a yellow debug line.
// One world unit is one pixel in the z = 0 plane.
#include <cstdint>
#include <string>
#include <vector>

namespace KindsDemo {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Builds the game and its level, runs `frames` frames of 1/60 s on the fixed-step clock
// with the random generator seeded, and answers the window's pixels as RGB, top row first
// (empty on failure). `directory` is the folder that holds Resources.
std::vector<uint8_t> Render(const std::string& directory, int frames);

} // namespace KindsDemo
