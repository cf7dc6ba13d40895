#include "KindsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace KindsTest {

std::string ScratchDirectory(const std::string& name)
{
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

Core::Object* Load(const std::vector<uint8_t>& bytes)
{
    Core::MemoryFile file(bytes.data(), bytes.size());
    Core::Object* object = file.ReadObject();
    return file.Failed() ? nullptr : object;
}

} // namespace KindsTest
