// The HUD layer of a playing level: texts, the bee panel with its wings and labels, an
// overlay, the veil and its banners, the queen arrow, the pause menu with its entries and
// controls page, and the bee cursor. Every level that plays has these 22 rows; the levels
// differ in a few positions ("restart" above all) and Tutorial01 in its order.
#include "game/levels/Velmora_PlayHudContent.h"

#include <cstring>

#include "game/levels/Velmora_AnimationCatalogue.h"

std::vector<ObjectRow> PlayHudRows(float restartX, float restartY, float missionTextY)
{
    return {
        ObjectRow::Text("debug", -440, -315, 0.3f),
        ObjectRow::Text("missionText", -500, missionTextY, 2),
        ObjectRow::Sprite("beegui", {Anim("BEE_OVERLAY")}, 35, -450, -319, 1, 1, 0, "GUIClass").Rotation(-45),
        ObjectRow::Sprite("leftwing", {Anim("L_WING")}, 36, -489, -228).Rotation(-45),
        ObjectRow::Sprite("rightwing", {Anim("R_WING")}, 37, -354, -361).Rotation(-45),
        ObjectRow::Sprite("overlay", {Anim("OVERLAY")}, 38, 0, 0),
        ObjectRow::Sprite("sound", {Anim("SOUND_MUTE")}, 39, -318, 1359, 0.5f, 0.5f, 0),
        ObjectRow::Sprite("pause", {Anim("PAUSE_PLAY")}, 40, -226, 1461, 0.5f, 0.5f, 0),
        ObjectRow::Sprite("restart", {Anim("RESTART")}, 41, restartX, restartY, 0.5f, 0.5f, 0),
        ObjectRow::Sprite("trans", {Anim("TRANS")}, 8, 0, 0, 128, 128, 0.5f, "TransitionClass"),
        ObjectRow::Sprite("MasterArrow", {Anim("DANGER")}, 42, -235, 1080, 1, 1, 0.5f, "ArrowClass").Centre(60, 0),
        ObjectRow::Sprite("gameover", {Anim("GAME_OVER")}, 43, -377, 842, 1, 1, 0.5f),
        ObjectRow::Sprite("levelclear", {Anim("LEVEL_CLEAR")}, 44, -431, 748, 1, 1, 0.5f),
        ObjectRow::Sprite("pausemenu", {Anim("PAUSEMENU")}, 45, 0, 0, 1, 1, 1, "PauseMenuClass"),
        ObjectRow::Sprite("resume", {Anim("RESUME")}, 46, 0, -42, 0.5f, 0.5f, 1.5f),
        ObjectRow::Sprite("logo", {Anim("LOGO")}, 1, 0, 120, 0.75f, 0.75f, 1.5f),
        ObjectRow::Sprite("control", {Anim("CONTROL")}, 23, 0, -93, 0.5f, 0.5f, 1.5f),
        ObjectRow::Sprite("exit", {Anim("EXIT")}, 47, 0, -193, 0.5f, 0.5f, 1.5f),
        ObjectRow::Sprite("screenresolution", {Anim("WINDOW"), Anim("FULLSCREEN")}, 22, 0, -143, 0.5f, 0.5f, 1.5f),
        ObjectRow::Sprite("return", {Anim("RETURN")}, 10, 340, -320, 1, 1, 2),
        ObjectRow::Sprite("controlscreen", {Anim("CONTROL_SCREEN")}, 24, 0, 0, 1, 1, 2),
        ObjectRow::Sprite("beecursor", {Anim("BEE0")}, 6, -209, 968, 1, 1, 3),
    };
}

bool MoveRow(std::vector<ObjectRow>& rows, const char* name, float x, float y)
{
    for (ObjectRow& row : rows)
        if (std::strcmp(row.name, name) == 0) {
            row.At(x, y);
            return true;
        }
    return false;
}

std::vector<ObjectRow> RowsInOrder(const std::vector<ObjectRow>& rows, std::initializer_list<const char*> names)
{
    std::vector<ObjectRow> ordered;
    std::vector<bool> taken(rows.size(), false);
    for (const char* name : names)
        for (size_t i = 0; i < rows.size(); ++i)
            if (!taken[i] && std::strcmp(rows[i].name, name) == 0) {
                taken[i] = true;
                ordered.push_back(rows[i]);
                break;
            }
    return ordered;
}
