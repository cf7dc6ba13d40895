#pragma once
// The level content as data: one row per object of a layer, in creation order, read by one
// creator (Velmora_ObjectCreator.cpp). A row gives what differs from the defaults; the
// defaults are those of every generated object (opacity 1, playing, animation 0, frame 0,
// looping, speed 1, no flips, no life time, visible).
#include <cstdint>
#include <initializer_list>
#include <vector>

// One animation of a sprite: its sheet under Resources\Animations, the sheet's columns and
// rows, and one delay per frame (the frame count is the number of delays, not columns x
// rows). The animation is named after the file, without ".png".
struct AnimationSpec {
    const char* image;
    int32_t columns;
    int32_t rows;
    std::vector<float> delays;
};

struct ObjectRow {
    enum class Kind { kSprite, kText };

    // A sprite-kind object: `className` is "Orvane::Sprite" or a game class made from a list
    // of sprite animations.
    static ObjectRow Sprite(const char* name, std::initializer_list<AnimationSpec> animations, int32_t actor,
                            float x, float y, float scaleX = 1.0f, float scaleY = 1.0f, float z = 0.0f,
                            const char* className = "Orvane::Sprite")
    {
        ObjectRow row;
        row.kind = Kind::kSprite;
        row.name = name;
        row.className = className;
        row.animations = animations;
        row.actor = actor;
        row.x = x;
        row.y = y;
        row.scaleX = scaleX;
        row.scaleY = scaleY;
        row.z = z;
        return row;
    }
    // A text object in the default font.
    static ObjectRow Text(const char* name, float x, float y, float z = 0.0f)
    {
        ObjectRow row;
        row.kind = Kind::kText;
        row.name = name;
        row.className = "Orvane::Text";
        row.x = x;
        row.y = y;
        row.z = z;
        return row;
    }

    ObjectRow& Rotation(float degrees) { rotation = degrees; return *this; }
    ObjectRow& Centre(float cx, float cy) { centreX = cx; centreY = cy; return *this; }
    ObjectRow& Opacity(float value) { opacity = value; return *this; }
    ObjectRow& Playing(bool on) { playing = on; return *this; }
    ObjectRow& Frame(int32_t index) { frame = index; return *this; }
    ObjectRow& Loop(bool on) { loop = on; return *this; }
    ObjectRow& Visible(bool on) { visible = on; return *this; }

    Kind kind = Kind::kSprite;
    const char* name = "";
    const char* className = "Orvane::Sprite";
    std::vector<AnimationSpec> animations;
    int32_t actor = -1;
    float x = 0.0f, y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float centreX = 0.0f, centreY = 0.0f;
    float z = 0.0f;
    float opacity = 1.0f;
    bool playing = true;
    int32_t animation = 0;
    int32_t frame = 0;
    bool loop = true;
    bool visible = true;
};

// A mount of a level's content: parent <- child, each named by its layer's number and its
// row (from 1) in that layer's table.
struct MountRow {
    int32_t parentLayer;
    int32_t parentRow;
    int32_t childLayer;
    int32_t childRow;
};

// Everything the factory builds for one level beyond its skeleton: the rows of each layer
// (0 the HUD, 1 "layer1", ...) and the mounts made after all layers are filled.
struct LevelContent {
    std::vector<std::vector<ObjectRow>> layers;
    std::vector<MountRow> mounts;
};

// The content of a level by its factory index (empty layers where a level has no rows yet).
const LevelContent& GetLevelContent(uint32_t index);
