#include "pal/PAL_FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace PAL {
namespace {
char g_directory[kPathBufferSize];
char g_name[kPathBufferSize];

void ReadExecutablePathNow()
{
    char path[kPathBufferSize];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    // A path that fills the buffer may have been cut: report none rather than a wrong one.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path - 1) {
        g_directory[0] = '\0';
        g_name[0] = '\0';
        return;
    }
    path[length] = '\0';
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        g_directory[0] = '\0';
        std::memcpy(g_name, path, static_cast<size_t>(length) + 1);
        return;
    }
    const size_t directoryLength = static_cast<size_t>(slash - path);
    std::memcpy(g_directory, path, directoryLength);
    g_directory[directoryLength] = '\0';
    std::strcpy(g_name, slash + 1);
}

// The executable does not move under a running program, and every sprite and sound of a
// level asks for its folder: it is read once, by whichever thread asks first.
void ReadExecutablePath()
{
    static std::once_flag once;
    std::call_once(once, ReadExecutablePathNow);
}
} // namespace

std::string NativePath(const char* path)
{
    std::string native = path != nullptr ? path : "";
    for (char& c : native)
        if (c == '\\')
            c = '/';
    return native;
}

std::string NativePath(const Core::String& path)
{
    return NativePath(path.c_str());
}

std::string FileKey(const Core::String& path)
{
    std::string key;
    key.reserve(path.size());
    for (char c : path) {
        const bool separator = c == '/' || c == '\\';
        if (separator && !key.empty() && key.back() == '/')
            continue;
        key += separator ? '/' : c;
    }
    return key;
}

void ListDirectory(const char* directory, std::vector<Core::String>& list)
{
    DIR* dir = opendir(NativePath(directory).c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir))
        list.emplace_back(entry->d_name);
    closedir(dir);
}

const char* GetExecutableDirectory()
{
    ReadExecutablePath();
    return g_directory;
}

const char* GetExecutableName()
{
    ReadExecutablePath();
    return g_name;
}

bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    const std::string native = NativePath(path);
    // Only a regular file: a directory opens like a file and then fails (or throws) on the
    // first read, and a device may never end.
    struct stat info;
    if (stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (file == nullptr)
        return false;
    unsigned char buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + count);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        bytes.clear();
    return !failed;
}

bool IsDirectory(const char* path)
{
    struct stat info;
    if (stat(NativePath(path).c_str(), &info) != 0)
        return true;
    return S_ISDIR(info.st_mode);
}

bool IsSystemFile(const char* path)
{
    struct stat info;
    return stat(NativePath(path).c_str(), &info) != 0;
}
} // namespace PAL
