// The saved records of the framework's kinds on arbitrary bytes: the first byte picks the
// kind, the rest is its record. Counts, strings and names must stay within the bytes and
// inside Resources whatever the record says; a record read without failing must save
// again. Nested object references read as null here (the core stream reader has its own
// target), so no texture, font or sound is ever loaded.
#include "core/Core_MemoryFile.h"
#include "framework/Orvane_Camera.h"
#include "framework/Orvane_Circle.h"
#include "framework/Orvane_CircleEmitter.h"
#include "framework/Orvane_DiskEmitter.h"
#include "framework/Orvane_FilledRectangleEmitter.h"
#include "framework/Orvane_JukeBox.h"
#include "framework/Orvane_Line.h"
#include "framework/Orvane_LineEmitter.h"
#include "framework/Orvane_Playlist.h"
#include "framework/Orvane_PointEmitter.h"
#include "framework/Orvane_RectangleEmitter.h"
#include "framework/Orvane_Sound.h"
#include "pal/PAL_MessagePump.h"

#include <cstdint>
#include <functional>

#include <sanitizer/lsan_interface.h>

namespace {

class ReferenceFreeFile : public Core::MemoryFile {
public:
    ReferenceFreeFile(const uint8_t* data, size_t size) : Core::MemoryFile(data, size) {}
    Core::Object* ReadObject() override
    {
        ReadByte();
        return nullptr;
    }
};

Core::Object* Make(uint8_t kind)
{
    switch (kind % 14) {
    case 0: return new Orvane::GameObject();
    case 1: return new Orvane::Camera(45.0f);
    case 2: return new Orvane::Circle();
    case 3: return new Orvane::Line();
    case 4: return new Orvane::ParticleEmitter();
    case 5: return new Orvane::PointEmitter();
    case 6: return new Orvane::LineEmitter();
    case 7: return new Orvane::CircleEmitter();
    case 8: return new Orvane::DiskEmitter();
    case 9: return new Orvane::RectangleEmitter();
    case 10: return new Orvane::FilledRectangleEmitter();
    case 11: return new Orvane::JukeBox();
    case 12: return new Orvane::Playlist();
    default: return new Orvane::Sound();
    }
}

} // namespace

// A record may name a script that does not load; its error ends the program by posting the
// quit event, which starts the window system's event queue. That start keeps a block of the
// system's message bus for the process's life: make it once here, outside the leak checks
// that run after every input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    __lsan::ScopedDisabler windowSystem;
    PAL::InitializeEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Core::RefPtr<Core::Object> object(Make(data[0]));
    ReferenceFreeFile in(data + 1, size - 1);
    object->LoadFromFile(in);
    if (!in.Failed()) {
        Core::MemoryFile out;
        object->SaveToFile(out);
    }
    return 0;
}
