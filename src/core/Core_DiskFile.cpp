/*
 * Wraps a C stdio stream opened in binary mode for reading or for writing, not both. A call in the
 * wrong mode or a stream error is recorded through MarkFailed, and Failed also reports a stream
 * that never opened or whose error flag is set.
 */
#include "core/Core_DiskFile.h"

#include <cstring>
#include <sys/stat.h>

namespace Core {

DiskFile::DiskFile(const String& path, int mode) : m_file(nullptr), m_mode(mode)
{
    // Any other mode leaves m_file null, so Failed is true and reads give zeros.
    if (mode != kRead && mode != kWrite) {
        return;
    }
    String osPath = path;
    for (char& c : osPath) {
        if (c == '\\') {
            c = '/';
        }
    }
    // "e": the descriptor is not inherited by programs this process starts.
    m_file = std::fopen(osPath.c_str(), mode == kRead ? "rbe" : "wbe");
}

DiskFile::~DiskFile()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

void DiskFile::Write(const void* bytes, std::size_t count)
{
    if (count == 0) {
        return;
    }
    if (m_file == nullptr || m_mode != kWrite || std::fwrite(bytes, 1, count, m_file) != count) {
        MarkFailed();
    }
}

void DiskFile::Read(void* buffer, std::size_t count)
{
    if (count == 0) {
        return;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    // After a failure, reads leave the file alone and give zeros, so every later value decodes as
    // zero.
    if (m_file == nullptr || m_mode != kRead || File::Failed()) {
        std::memset(out, 0, count);
        MarkFailed();
        return;
    }
    const std::size_t taken = std::fread(out, 1, count, m_file);
    if (taken < count) {
        std::memset(out + taken, 0, count - taken);
        MarkFailed();
    }
}

void DiskFile::Flush()
{
    if (m_file != nullptr && m_mode == kWrite && std::fflush(m_file) != 0) {
        MarkFailed();
    }
}

bool DiskFile::Failed() const
{
    return m_file == nullptr || File::Failed() || std::ferror(m_file) != 0;
}

std::size_t DiskFile::GetBytesLeft() const
{
    if (m_file == nullptr || m_mode != kRead) {
        return 0;
    }
    struct stat info;
    const long position = std::ftell(m_file);
    // Without a regular file's known size, the cap stands as the bound that string and vector
    // lengths are checked against.
    if (fstat(fileno(m_file), &info) != 0 || !S_ISREG(info.st_mode) || position < 0) {
        return kUnknownSizeReadCap;
    }
    if (info.st_size <= position) {
        return 0;
    }
    return static_cast<std::size_t>(info.st_size - position);
}

} // namespace Core
