// The content of the levels, made once from the level table's content functions.
#include "game/levels/Velmora_LevelContent.h"

#include "game/levels/Velmora_MyLevelFactory.h"

const LevelContent& GetLevelContent(uint32_t index)
{
    // Made once, on the first build: the rows are constant for the program's life.
    static const std::vector<LevelContent> content = [] {
        std::vector<LevelContent> all;
        for (uint32_t i = 0; i < MyLevelFactory::kLevelCount; ++i)
            all.push_back(MyLevelFactory::MakeLevelContent(i));
        return all;
    }();
    static const LevelContent empty;
    return index < content.size() ? content[index] : empty;
}
