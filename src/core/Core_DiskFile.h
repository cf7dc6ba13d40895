// Core::DiskFile: a Core::File over a binary file (saved games, replays, skins).
//   Core::DiskFile file(path, Core::DiskFile::kRead);
//   if (file.Failed()) return false;           // test before reading or writing
// Backslashes in the path become '/' at the open call. The file is not locked.
#ifndef VELMORA_CORE_DISKFILE_H
#define VELMORA_CORE_DISKFILE_H

#include "core/Core_File.h"

#include <cstdio>

namespace Core {

class DiskFile : public File {
public:
    static constexpr int kRead = 0;  // binary, for reading
    static constexpr int kWrite = 1; // binary, created or truncated
    // Bound on a single string or byte-vector read when the file's size is unknown.
    static constexpr std::size_t kUnknownSizeReadCap = 64u * 1024u * 1024u;

    // Any other mode opens nothing.
    DiskFile(const String& path, int mode);
    ~DiskFile() override;

    void Write(const void* bytes, std::size_t count) override;
    void Read(void* buffer, std::size_t count) override;
    bool Failed() const override;
    std::size_t GetBytesLeft() const override;
    // Hands the bytes the stream still buffers to the file. A write that fails only there
    // (the device filled up, a file size limit met by the last bytes) shows in Failed()
    // afterwards; without it, that failure would be met unseen when the file is closed.
    void Flush();

    bool IsOpen() const { return m_file != nullptr; }

private:
    std::FILE* m_file;
    int m_mode;
};

} // namespace Core

#endif
