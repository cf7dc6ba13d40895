#pragma once
// LevelRelinked: a game object whose start links it to its level and to objects of the level
// by plain pointers. A saved game keeps none of them (the records hold what the framework's
// classes save), so after a load the level hands itself to every such object, which links
// again without starting over: its place, look and state machines stay as they were read.
class GameLevel;

class LevelRelinked {
public:
    virtual void RelinkAfterLoad(GameLevel& level) = 0;

protected:
    LevelRelinked() = default;
    LevelRelinked(const LevelRelinked&) = default;
    LevelRelinked& operator=(const LevelRelinked&) = default;
    ~LevelRelinked() = default;
};

// A screen (menu, options, credits) whose start finds its buttons by name: a saved game keeps
// its selection and mode with it, and after a load the screen finds its buttons again.
class ScreenReadBack {
public:
    virtual void RelinkAfterLoad() = 0;

protected:
    ScreenReadBack() = default;
    ScreenReadBack(const ScreenReadBack&) = default;
    ScreenReadBack& operator=(const ScreenReadBack&) = default;
    ~ScreenReadBack() = default;
};
