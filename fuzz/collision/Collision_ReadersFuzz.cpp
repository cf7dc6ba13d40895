// libFuzzer target over every outside-input reader of the collision engine. The first
// byte picks the reader, the rest is its input:
//   0 the collision tile-map text file        3 one dynamic object
//   1 a whole engine (layers, objects, grid)   4 a tile map record
//   2 a collision actor                        5 one object's collision results
// A stream the loader accepts must also run a frame and save again without trouble.
#include <cstddef>
#include <cstdint>

#include "collision2d/Collision_Actor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Engine.h"
#include "collision2d/Collision_Results.h"
#include "collision2d/Collision_TileMap.h"
#include "collision2d/Collision_TileMapFile.h"
#include "core/Core_File.h"

using namespace Collision2D;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t which = data[0] % 6;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    switch (which) {
    case 0: {
        TileMap map;
        if (map.ReadInformationFromText(reinterpret_cast<const char*>(body), length)) {
            map.SetBoundingRectangle(static_cast<float>(map.Height()), 0, static_cast<float>(map.Width()), 0);
            map.Update(0.5f);
            for (int32_t c = -1; c <= map.NumberOfColumns(); c += 7)
                for (int32_t r = -1; r <= map.NumberOfRows(); r += 7) (void)map.CellId(c, r);
        }
        break;
    }
    case 1: {
        Core::MemoryFile in(body, length);
        CollisionEngine engine;
        if (engine.Load(in)) {
            engine.Update(1.0f / 60.0f);
            Core::MemoryFile out;
            engine.Save(out);
        }
        engine.Reset();
        break;
    }
    case 2: {
        Core::MemoryFile in(body, length);
        CollisionActor actor;
        if (actor.Load(in)) {
            Core::MemoryFile out;
            actor.Save(out);
            DynamicObject object;
            object.SetCollisionActor(&actor, 0, 0);
            object.UpdateGeometry(EngineSettings());
        }
        actor.DeleteContents();
        break;
    }
    case 3: {
        Core::MemoryFile in(body, length);
        DynamicObject object{DynamicObject::LoadingTag{}};
        EngineSettings settings;
        if (object.Load(in, settings)) {
            object.UpdateGeometry(settings);
            Core::MemoryFile out;
            object.Save(out, settings);
        }
        break;
    }
    case 4: {
        Core::MemoryFile in(body, length);
        TileMap map;
        EngineSettings settings;
        if (map.Load(in, settings)) {
            map.Update(0.25f);
            Core::MemoryFile out;
            map.Save(out, settings);
        }
        break;
    }
    default: {
        Core::MemoryFile in(body, length);
        CollisionResults results;
        if (results.Load(in)) {
            results.Reset();
            results.CommitGeometryResult();
            Core::MemoryFile out;
            results.Save(out);
        }
        break;
    }
    }
    return 0;
}
