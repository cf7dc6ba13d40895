// Level06: the content of the level's layers (HUD, "layer1", "layer2", "layer3") and its mounts.
#include "game/levels/Velmora_LevelContent.h"
#include "game/levels/Velmora_PlayHudContent.h"

LevelContent Level06Content()
{
    LevelContent c;
    c.layers = {PlayHudRows(517, -108, 350), {}, {}, {}};
    return c;
}
