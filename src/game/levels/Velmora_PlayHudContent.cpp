// The HUD layer of a playing level: texts, the bee panel with its wings and labels, an
// overlay, the veil and its banners, the queen arrow, the pause menu with its entries and
// controls page, and the bee cursor. Every level that plays copies the template's 22 rows;
// only the "restart" entry's position (and Level07's mission text) differ.
#include "game/levels/Velmora_PlayHudContent.h"

namespace {

AnimationSpec Still(const char* image)
{
    return {image, 1, 1, {1.0f}};
}

AnimationSpec TwoFrames(const char* image)
{
    return {image, 2, 1, {1.0f, 1.0f}};
}

} // namespace

std::vector<ObjectRow> PlayHudRows(float restartX, float restartY, float missionTextY)
{
    return {
        ObjectRow::Text("debug", -440, -315, 0.3f),
        ObjectRow::Text("missionText", -500, missionTextY, 2),
        ObjectRow::Sprite("beegui", {Still("BEE_OVERLAY.png")}, 35, -450, -319, 1, 1, 0, "GUIClass").Rotation(-45),
        ObjectRow::Sprite("leftwing", {TwoFrames("L_WING.png")}, 36, -489, -228).Rotation(-45),
        ObjectRow::Sprite("rightwing", {TwoFrames("R_WING.png")}, 37, -354, -361).Rotation(-45),
        ObjectRow::Sprite("overlay", {Still("OVERLAY.png")}, 38, 0, 0),
        ObjectRow::Sprite("sound", {TwoFrames("SOUND_MUTE.png")}, 39, -318, 1359, 0.5f, 0.5f, 0),
        ObjectRow::Sprite("pause", {TwoFrames("PAUSE_PLAY.png")}, 40, -226, 1461, 0.5f, 0.5f, 0),
        ObjectRow::Sprite("restart", {TwoFrames("RESTART.png")}, 41, restartX, restartY, 0.5f, 0.5f, 0),
        ObjectRow::Sprite("trans", {Still("TRANS.png")}, 8, 0, 0, 128, 128, 0.5f, "TransitionClass"),
        ObjectRow::Sprite("MasterArrow", {Still("DANGER.png")}, 42, -235, 1080, 1, 1, 0.5f, "ArrowClass").Centre(60, 0),
        ObjectRow::Sprite("gameover", {Still("GAME_OVER.png")}, 43, -377, 842, 1, 1, 0.5f),
        ObjectRow::Sprite("levelclear", {Still("LEVEL_CLEAR.png")}, 44, -431, 748, 1, 1, 0.5f),
        ObjectRow::Sprite("pausemenu", {Still("PAUSEMENU.png")}, 45, 0, 0, 1, 1, 1, "PauseMenuClass"),
        ObjectRow::Sprite("resume", {TwoFrames("RESUME.png")}, 46, 0, -42, 0.5f, 0.5f, 1.5f),
        ObjectRow::Sprite("logo", {Still("LOGO.png")}, 1, 0, 120, 0.75f, 0.75f, 1.5f),
        ObjectRow::Sprite("control", {TwoFrames("CONTROL.png")}, 23, 0, -93, 0.5f, 0.5f, 1.5f),
        ObjectRow::Sprite("exit", {TwoFrames("EXIT.png")}, 47, 0, -193, 0.5f, 0.5f, 1.5f),
        ObjectRow::Sprite("screenresolution", {TwoFrames("WINDOW.png"), TwoFrames("FULLSCREEN.png")}, 22, 0, -143, 0.5f,
                          0.5f, 1.5f),
        ObjectRow::Sprite("return", {TwoFrames("RETURN.png")}, 10, 340, -320, 1, 1, 2),
        ObjectRow::Sprite("controlscreen", {Still("CONTROL_SCREEN.png")}, 24, 0, 0, 1, 1, 2),
        ObjectRow::Sprite("beecursor", {Still("BEE0.png")}, 6, -209, 968, 1, 1, 3),
    };
}
