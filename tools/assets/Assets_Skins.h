#pragma once
// GUI skins: a ".png" holding every state of a control side by side and the ".gui" file
// that cuts it into records (source rectangle with its y measured from the image's
// bottom, as textures are read, plus the inner nine-slice rectangle).
#include <string>
#include <vector>

namespace Assets {

struct SkinRecord {
    float x, y, width, height, innerLeft, innerRight, innerBottom, innerTop;
};

// Writes "<base>.png" and "<base>.gui" for the named skin; false for an unknown name or
// a file that cannot be written.
bool WriteSkin(const std::string& name, const std::string& base, int width, int height, int records,
               std::string* error);
// The bytes of a ".gui" file for the records.
std::vector<unsigned char> GuiBytes(const std::vector<SkinRecord>& records);

}  // namespace Assets
