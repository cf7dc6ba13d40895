// libFuzzer target over the ".gui" skin reader: arbitrary bytes as a skin file. Besides
// running clean under ASan/UBSan, a read that succeeds must have used exactly the bytes its
// count promised (rewriting the records gives the file's first bytes back), and one that
// fails must leave no records behind.
#include "gui/GUI_SkinFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Core::MemoryFile file(data, size);
    std::vector<GUI::SkinRecord> records(3);
    const bool ok = GUI::SkinFile::ReadRecords(file, records);
    if (!ok) {
        if (!records.empty() || !file.Failed())
            __builtin_trap();
        return 0;
    }
    if (records.size() > std::size_t(GUI::SkinFile::kMaxRecords) || 4 + records.size() * 32 > size)
        __builtin_trap();
    Core::MemoryFile again;
    GUI::SkinFile::WriteRecords(again, records);
    if (std::size_t(again.GetSize()) != 4 + records.size() * 32 ||
        std::memcmp(again.GetData(), data, std::size_t(again.GetSize())) != 0)
        __builtin_trap();
    return 0;
}
