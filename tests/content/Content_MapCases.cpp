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
        // The queen's start and the swarm's share one region: the queen reaches every site, the
        // swarm every generator and guard.
        {"Level05", "queenSpawn", {"spawn", "beestartingpoint", "power", "enemy"}},
        // The queen's start reaches every site with the west gate's door closed, and the
        // swarm's start, the generator, every guard, turret and patrol point.
        {"Level06", "queenSpawn",
         {"spawn", "beestartingpoint", "power", "enemy", "turret", "patrol", "p1", "p2", "p3"}},
        // Also the seven respawn points of the barracks.
        {"Level07", "queenSpawn", {"spawn", "beestartingpoint", "enemy", "turret", "patrol", "spawnpoint"}},
    };
    return cases;
}
