// Every class an object stream can name is made by its factory and let go again in a
// program that has made nothing else: no game, HUD, renderer or level, and (in one row) no
// Resources folder beside it, as a tool reading a stream without the game's data.
#include "core/Core_ClassRegistry.h"
#include "game/Velmora_GameClasses.h"
#include "TestSupport_Command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct SweepRun {
    int status = -1;
    std::string output;
};

SweepRun RunSweep(const fs::path& program)
{
    SweepRun run;
    // Without a display as well: making an object must not need one.
    const std::string command = "env -u DISPLAY ALSOFT_DRIVERS=null VELMORA_HEADLESS_MESSAGE_BOXES=1 " +
        TestSupport::ShellQuoted(program.string()) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    run.status = pclose(pipe);
    return run;
}

TEST(ClassRegistry, EveryRegisteredClassIsMadeAndLetGoWithNothingElseMade)
{
    EnsureGameClassesRegistered();
    const std::vector<std::string> registered = Core::ClassRegistry::GetInstance().GetClassNames();
    ASSERT_GT(registered.size(), 60u) << "the engine's, the framework's and the game's classes";

    const fs::path built(VELMORA_CLASS_REGISTRY_SWEEP);
    ASSERT_TRUE(fs::is_directory(built.parent_path() / "Resources")) << "the built program sits beside the data";
    char pattern[] = "/tmp/velmora_registry_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path bare = fs::path(pattern) / built.filename();
    fs::copy_file(built, bare);

    struct Row {
        const char* where;
        fs::path program;
    };
    const Row rows[] = {{"beside the game's data", built}, {"with no Resources folder beside it", bare}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        ASSERT_FALSE(fs::exists(row.program.parent_path() / "Resources") && row.program == bare);
        const SweepRun run = RunSweep(row.program);
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
            << "status " << run.status << ", the run ends with:\n"
            << run.output.substr(run.output.size() > 2000 ? run.output.size() - 2000 : 0);

        std::set<std::string> made, refused;
        std::istringstream lines(run.output);
        std::string done;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("made ", 0) == 0)
                made.insert(line.substr(5));
            else if (line.rfind("refused ", 0) == 0)
                refused.insert(line.substr(8));
            else if (line.rfind("done ", 0) == 0)
                done = line.substr(5);
        }
        EXPECT_EQ(done, std::to_string(made.size() + refused.size()));
        for (const std::string& name : registered)
            EXPECT_TRUE(made.count(name) + refused.count(name) == 1) << name << " was not made and let go";
        // Every class of ours makes its object: none needs the data or a device to exist.
        EXPECT_TRUE(refused.empty()) << *refused.begin();
    }
    fs::remove_all(pattern);
}

} // namespace
