#pragma once
// The ten playable level classes: each is a RuledLevel with its own row of the level table
// (Velmora_Levels.cpp). The level factory builds "Tutorial01", "Tutorial02" and "Level01" to
// "Level07" as these; "Template" is built as a plain GameLevel, so GameLevel_Template's rules
// apply only to a level made by that class name.
#include "game/Velmora_RuledLevel.h"

class GameLevel_Level01 : public RuledLevel {
    CORE_OBJECT_CLASS(GameLevel_Level01, "GameLevel_Level01")
public:
    GameLevel_Level01();
};

class GameLevel_Level02 : public RuledLevel {
    CORE_OBJECT_CLASS(GameLevel_Level02, "GameLevel_Level02")
public:
    GameLevel_Level02();
};

class GameLevel_Level03 : public RuledLevel {
    CORE_OBJECT_CLASS(GameLevel_Level03, "GameLevel_Level03")
public:
    GameLevel_Level03();
};

class GameLevel_Level04 : public RuledLevel {
    CORE_OBJECT_CLASS(GameLevel_Level04, "GameLevel_Level04")
public:
    GameLevel_Level04();
};

class GameLevel_Level05 : public RuledLevel {
    CORE_OBJECT_CLASS(GameLevel_Level05, "GameLevel_Level05")
public:
    GameLevel_Level05();
};

class GameLevel_Level06 : public RuledLevel {
    CORE_OBJECT_CLASS(GameLevel_Level06, "GameLevel_Level06")
public:
    GameLevel_Level06();
};

class GameLevel_Level07 : public RuledLevel {
    CORE_OBJECT_CLASS(GameLevel_Level07, "GameLevel_Level07")
public:
    GameLevel_Level07();
};

class GameLevel_Tutorial01 : public RuledLevel {
    CORE_OBJECT_CLASS(GameLevel_Tutorial01, "GameLevel_Tutorial01")
public:
    GameLevel_Tutorial01();
};

class GameLevel_Tutorial02 : public RuledLevel {
    CORE_OBJECT_CLASS(GameLevel_Tutorial02, "GameLevel_Tutorial02")
public:
    GameLevel_Tutorial02();
};

class GameLevel_Template : public RuledLevel {
    CORE_OBJECT_CLASS(GameLevel_Template, "GameLevel_Template")
public:
    GameLevel_Template();
};
