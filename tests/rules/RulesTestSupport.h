#pragma once
// Small pieces the rules tests build their levels from: open maps, named animations without
// pictures (the classes switch animations by name; frames count for doors), and sprites of a
// class with a name and a position.
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Core_RefPtr.h"
#include "core/Core_String.h"
#include "framework/Orvane_Sprite.h"
#include "framework/Orvane_SpriteAnimation.h"
#include "renderer/Renderer_Texture.h"

namespace rules_test {

// A map of width x height cells: walls round the edge, floor inside.
inline std::vector<std::string> OpenMap(int width, int height)
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row(static_cast<size_t>(width), '.');
        if (y == 0 || y == height - 1)
            row.assign(static_cast<size_t>(width), '#');
        row.front() = '#';
        row.back() = '#';
        rows.push_back(row);
    }
    return rows;
}

inline Core::RefPtr<Orvane::SpriteAnimation> Anim(const char* name, int frames = 1)
{
    Core::RefPtr<Orvane::SpriteAnimation> animation(new ("RulesTest", __LINE__) Orvane::SpriteAnimation(
        Core::RefPtr<Renderer::ITexture>(), frames, 1, std::vector<float>(static_cast<size_t>(frames), 0.1f)));
    animation->SetName(Core::String(name));
    return animation;
}

// A sprite of class T built as the level content builds it.
template <class T>
T* MakeSprite(const char* name, float x, float y, std::initializer_list<const char*> animations = {"Idle"})
{
    std::vector<Core::RefPtr<Orvane::SpriteAnimation>> list;
    for (const char* animation : animations)
        list.push_back(Anim(animation));
    T* sprite = new ("RulesTest", __LINE__) T(list);
    sprite->SetName(Core::String(name));
    sprite->SetPosition(x, y);
    return sprite;
}

// A door of class T with a seven-frame opening sequence.
template <class T> T* MakeDoor(const char* name, float x, float y)
{
    T* door = new ("RulesTest", __LINE__) T(std::vector<Core::RefPtr<Orvane::SpriteAnimation>> {Anim("DOOR", 7)});
    door->SetName(Core::String(name));
    door->SetPosition(x, y);
    return door;
}

// The centre of cell (x, y) with the map at the world origin.
inline float CellCentre(int cell)
{
    return static_cast<float>(cell * 64 + 32);
}

} // namespace rules_test
