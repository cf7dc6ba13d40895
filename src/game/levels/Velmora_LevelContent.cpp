// The dispatch from a level's factory index to the content of its own file.
#include "game/levels/Velmora_LevelContent.h"

const std::vector<LevelContentEntry>& LevelContentTable()
{
    static const std::vector<LevelContentEntry> table = {
        {"MenuScreen", &MenuScreenContent},
        {"LevelScreen", &LevelScreenContent},
        {"OptionScreen", &OptionScreenContent},
        {"CreditScreen", &CreditScreenContent},
        {"SplashScreenTH", &SplashScreenTHContent},
        {"SplashScreenQuorvik", &SplashScreenQuorvikContent},
        {"SplashScreenOV", &SplashScreenOVContent},
        {"Template", &TemplateContent},
        {"Tutorial01", &Tutorial01Content},
        {"Tutorial02", &Tutorial02Content},
        {"Level01", &Level01Content},
        {"Level02", &Level02Content},
        {"Level03", &Level03Content},
        {"Level04", &Level04Content},
        {"Level05", &Level05Content},
        {"Level06", &Level06Content},
        {"Level07", &Level07Content},
    };
    return table;
}

const LevelContent& GetLevelContent(uint32_t index)
{
    // Made once, on the first build: the rows are constant for the program's life.
    static const std::vector<LevelContent> content = [] {
        std::vector<LevelContent> all;
        for (const LevelContentEntry& entry : LevelContentTable())
            all.push_back(entry.make());
        return all;
    }();
    static const LevelContent empty;
    return index < content.size() ? content[index] : empty;
}
