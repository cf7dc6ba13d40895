#pragma once
// The window icon: an ".ico" file with one uncompressed 32-bit image per size.
#include <string>
#include <vector>

namespace Assets {

bool WriteIcon(const std::string& path, const std::vector<int>& sizes, std::string* error);

}  // namespace Assets
