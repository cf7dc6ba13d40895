// Makes one object of every class in the class registry through its factory and lets it go
// again, with no game, HUD, renderer or level made first. Prints "made NAME" or "refused
// NAME" as each object is made and let go, then "done COUNT"; a class whose object
// cannot be made or let go on its own ends the run before its line.
#include "core/Core_ClassRegistry.h"
#include "core/Core_Object.h"
#include "game/Velmora_GameClasses.h"

#include <cstdio>

int main()
{
    EnsureGameClassesRegistered();
    const Core::ClassRegistry& registry = Core::ClassRegistry::GetInstance();
    int count = 0;
    for (const std::string& name : registry.GetClassNames()) {
        std::printf("making %s\n", name.c_str());
        std::fflush(stdout);
        {
            Core::RefPtr<Core::Object> object(registry.CreateObject(name.c_str()));
            std::printf("%s %s\n", object ? "made" : "refused", name.c_str());
        }
        std::fflush(stdout);
        ++count;
    }
    std::printf("done %d\n", count);
    return 0;
}
