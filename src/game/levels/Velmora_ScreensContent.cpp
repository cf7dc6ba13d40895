// The content of the screens: the main menu, level select, options, credits and the three
// splash screens. Positions in a HUD layer are pixels from the middle of the 1024 x 768
// screen, x right and y up; z-order puts larger values in front.
#include "game/levels/Velmora_LevelContent.h"

namespace {

// A one-image animation: one column, one row, and a single frame lasting one second.
AnimationSpec Still(const char* image)
{
    return {image, 1, 1, {1.0f}};
}

// Two frames of one second: a button's normal look (frame 0) and its highlighted look.
AnimationSpec TwoFrames(const char* image, int32_t columns = 2, int32_t rows = 1)
{
    // The sheet is read as a grid of columns by rows, 2 x 1 by default; START0.png is passed 1 x
    // 2, so its two frames are stacked.
    return {image, columns, rows, {1.0f, 1.0f}};
}

// Every screen here has three layers. Layer 0, the HUD layer, holds the background, buttons and
// cursor; the pupil sits alone in layer 1; layer 2 is empty.
LevelContent MenuScreen()
{
    LevelContent c;
    c.layers = {
        {
            ObjectRow::Sprite("faceBG", {Still("EYE.png")}, 0, 0, 0),
            ObjectRow::Sprite("logo", {Still("LOGO.png")}, 1, 0, -270, 0.75f, 0.75f, 0),
            ObjectRow::Sprite("exitbtn", {TwoFrames("EXIT_MENU.png")}, 2, 240, -300, 0.2f, 0.2f, 0),
            ObjectRow::Sprite("creditbtn", {TwoFrames("CREDITS0.png")}, 3, 240, -225, 0.2f, 0.2f, 1),
            ObjectRow::Sprite("startbtn", {TwoFrames("START0.png", 1, 2)}, 4, -275, -225, 0.2f, 0.2f, 1),
            ObjectRow::Sprite("optionbtn", {TwoFrames("OPTIONS0.png")}, 5, -275, -300, 0.2f, 0.2f, 1),
            // Off the window until the pointer first moves.
            ObjectRow::Sprite("beecursor", {Still("BEE0.png")}, 6, -577, -317, 1, 1, 2),
        },
        {
            ObjectRow::Sprite("eyeBG", {Still("PUPIL.png")}, 7, 0, 0),
        },
        {},
    };
    return c;
}

LevelContent LevelScreen()
{
    // Every level frame shares the name "select", actor 9 and image, so frames are told apart only
    // by their place in the list.
    auto frame = [](float x, float y) { return ObjectRow::Sprite("select", {Still("Level Select.png")}, 9, x, y); };
    auto button = [](const char* name, const char* image, int32_t actor, float x, float y) {
        return ObjectRow::Sprite(name, {TwoFrames(image)}, actor, x, y);
    };
    // The mounts below name rows by layer and by position counted from 1, not by name. For
    // example, {0, 3, 0, 11} pairs the first frame (x -1042) with tutorial01 (x -1065). Because
    // goback sits at position 8, the pairs jump from {0, 7, 0, 15} to {0, 9, 0, 16}. Moving or
    // inserting any row shifts these positions, and the mounts must be changed to match.
    LevelContent c;
    c.layers = {
        {
            ObjectRow::Sprite("sprite0", {Still("TRANS.png")}, 8, 0, -1, 128, 128, 0),
            ObjectRow::Sprite("sprite1", {Still("LOGO.png")}, 1, 0, 200),
            frame(-1042, -120),
            frame(-748, -120),
            frame(-433, -117),
            frame(-116, -107),
            frame(211, -104),
            ObjectRow::Sprite("goback", {TwoFrames("RETURN.png")}, 10, 0, -320),
            frame(541, -111),
            frame(885, -108),
            button("tutorial01", "T1.png", 11, -1065, -176),
            button("tutorial02", "T2.png", 12, -764, -172),
            button("level01", "L1.png", 13, -458, -165),
            button("level02", "L2.png", 14, -133, -156),
            button("level03", "L3.png", 15, 190, -155),
            button("level04", "L4.png", 16, 512, -155),
            button("level05", "L5.png", 17, 862, -155),
            frame(1221, -109),
            frame(1557, -106),
            button("level06", "L6.png", 18, 1199, -161),
            button("level07", "L7.png", 19, 1539, -159),
        },
        {},
        {},
    };
    // Each frame carries its level button.
    c.mounts = {{0, 3, 0, 11}, {0, 4, 0, 12},  {0, 5, 0, 13},  {0, 6, 0, 14}, {0, 7, 0, 15},
                {0, 9, 0, 16}, {0, 10, 0, 17}, {0, 18, 0, 20}, {0, 19, 0, 21}};
    return c;
}

// return1 and return2 share the RETURN image and actor 10; they differ only in place and in z, 0
// and 1.
LevelContent OptionScreen()
{
    LevelContent c;
    c.layers = {
        {
            ObjectRow::Sprite("bg", {Still("NEW_OPTION.png")}, 20, 0, 0),
            ObjectRow::Sprite("sound", {TwoFrames("BIG_MUTE.png"), TwoFrames("BIG_UNMUTE.png")}, 21, 243, 176),
            ObjectRow::Sprite("screenresolution", {TwoFrames("WINDOW.png"), TwoFrames("FULLSCREEN.png")}, 22, 226, 54),
            ObjectRow::Sprite("control", {TwoFrames("CONTROL.png")}, 23, 240, -53),
            ObjectRow::Sprite("return1", {TwoFrames("RETURN.png")}, 10, 228, -163, 1.1f, 1.1f, 0),
            // The controls page and its back button start below the screen; the options
            // screen places them when it starts.
            ObjectRow::Sprite("controlscreen", {Still("CONTROL_SCREEN.png")}, 24, 1, -804),
            ObjectRow::Sprite("return2", {TwoFrames("RETURN.png")}, 10, 313, -1104, 1.1f, 1.1f, 1),
            ObjectRow::Sprite("logo", {Still("LOGO.png")}, 1, -253, -10, 1, 1, 1),
            ObjectRow::Sprite("beecursor", {Still("BEE0.png")}, 6, -809, -298, 1, 1, 2),
        },
        {},
        {},
    };
    return c;
}

// sprite4 and sprite5 come after return in the list, but their z of 0.5 and 1 places them in front
// of the z 0 rows before them.
LevelContent CreditScreen()
{
    LevelContent c;
    c.layers = {
        {
            ObjectRow::Sprite("sprite0", {Still("NEW_OPTION.png")}, 20, 0, 0),
            ObjectRow::Sprite("sprite1", {Still("Animation2.png")}, 25, -384, -293, 0.13f, 0.13f, 0),
            ObjectRow::Sprite("sprite2", {Still("Animation4.png")}, 26, 138, -68, 0.6f, 0.6f, 0),
            ObjectRow::Sprite("sprite3", {Still("Animation5.png")}, 27, -316, -56, 0.6f, 0.6f, 0),
            ObjectRow::Sprite("sprite6", {Still("Animation1.png")}, 28, 0, -355, 0.5f, 0.5f, 0),
            ObjectRow::Sprite("sprite7", {Still("QUORVIK_STUDIO.png")}, 29, -42, -278, 0.125f, 0.125f, 0),
            ObjectRow::Sprite("sprite8", {Still("LOGO.png")}, 1, 0, 230),
            ObjectRow::Sprite("return", {TwoFrames("RETURN.png")}, 10, 341, -213, 0.7f, 0.7f, 0),
            ObjectRow::Sprite("sprite4", {Still("Animation6.png")}, 30, 332, -293, 0.6f, 0.6f, 0.5f),
            ObjectRow::Sprite("sprite5", {Still("Animation3.png")}, 31, 335, -295, 0.3f, 0.3f, 1),
            ObjectRow::Sprite("beecursor", {Still("BEE0.png")}, 6, -631, -224, 1, 1, 2),
        },
        {},
        {},
    };
    return c;
}

// Splash logos go into layer 1; the HUD layer 0 and layer 2 stay empty, unlike the menu screens,
// whose objects sit in layer 0.
LevelContent Splash(std::vector<ObjectRow> logos)
{
    LevelContent c;
    c.layers = {{}, std::move(logos), {}};
    return c;
}

} // namespace

// The public entry points only forward to the builders above; each call builds a fresh
// LevelContent.
LevelContent MenuScreenContent()
{
    return MenuScreen();
}
LevelContent LevelScreenContent()
{
    return LevelScreen();
}
LevelContent OptionScreenContent()
{
    return OptionScreen();
}
LevelContent CreditScreenContent()
{
    return CreditScreen();
}

LevelContent SplashScreenTHContent()
{
    return Splash({ObjectRow::Sprite("sprite0", {Still("THANDRIL.png")}, 32, 0, 0, 0.5f, 0.5f, 0)});
}

// QUORVIK_STUDIO.png keeps actor 29, as on the credits screen, but is scaled to 0.4 here against
// 0.125 there.
LevelContent SplashScreenQuorvikContent()
{
    return Splash({ObjectRow::Sprite("sprite0", {Still("QUORVIK_STUDIO.png")}, 29, 0, 0, 0.4f, 0.4f, 0),
                   ObjectRow::Sprite("sprite1", {Still("GAMESTUDIO.png")}, 33, 0, -250)});
}

// A single logo at full scale in the middle of the screen.
LevelContent SplashScreenOVContent()
{
    return Splash({ObjectRow::Sprite("sprite0", {Still("ORVNAE.png")}, 34, 0, 0)});
}
