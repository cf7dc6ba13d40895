#pragma once
#include <initializer_list>
#include <vector>

#include "game/levels/Velmora_LevelContent.h"

// The 22 HUD rows of a playing level, with its "restart" entry and mission text placed.
std::vector<ObjectRow> PlayHudRows(float restartX, float restartY, float missionTextY = 350.0f);

// Moves the row of that name (the first one) to (x, y); false when there is none.
bool MoveRow(std::vector<ObjectRow>& rows, const char* name, float x, float y);

// The rows again in the order of `names`, each name taking the first row of that name not
// yet taken; a name without a row is skipped, rows not named are left out.
std::vector<ObjectRow> RowsInOrder(const std::vector<ObjectRow>& rows, std::initializer_list<const char*> names);
