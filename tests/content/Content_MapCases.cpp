// The levels whose maps the validator checks: append one line per level.
#include "Content_MapValidator.h"

const std::vector<MapCase>& MapCases()
{
    static const std::vector<MapCase> cases = {
        // The template's objects all wait in the store area; only its walls and the store's
        // door and generator are checked.
        {"Template", "", {}},
        {"Tutorial01", "beestartingpoint", {"targetDestination", "power"}},
        {"Tutorial02", "beestartingpoint", {"targetDestination", "power", "enemy"}},
        {"Level01", "beestartingpoint", {"targetDestination", "enemy"}},
        {"Level02", "beestartingpoint",
         {"targetDestination", "power", "turret", "enemyStatic", "patrol", "BeeSpawn30", "BeeSpawn40"}},
        {"Level03", "beestartingpoint", {"targetDestination", "power", "enemy", "patrol"}},
        {"Level04", "beestartingpoint",
         {"targetDestination", "power", "patrol", "hive", "BeeSpawn1", "BeeSpawn2", "BeeSpawn3", "BeeSpawn4"}},
        // Level05 twice: the swarm reaches every generator and guard, the queen every site.
        {"Level05", "beestartingpoint", {"power", "enemy", "spawn"}},
        {"Level05", "queenSpawn", {"spawn"}},
    };
    return cases;
}
