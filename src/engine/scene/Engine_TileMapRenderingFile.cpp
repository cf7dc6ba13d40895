/*
 * Reads the tile-map rendering text into animation entries and cells, then applies them to a tile
 * bank and a tile map. Load reads the file into memory for Parse. Parse normalizes line breaks and
 * walks the text with a Cursor that skips fixed-length labels and reads short numeric fields.
 * Parse empties both lists first and keeps what it read before stopping, so Apply also works on a
 * partial result.
 */
#include "engine/scene/Engine_TileMapRenderingFile.h"

#include "engine/scene/Engine_TileBank.h"
#include "engine/scene/Engine_TileMap.h"
#include "pal/PAL_FileSystem.h"

#include <cstdio>
#include <cstdlib>

namespace Engine {

namespace {

class Cursor {
public:
    Cursor(const std::string& text) : text(text) { }

    bool AtEnd() const { return at >= text.size(); }

    // When fewer than count characters remain, it jumps to the end and fails, so later field reads
    // fail too.
    bool Skip(size_t count)
    {
        if (text.size() - at < count) {
            at = text.size();
            return false;
        }
        at += count;
        return true;
    }

    bool SkipLine()
    {
        while (at < text.size())
            if (text[at++] == '\n')
                return true;
        return false;
    }

    // Up to 11 characters, then one of the terminators (consumed).
    bool Field(const char* terminators, std::string& out)
    {
        out.clear();
        while (at < text.size()) {
            const char c = text[at++];
            for (const char* t = terminators; *t; ++t)
                if (c == *t)
                    return true;
            // A twelfth character that is not a terminator fails the field after consuming it; an
            // empty field succeeds and reads as 0.
            if (out.size() == 11)
                return false;
            out += c;
        }
        return false;
    }

    bool Int(const char* terminators, int32_t& value)
    {
        std::string field;
        if (!Field(terminators, field))
            return false;
        // Like atoi, but a value beyond 32 bits saturates instead of being undefined.
        long long v = std::strtoll(field.c_str(), nullptr, 10);
        if (v > INT32_MAX)
            v = INT32_MAX;
        if (v < INT32_MIN)
            v = INT32_MIN;
        value = int32_t(v);
        return true;
    }

    bool Float(const char* terminators, float& value)
    {
        std::string field;
        if (!Field(terminators, field))
            return false;
        value = float(std::atof(field.c_str()));
        return true;
    }

private:
    const std::string& text;
    size_t at = 0;
};

// Turns a count from the file into a loop bound: -3 gives 0, and 5000 capped at 4096 gives 4096.
uint32_t Capped(int32_t count, uint32_t cap)
{
    if (count < 0)
        return 0;
    return uint32_t(count) > cap ? cap : uint32_t(count);
}

} // namespace

uint8_t TileMapRenderingFile::TileIndex(int32_t x, int32_t y)
{
    // For example, x = 3, y = 5 gives 53, and x = 20, y = 0 gives 320, which wraps to 64.
    return uint8_t((uint32_t(x) * 16u + uint32_t(y)) & 0xFFu);
}

bool TileMapRenderingFile::Parse(const char* data, size_t size)
{
    entries.clear();
    cells.clear();
    // Text mode: a carriage return before a line break is dropped.
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            continue;
        text += data[i];
    }
    Cursor in(text);
    int32_t ignored = 0, n = 0, m = 0;
    // The three header numbers are read only to get past them; the final Skip(1) consumes the
    // blank line after N.
    if (!in.Skip(3) || !in.Int("\n", ignored) || !in.Skip(3) || !in.Int("\n", ignored) || !in.Skip(5) ||
        !in.Int("\n", ignored) || !in.Skip(12) || !in.Int("\n", n) || !in.Skip(1))
        return false;
    const uint32_t entryCount = Capped(n, kMaxEntries);
    for (uint32_t e = 0; e < entryCount; ++e) {
        Entry entry;
        int32_t f = 0;
        if (!in.SkipLine() || !in.Skip(4) || !in.Int(" ", entry.x) || !in.Int("\n", entry.y) || !in.Skip(5) ||
            !in.Int("\n", f))
            return false;
        const uint32_t frames = Capped(f, kMaxFrames);
        bool ok = in.Skip(11);
        for (uint32_t i = 0; ok && i < frames; ++i) {
            float delay = 0;
            ok = in.Float(" \n", delay);
            if (ok)
                entry.delays.push_back(delay);
        }
        ok = ok && in.Skip(13);
        for (uint32_t i = 0; ok && i < frames; ++i) {
            int32_t reference = 0;
            ok = in.Int(" \n", reference);
            if (ok)
                entry.references.push_back(reference);
        }
        ok = ok && in.Skip(4);
        for (uint32_t i = 0; ok && i < frames; ++i) {
            int32_t unused = 0;
            ok = in.Int(" \n", unused);
        }
        // An entry is complete only when every field was read and kMaxFrames did not cut its frame
        // count; a negative count reads as zero frames.
        entry.complete = ok && frames == uint32_t(f < 0 ? 0 : f);
        // The entry is kept even after a failed read, so a cut-off file still yields it.
        entries.push_back(entry);
        if (!ok || !in.Skip(1))
            return false;
    }
    if (!in.Skip(12) || !in.Int("\n", m))
        return false;
    const uint32_t cellCount = Capped(m, kMaxCells);
    for (uint32_t i = 0; i < cellCount; ++i) {
        Cell cell;
        if (!in.Skip(1) || !in.Int(",", cell.column) || !in.Int(",", cell.row) || !in.Int(",", cell.x) ||
            !in.Int(")", cell.y))
            return false;
        cells.push_back(cell);
        // The line break after the last cell may be missing at the end of the file.
        if (!in.Skip(1) && i + 1 < cellCount)
            return false;
    }
    // A count above kMaxCells reads the first kMaxCells cells and still returns false.
    return cellCount == uint32_t(m < 0 ? 0 : m);
}

bool TileMapRenderingFile::Load(const std::string& path)
{
    // Clearing first leaves both lists empty when the file does not open or is too large.
    entries.clear();
    cells.clear();
    FILE* file = std::fopen(PAL::NativePath(path.c_str()).c_str(), "rb");
    if (!file)
        return false;
    std::string bytes;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (bytes.size() + got > kMaxFileSize) {
            std::fclose(file);
            return false;
        }
        bytes.append(buffer, got);
    }
    std::fclose(file);
    return Parse(bytes.data(), bytes.size());
}

void TileMapRenderingFile::Apply(TileMap& map, TileBank& bank) const
{
    for (size_t e = 0; e < entries.size(); ++e) {
        const Entry& entry = entries[e];
        // Only complete entries with at least two frames and as many references as delays become
        // animations.
        if (!entry.complete || entry.delays.size() < 2 || entry.references.size() != entry.delays.size())
            continue;
        std::vector<TileFrame> frames;
        bool valid = true;
        for (size_t i = 0; i < entry.references.size() && valid; ++i) {
            const int32_t reference = entry.references[i];
            // Only entries already read (this one included) can be referenced.
            if (reference < 0 || size_t(reference) > e) {
                valid = false;
                break;
            }
            const Entry& target = entries[size_t(reference)];
            // Each frame shows the referenced entry's tile for that frame's delay; references 0 1
            // on entry 1 animate between entry 0's tile and its own.
            frames.push_back(TileFrame {TileIndex(target.x, target.y), entry.delays[i]});
        }
        if (valid)
            bank.SetTileAnimation(TileIndex(entry.x, entry.y), frames);
    }
    const uint32_t columns = map.GetColumnsCount(), rows = map.GetRowsCount();
    // Animations reach the bank even when the map is empty.
    if (columns == 0 || rows == 0)
        return;
    for (const Cell& cell : cells) {
        // In a 40-column map, column -2 becomes 0 and column 50 becomes 39.
        const uint32_t c =
            cell.column < 0 ? 0 : (uint32_t(cell.column) >= columns ? columns - 1 : uint32_t(cell.column));
        const uint32_t r = cell.row < 0 ? 0 : (uint32_t(cell.row) >= rows ? rows - 1 : uint32_t(cell.row));
        // The tile index goes in the high byte and only the visible flag in the low byte: x = 3, y
        // = 5 gives 53 << 8 | 1 = 13569.
        map.SetTile(c, r, uint16_t(uint16_t(TileIndex(cell.x, cell.y)) << 8 | TileMap::kVisible));
        map.SetVisibleTile(c, r, true);
    }
}

} // namespace Engine
