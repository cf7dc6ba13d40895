#pragma once
// The level content as data: one row per object of a layer, in creation order, read by one
// creator (Velmora_ObjectCreator.cpp). A row gives what differs from the defaults; the
// defaults are those of every generated object (opacity 1, playing, animation 0, frame 0,
// looping, speed 1, no flips, no life time, visible).
//
// A level's content is a function of its own file (Velmora_<Level>Content.cpp) that answers
// its LevelContent; the dispatch table (Velmora_LevelContent.cpp) has one entry per level.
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
    // kSprite: an animated object (Orvane::Sprite or a game class made from its animations).
    // kText: a text in the default font. kSound: a sound object (not played by anyone).
    // kTileMap: a 32 x 32 tile map with its bank, rendering file and collision map, all in
    // the folder `file`. kPointer: the mouse pointer's particle system, particle image `file`.
    enum class Kind { kSprite, kText, kSound, kTileMap, kPointer };

    // A sprite-kind object: `className` is "Orvane::Sprite" or a game class made from a list
    // of sprite animations.
    static ObjectRow Sprite(const char* name, std::initializer_list<AnimationSpec> animations, int32_t actor, float x,
                            float y, float scaleX = 1.0f, float scaleY = 1.0f, float z = 0.0f,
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
    // A sound object of the HUD layer: `path` under the game directory.
    static ObjectRow Sound(const char* name, const char* path)
    {
        ObjectRow row;
        row.kind = Kind::kSound;
        row.name = name;
        row.className = "Orvane::Sound";
        row.file = path;
        return row;
    }
    // A tile map ("graphic" or "map") whose three files lie in `folder` (ending in a
    // backslash): tileBank_<name>.png, rendering_<name>.txt, collision_<name>.txt.
    static ObjectRow TileMap(const char* name, const char* folder, float x, float y)
    {
        ObjectRow row;
        row.kind = Kind::kTileMap;
        row.name = name;
        row.className = "Orvane::TileMap";
        row.file = folder;
        row.x = x;
        row.y = y;
        row.z = -1.0f;
        return row;
    }
    // The pointer "pointer", drawn with the particle image `image`.
    static ObjectRow Pointer(const char* image, float x, float y)
    {
        ObjectRow row;
        row.kind = Kind::kPointer;
        row.name = "pointer";
        row.className = "PointerClass";
        row.file = image;
        row.x = x;
        row.y = y;
        return row;
    }

    ObjectRow& Rotation(float degrees)
    {
        rotation = degrees;
        return *this;
    }
    ObjectRow& Centre(float cx, float cy)
    {
        centreX = cx;
        centreY = cy;
        return *this;
    }
    ObjectRow& Opacity(float value)
    {
        opacity = value;
        return *this;
    }
    ObjectRow& Playing(bool on)
    {
        playing = on;
        return *this;
    }
    ObjectRow& Frame(int32_t index)
    {
        frame = index;
        return *this;
    }
    ObjectRow& Loop(bool on)
    {
        loop = on;
        return *this;
    }
    ObjectRow& Visible(bool on)
    {
        visible = on;
        return *this;
    }
    ObjectRow& At(float px, float py)
    {
        x = px;
        y = py;
        return *this;
    }

    Kind kind = Kind::kSprite;
    const char* name = "";
    const char* className = "Orvane::Sprite";
    std::vector<AnimationSpec> animations;
    const char* file = ""; // sound file, tile-map folder or particle image (under the game directory)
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
// row (from 1) in that layer's table. Mounts are made in the order of the list, after every
// layer has been filled.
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

// The content of a level by its factory index (made once; empty past the table).
const LevelContent& GetLevelContent(uint32_t index);

// The levels' content functions, one per level, each in its level's file.
LevelContent MenuScreenContent();
LevelContent LevelScreenContent();
LevelContent OptionScreenContent();
LevelContent CreditScreenContent();
LevelContent SplashScreenTHContent();
LevelContent SplashScreenQuorvikContent();
LevelContent SplashScreenOVContent();
LevelContent TemplateContent();
LevelContent Tutorial01Content();
LevelContent Tutorial02Content();
LevelContent Level01Content();
LevelContent Level02Content();
LevelContent Level03Content();
LevelContent Level04Content();
LevelContent Level05Content();
LevelContent Level06Content();
LevelContent Level07Content();
