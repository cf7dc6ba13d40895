#pragma once
#include <vector>

#include "game/levels/Velmora_LevelContent.h"

// The 22 HUD rows of a playing level, with its "restart" entry and mission text placed.
std::vector<ObjectRow> PlayHudRows(float restartX, float restartY, float missionTextY = 350.0f);
