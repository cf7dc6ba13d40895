/*
 * Saves one object to bytes and reads it back through an in-memory stream, and makes a per-process
 * scratch directory. A failed read answers null, and LoadKeepingStream keeps the bytes and the
 * stream alive together with the object.
 */
#include "KindsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace KindsTest {

std::string ScratchDirectory(const std::string& name)
{
    // The process id keeps same-named directories of parallel test processes apart, and leftovers
    // of an earlier run are removed first.
    const std::string path = testing::TempDir() + "velmora_kinds_" + std::to_string(getpid()) + "_" + name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

std::vector<uint8_t> Save(Core::Object* object)
{
    Core::MemoryFile file;
    file.WriteObject(object);
    const uint8_t* bytes = file.GetData();
    return std::vector<uint8_t>(bytes, bytes + static_cast<size_t>(file.GetSize()));
}

Core::RefPtr<Core::Object> Load(const std::vector<uint8_t>& bytes)
{
    // Held before the stream goes: a stream frees whatever it made that nobody holds.
    Core::RefPtr<Core::Object> object;
    {
        Core::MemoryFile file(bytes.data(), bytes.size());
        object = Core::RefPtr<Core::Object>(file.ReadObject());
        if (file.Failed())
            object.Release();
    }
    return object;
}

std::unique_ptr<LoadedStream> LoadKeepingStream(const std::vector<uint8_t>& bytes)
{
    std::unique_ptr<LoadedStream> loaded(new LoadedStream());
    // The stream reads from the holder's own copy, so that copy must be filled before the stream
    // is made over it.
    loaded->bytes = bytes;
    loaded->file.reset(new Core::MemoryFile(loaded->bytes.data(), loaded->bytes.size()));
    loaded->object = Core::RefPtr<Core::Object>(loaded->file->ReadObject());
    if (loaded->file->Failed())
        loaded->object.Release();
    return loaded;
}

} // namespace KindsTest
