// Level07: the content of the level's layers (HUD, "layer1", "layer2", "layer3") and its mounts.
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_PlayHudContent.h"

LevelContent Level07Content()
{
    LevelContent c;
    c.layers = {PlayHudRows(566, -152, 250), {}, {}, {}};
    return c;
}
