/*
 * Checks the platform file helpers against real files in the test temp directory: turning
 * backslashes into slashes, locating the running executable, querying directories and files, and
 * listing a directory. Each test that makes files removes them at its end, files before their
 * directories, so a rerun starts from the same state.
 */
#include "pal/PAL_FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>

TEST(FileSystemTest, NativePathTurnsEveryBackslashIntoASlash)
{
    EXPECT_EQ(PAL::NativePath("/opt/game\\Resources\\GameIcon\\GameIcon.ico"),
              "/opt/game/Resources/GameIcon/GameIcon.ico");
    EXPECT_EQ(PAL::NativePath("Saves\\Slot1.sav"), "Saves/Slot1.sav");
    // Both an empty string and a null pointer come back as an empty string.
    EXPECT_EQ(PAL::NativePath(""), "");
    EXPECT_EQ(PAL::NativePath(nullptr), "");
}

TEST(FileSystemTest, ExecutableDirectoryAndNameSplitTheRunningExecutable)
{
    const std::string directory = PAL::GetExecutableDirectory();
    const std::string name = PAL::GetExecutableName();
    EXPECT_EQ(name, "test_pal");
    ASSERT_FALSE(directory.empty());
    // The directory has no trailing slash, so joining it to the name with one "/" must give a path
    // that stat finds as a regular file.
    EXPECT_NE(directory.back(), '/');
    struct stat info;
    ASSERT_EQ(stat((directory + "/" + name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST(FileSystemTest, DirectoryAndSystemFileQueries)
{
    const std::string directory = ::testing::TempDir() + "velmora_fs_query";
    mkdir(directory.c_str(), 0700);
    const std::string file = directory + "/Save1.sav";
    std::ofstream(file) << "x";

    const struct
    {
        std::string path;
        bool isDirectory;
        bool isSystemFile;
    } cases[] = {
        {directory, true, false},
        {file, false, false},
        {directory + "\\Save1.sav", false, false}, // engine-style separator
        {directory + "/save1.sav", true, true},    // case-sensitive: missing, so unreadable
        {directory + "/missing", true, true},
    };
    // As the table expects, a path that does not exist reports true for both queries, and the
    // backslashed path is read as the same existing file.
    for (const auto& c : cases)
    {
        EXPECT_EQ(PAL::IsDirectory(c.path.c_str()), c.isDirectory) << c.path;
        EXPECT_EQ(PAL::IsSystemFile(c.path.c_str()), c.isSystemFile) << c.path;
    }
    std::remove(file.c_str());
    rmdir(directory.c_str());
}

TEST(FileSystemTest, ListDirectoryAppendsEveryEntryIncludingDotAndDotDot)
{
    const std::string directory = ::testing::TempDir() + "velmora_fs_list";
    mkdir(directory.c_str(), 0700);
    mkdir((directory + "/Sub").c_str(), 0700);
    std::ofstream(directory + "/Save1.sav") << "x";
    std::ofstream(directory + "/save1.sav") << "y"; // names differ only in case

    std::vector<Core::String> list{"kept"};
    // ListDirectory appends instead of replacing, so "kept" stays first and the 5 entries follow
    // it; their order is not relied on, hence the sort.
    PAL::ListDirectory((directory).c_str(), list);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0], "kept");
    std::vector<Core::String> names(list.begin() + 1, list.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<Core::String>{".", "..", "Save1.sav", "Sub", "save1.sav"}));

    std::string enginePath = directory;
    std::replace(enginePath.begin(), enginePath.end(), '/', '\\');
    std::vector<Core::String> again;
    PAL::ListDirectory(enginePath.c_str(), again);
    EXPECT_EQ(again.size(), 5u) << "an engine-style path lists the same directory";

    std::vector<Core::String> none{"kept"};
    // A directory that cannot be listed leaves the vector exactly as it was.
    PAL::ListDirectory((directory + "/missing").c_str(), none);
    EXPECT_EQ(none, std::vector<Core::String>{"kept"});

    // Both files go before the directories, since rmdir only removes an empty directory.
    std::remove((directory + "/Save1.sav").c_str());
    std::remove((directory + "/save1.sav").c_str());
    rmdir((directory + "/Sub").c_str());
    rmdir(directory.c_str());
}
