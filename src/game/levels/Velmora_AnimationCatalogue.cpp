/*
 * Maps animation names to sprite sheets and the frame layout each one uses. Two fixed tables pair
 * a catalogue entry with its file name. FindSheet indexes both tables by name in a map built on
 * first use, and Anim turns a found entry into an AnimationSpec with one display time per frame.
 * AnimationCatalogue exposes only the first table's entries, copied once into a vector that lives
 * for the program's life. A lookup by a name absent from both tables falls back to a one-frame
 * spec rather than failing.
 */
#include "game/levels/Velmora_AnimationCatalogue.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// The sheets' file names are the animation names with ".png"; the file literals live here
// beside the names so the pointers stay valid for the program's life.
struct Sheet {
    // The name, grid and timing handed out by AnimationCatalogue and Anim.
    CatalogueEntry entry;
    // Sheet file that Anim puts into the spec in place of the name.
    const char* file;
};

// Frames may number fewer than the grid's cells: "BLUE_INDICATE" is 3 x 2 with 5 frames, so one
// cell is never shown.
const Sheet kSheets[] = {
    {{"Animation0", 1, 1, 1, 1.0f}, "Animation0.png"},
    {{"BEE0", 1, 1, 1, 1.0f}, "BEE0.png"},
    {{"BEEDMG", 1, 1, 1, 0.01f}, "BEEDMG.png"},
    {{"Bees", 2, 2, 4, 0.01f}, "Bees.png"},
    {{"BEESTART", 1, 1, 1, 1.0f}, "BEESTART.png"},
    {{"BEE_OVERLAY", 1, 1, 1, 1.0f}, "BEE_OVERLAY.png"},
    {{"BEE_SPAWN", 1, 1, 1, 1.0f}, "BEE_SPAWN.png"},
    {{"BLUE_INDICATE", 3, 2, 5, 0.1f}, "BLUE_INDICATE.png"},
    {{"Bullet", 1, 1, 1, 1.0f}, "Bullet.png"},
    {{"CHARRED", 2, 1, 2, 0.1f}, "CHARRED.png"},
    {{"CONTROL", 2, 1, 2, 1.0f}, "CONTROL.png"},
    {{"CONTROL_SCREEN", 1, 1, 1, 1.0f}, "CONTROL_SCREEN.png"},
    {{"Ctrl", 1, 1, 1, 1.0f}, "Ctrl.png"},
    {{"DANGER", 1, 1, 1, 1.0f}, "DANGER.png"},
    {{"DEAD_BEE", 3, 2, 5, 0.1f}, "DEAD_BEE.png"},
    {{"DESTIN", 1, 1, 1, 1.0f}, "DESTIN.png"},
    {{"DOOR0", 3, 3, 7, 1.0f}, "DOOR0.png"},
    {{"DummyBrick", 1, 1, 1, 1.0f}, "DummyBrick.png"},
    {{"EXIT", 2, 1, 2, 1.0f}, "EXIT.png"},
    {{"FIREBALL", 1, 1, 1, 1.0f}, "FIREBALL.png"},
    {{"FOV", 1, 1, 1, 1.0f}, "FOV.png"},
    {{"FULLSCREEN", 2, 1, 2, 1.0f}, "FULLSCREEN.png"},
    {{"GAME_OVER", 1, 1, 1, 1.0f}, "GAME_OVER.png"},
    {{"GENERATOR", 2, 2, 3, 0.1f}, "GENERATOR.png"},
    {{"GUARD_ALERT", 3, 2, 6, 0.1f}, "GUARD_ALERT.png"},
    {{"GUARD_BAR", 1, 1, 1, 1.0f}, "GUARD_BAR.png"},
    {{"GUARD_DEAD", 3, 2, 5, 0.1f}, "GUARD_DEAD.png"},
    {{"GUARD_IDLE", 3, 2, 6, 1.0f}, "GUARD_IDLE.png"},
    {{"GUARD_LIFE", 1, 1, 1, 1.0f}, "GUARD_LIFE.png"},
    {{"GUARD_SHOCK", 3, 3, 8, 0.1f}, "GUARD_SHOCK.png"},
    {{"GUARD_WALK", 3, 3, 8, 0.1f}, "GUARD_WALK.png"},
    {{"HitEffect", 1, 1, 1, 1.0f}, "HitEffect.png"},
    {{"HIVEPOINT", 1, 1, 1, 1.0f}, "HIVEPOINT.png"},
    {{"LeftClickTo Move", 1, 1, 1, 1.0f}, "LeftClickTo Move.png"},
    {{"LEVEL_CLEAR", 1, 1, 1, 1.0f}, "LEVEL_CLEAR.png"},
    {{"LINE", 1, 1, 1, 1.0f}, "LINE.png"},
    {{"LOGO", 1, 1, 1, 1.0f}, "LOGO.png"},
    {{"Lure", 1, 1, 1, 1.0f}, "Lure.png"},
    {{"L_WING", 2, 1, 2, 1.0f}, "L_WING.png"},
    {{"OVERLAY", 1, 1, 1, 1.0f}, "OVERLAY.png"},
    {{"PATHER", 1, 1, 1, 1.0f}, "PATHER.png"},
    {{"PATROL_POINT", 1, 1, 1, 1.0f}, "PATROL_POINT.png"},
    {{"PAUSEMENU", 1, 1, 1, 1.0f}, "PAUSEMENU.png"},
    {{"PAUSE_PLAY", 2, 1, 2, 1.0f}, "PAUSE_PLAY.png"},
    {{"QUEEN3", 1, 1, 1, 1.0f}, "QUEEN3.png"},
    {{"QUEEN_SPAWN_POINT", 1, 1, 1, 1.0f}, "QUEEN_SPAWN_POINT.png"},
    {{"Red_Bee", 2, 2, 4, 0.01f}, "Red_Bee.png"},
    {{"RED_INDICATE", 3, 2, 5, 0.1f}, "RED_INDICATE.png"},
    {{"RESTART", 2, 1, 2, 1.0f}, "RESTART.png"},
    {{"RESUME", 2, 1, 2, 1.0f}, "RESUME.png"},
    {{"RETURN", 2, 1, 2, 1.0f}, "RETURN.png"},
    {{"RightClickToAttack", 1, 1, 1, 1.0f}, "RightClickToAttack.png"},
    {{"R_WING", 2, 1, 2, 1.0f}, "R_WING.png"},
    {{"SIGN", 2, 2, 3, 1.0f}, "SIGN.png"},
    {{"SOUND_MUTE", 2, 1, 2, 1.0f}, "SOUND_MUTE.png"},
    {{"Space", 1, 1, 1, 1.0f}, "Space.png"},
    {{"SPARK", 1, 1, 1, 1.0f}, "SPARK.png"},
    {{"SPAWN_POINT", 1, 1, 1, 1.0f}, "SPAWN_POINT.png"},
    {{"TOILET", 1, 1, 1, 1.0f}, "TOILET.png"},
    {{"TRANS", 1, 1, 1, 1.0f}, "TRANS.png"},
    {{"TURRENT_DEFAULT", 1, 1, 1, 1.0f}, "TURRENT_DEFAULT.png"},
    {{"TURRENT_DETECTED", 1, 1, 1, 1.0f}, "TURRENT_DETECTED.png"},
    {{"TURRET_DESTROYED", 3, 2, 6, 0.2f}, "TURRET_DESTROYED.png"},
    {{"WINDOW", 2, 1, 2, 1.0f}, "WINDOW.png"},
};

// Sheets that only the later levels' rows name (bee spawn points, the queen's help sign).
const Sheet kLaterSheets[] = {
    {{"BEESPAWN", 1, 1, 1, 1.0f}, "BEESPAWN.png"},
    {{"QueenHelp", 1, 1, 1, 1.0f}, "QueenHelp.png"},
};

const Sheet* FindSheet(const char* name)
{
    // Built once, on the first call; a function-local static is initialised only once even with
    // concurrent callers. The keys are copies of the names and the values point into the static
    // tables, so neither dangles.
    static const std::map<std::string, const Sheet*> byName = [] {
        std::map<std::string, const Sheet*> m;
        for (const Sheet& s : kSheets)
            m.emplace(s.entry.name, &s);
        // emplace keeps an existing key, so if a later sheet repeated a name from kSheets, the
        // kSheets row would be the one found.
        for (const Sheet& s : kLaterSheets)
            m.emplace(s.entry.name, &s);
        return m;
    }();
    auto found = byName.find(name);
    return found != byName.end() ? found->second : nullptr;
}

} // namespace

const std::vector<CatalogueEntry>& AnimationCatalogue()
{
    // Copies only kSheets; kLaterSheets rows are reachable through Anim but are never listed here.
    static const std::vector<CatalogueEntry> entries = [] {
        std::vector<CatalogueEntry> v;
        for (const Sheet& s : kSheets)
            v.push_back(s.entry);
        return v;
    }();
    return entries;
}

AnimationSpec Anim(const char* name)
{
    const Sheet* sheet = FindSheet(name);
    // The fallback uses the name itself as the file, without ".png", with one frame lasting 1.0.
    if (sheet == nullptr)
        return {name, 1, 1, {1.0f}};
    const CatalogueEntry& e = sheet->entry;
    // The frame count becomes that many copies of the one time. For example, "Bees" gives file
    // "Bees.png", 2 columns, 2 rows and four frames of 0.01 each.
    return {sheet->file, e.columns, e.rows, std::vector<float>(static_cast<size_t>(e.frames), e.frameTime)};
}
