#pragma once
// Shared by the data tests: the manifest, where Resources lies, and small readers the
// tests need for formats whose engine readers are not in the tree yet.
#include "Assets_Manifest.h"

#include <cstdint>
#include <string>
#include <vector>

const Assets::Manifest& TheManifest();
// Resources beside the test executable (the tests run from the bin folder).
std::string ResourcePath(const Assets::ManifestEntry& e);
std::vector<uint8_t> ReadBytes(const std::string& path);

// A reader of layer static-collision files (label, count, records with one-character
// separators) that says whether the whole file was read and what it held.
struct LayerCollisionContents {
    bool ok = false;
    int segments = 0, circles = 0;
};
LayerCollisionContents ParseLayerCollision(const std::string& text);

