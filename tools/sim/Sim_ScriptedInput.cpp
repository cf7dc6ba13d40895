#include "Sim_ScriptedInput.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

// Virtual keys held for each name; Shift and Ctrl also hold the "either side" key, as the
// machine's keyboard does.
const std::map<std::string, std::vector<int>>& KeyTable()
{
    // Names map to lists of virtual keys, so one name may set several entries of the 256-entry key
    // array at once.
    static const std::map<std::string, std::vector<int>> table = {
        {"Escape", {27}},   {"Space", {32}}, {"Enter", {13}},         {"Left", {37}},
        {"Up", {38}},       {"Right", {39}}, {"Down", {40}},          {"LShift", {160, 16}},
        {"LCtrl", {162, 17}}, {"MouseLeft", {1}}, {"MouseRight", {2}}, {"MouseMiddle", {4}},
    };
    return table;
}

} // namespace

const std::vector<std::string>& KeyNames()
{
    // Built once, in the map's sorted name order, which fixes the order the random player picks
    // names from.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& entry : KeyTable())
            n.push_back(entry.first);
        return n;
    }();
    return names;
}

bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Everything from '#' on is dropped first, so "12 down Space # go" reads as frame 12 and a
        // line of only a comment is skipped as blank.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first))
            continue;
        InputEvent e;
        std::string kind;
        std::string rest;
        bool ok = false;
        try {
            size_t used = 0;
            // Requiring the whole first word to be consumed rejects "12x"; stoll throws on a word
            // with no digits and on overflow, which the catch turns into a line error.
            e.frame = std::stoll(first, &used);
            ok = used == first.size() && e.frame >= 0 && static_cast<bool>(words >> kind);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok && (kind == "down" || kind == "up")) {
            e.type = kind == "down" ? InputEvent::Type::kDown : InputEvent::Type::kUp;
            ok = static_cast<bool>(words >> e.key) && KeyTable().count(e.key) != 0;
        } else if (ok && kind == "move") {
            e.type = InputEvent::Type::kMove;
            // Far past the window's edge is as good as at it; the bound keeps the window
            // arithmetic inside the integers.
            ok = static_cast<bool>(words >> e.x >> e.y) && std::abs(e.x) <= kMaxCoordinate &&
                std::abs(e.y) <= kMaxCoordinate;
        } else {
            ok = false;
        }
        // Any word left after a full event makes the line invalid.
        if (ok && (words >> rest))
            ok = false;
        if (!ok) {
            error = "line " + std::to_string(lineNumber) + ": expected \"F down KEY\", \"F up KEY\" or \"F move X Y\"" +
                " (X and Y within " + std::to_string(kMaxCoordinate) + ")";
            return false;
        }
        events.push_back(e);
    }
    // Events are appended to whatever the vector already held and the whole is then sorted; a
    // stable sort keeps events of the same frame in file order, so "5 down Space" then "5 up
    // Space" ends released.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return true;
}

bool ReadInputScriptFile(const std::string& path, std::vector<InputEvent>& events, std::string& error)
{
    // Only a regular file, read up to the cap: a directory would read as empty, a device
    // like /dev/zero without end.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + " is not a regular file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    // Asking for one byte more than the cap tells a file of exactly the cap (accepted) from a
    // larger one (rejected) without reading the rest.
    std::string text(kMaxInputScriptBytes + 1, '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    const std::size_t got = static_cast<std::size_t>(file.gcount());
    if (got > kMaxInputScriptBytes) {
        error = path + " is larger than " + std::to_string(kMaxInputScriptBytes) + " bytes";
        return false;
    }
    text.resize(got);
    std::string lineError;
    if (!ParseInputScript(text, events, lineError)) {
        error = path + ": " + lineError;
        return false;
    }
    return true;
}

ScriptedInput::ScriptedInput()
{
    // Keeps the hardware Set returns and hands it back on destruction, so instances must end in
    // the reverse order they began.
    m_previous = Input::Hardware::Set(this);
}

ScriptedInput::~ScriptedInput()
{
    Input::Hardware::Set(m_previous);
}

void ScriptedInput::SetEvents(std::vector<InputEvent> events)
{
    m_events = std::move(events);
    m_next = 0;
}

void ScriptedInput::SetRandom(uint32_t seed)
{
    m_random = true;
    // An all-zero xorshift state stays zero forever, so seed 0 is taken as 1.
    m_randomState = seed != 0 ? seed : 1;
}

void ScriptedInput::ApplyFrame(int64_t frame)
{
    // Relies on the events being sorted by frame; every event due at or before this frame,
    // including ones from frames never applied, is applied now in order.
    while (m_next < m_events.size() && m_events[m_next].frame <= frame) {
        const InputEvent& e = m_events[m_next++];
        switch (e.type) {
        case InputEvent::Type::kDown: Press(e.key); break;
        case InputEvent::Type::kUp: Release(e.key); break;
        case InputEvent::Type::kMove: MoveTo(e.x, e.y); break;
        }
    }
    if (m_random)
        RandomFrame();
}

bool ScriptedInput::Press(const std::string& key)
{
    auto found = KeyTable().find(key);
    if (found == KeyTable().end())
        return false;
    for (int vk : found->second)
        m_keys[static_cast<size_t>(vk)] = true;
    return true;
}

bool ScriptedInput::Release(const std::string& key)
{
    auto found = KeyTable().find(key);
    if (found == KeyTable().end())
        return false;
    for (int vk : found->second)
        m_keys[static_cast<size_t>(vk)] = false;
    return true;
}

void ScriptedInput::MoveTo(int32_t x, int32_t y)
{
    // Window pixels count from the top-left corner; the game's frame from the centre, y up.
    m_cursorX = std::clamp(x + kWidth / 2, 0, kWidth - 1);
    // Worked: MoveTo(0, 0) gives (512, 383); y = 384 gives 767 - 768 = -1, clamped to 0 at the top
    // row.
    m_cursorY = std::clamp((kHeight - 1) - (y + kHeight / 2), 0, kHeight - 1);
}

uint32_t ScriptedInput::NextRandom()
{
    // xorshift32: the player's own draws, apart from the game's generator.
    uint32_t x = m_randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_randomState = x;
    return x;
}

void ScriptedInput::RandomFrame()
{
    // How many draws a frame makes depends on earlier draws, so the whole sequence of moves and
    // keys follows from the seed alone.
    if (NextRandom() % 4 == 0)
        MoveTo(static_cast<int32_t>(NextRandom() % kWidth) - kWidth / 2,
               static_cast<int32_t>(NextRandom() % kHeight) - kHeight / 2);
    // Now and then a key or button changes; held ones are let go again soon.
    if (NextRandom() % 6 == 0) {
        const std::vector<std::string>& names = KeyNames();
        const std::string& key = names[NextRandom() % names.size()];
        const auto& vks = KeyTable().at(key);
        // A name counts as held by its first virtual key, so LShift toggles by the state of its
        // side-specific key.
        if (m_keys[static_cast<size_t>(vks.front())])
            Release(key);
        else
            Press(key);
    }
}

void ScriptedInput::ReadKeys(bool held[256])
{
    for (size_t i = 0; i < 256; ++i)
        held[i] = m_keys[i];
}

void ScriptedInput::GetCursorPosition(int& x, int& y)
{
    x = m_cursorX;
    y = m_cursorY;
}

void ScriptedInput::SetCursorPosition(int x, int y)
{
    // Takes window pixels as given, without the clamping MoveTo applies.
    m_cursorX = x;
    m_cursorY = y;
}

bool ScriptedInput::GetClientArea(SDL_Window*, int& x, int& y, int& width, int& height)
{
    // The window argument is not read; the area is always the fixed window size at the origin.
    x = 0;
    y = 0;
    width = kWidth;
    height = kHeight;
    return true;
}
