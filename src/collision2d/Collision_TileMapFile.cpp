#include "collision2d/Collision_TileMapFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "collision2d/Collision_TileMap.h"

namespace Collision2D {

namespace {

// A cursor over the text with the grammar's primitive steps. Every step fails cleanly
// at the end of the text or on a field that breaks its bound.
class Cursor {
public:
    Cursor(const std::string& text, std::string* error) : text_(text), error_(error) { }

    bool Fail(const char* what)
    {
        if (error_ && error_->empty()) {
            char buffer[160];
            std::snprintf(buffer, sizeof buffer, "%s (at byte %zu)", what, pos_);
            *error_ = buffer;
        }
        return false;
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    size_t Left() const { return text_.size() - pos_; }

    // Skips a label of n characters; its wording is not compared.
    bool Skip(size_t n, const char* what)
    {
        if (Left() < n)
            return Fail(what);
        pos_ += n;
        return true;
    }

    // Skips every character up to and including the next newline.
    bool SkipLine(const char* what)
    {
        const size_t nl = text_.find('\n', pos_);
        if (nl == std::string::npos)
            return Fail(what);
        pos_ = nl + 1;
        return true;
    }

    // The characters before the first terminator of `ends`, at most 11 of them; the
    // terminator is consumed.
    bool Field(const char* ends, std::string& field, const char* what)
    {
        field.clear();
        while (!AtEnd()) {
            const char c = text_[pos_++];
            if (c != '\0' && std::strchr(ends, c))
                return true;
            if (field.size() == 11)
                return Fail(what); // a field of 12 characters or more
            field.push_back(c);
        }
        return Fail(what);
    }

    // An integer field converted as atoi does (leading blanks, sign, digits, the rest
    // ignored), then checked against [lo, hi].
    bool Int(const char* ends, long long lo, long long hi, long long& value, const char* what)
    {
        std::string field;
        if (!Field(ends, field, what))
            return false;
        errno = 0;
        value = std::strtoll(field.c_str(), nullptr, 10);
        if (errno != 0 || value < lo || value > hi)
            return Fail(what);
        return true;
    }

    // A decimal field converted as atof does; it must be finite.
    bool Decimal(const char* ends, float& value, const char* what)
    {
        std::string field;
        if (!Field(ends, field, what))
            return false;
        const double d = std::strtod(field.c_str(), nullptr);
        if (!(d >= -3.0e38 && d <= 3.0e38))
            return Fail(what);
        value = static_cast<float>(d);
        return true;
    }

private:
    const std::string& text_;
    std::string* error_;
    size_t pos_ = 0;
};

// Line ends: a CR right before an LF belongs to the line end, so CRLF files read like LF.
std::string WithoutCarriageReturns(const char* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

} // namespace

bool TileMapFile::Parse(const char* text, size_t length, TileMapFileData& out, std::string* error)
{
    if (error)
        error->clear();
    if (length > kMaxFileBytes) {
        if (error)
            *error = "file too large";
        return false;
    }
    const std::string body = WithoutCarriageReturns(text, length);
    Cursor in(body, error);
    TileMapFileData data;
    long long columns = 0, rows = 0, cellSize = 0, tileCount = 0, cellCount = 0;
    if (!in.Skip(3, "columns label") || !in.Int("\n", 0, kMaxTileMapColumns, columns, "columns") ||
        !in.Skip(3, "rows label") || !in.Int("\n", 0, kMaxTileMapRows, rows, "rows") ||
        !in.Skip(5, "cell size label") || !in.Int("\n", 1, kMaxTileCellSize, cellSize, "cell size") ||
        !in.Skip(12, "tile count label") || !in.Int("\n", 0, kMaxTileMapTiles, tileCount, "tile count") ||
        !in.Skip(1, "separator"))
        return false;
    if (columns * rows > kMaxTileMapCells)
        return in.Fail("too many cells");
    // Each tile block takes more than 30 characters: a count beyond that is a lie.
    if (static_cast<size_t>(tileCount) * 30u > in.Left())
        return in.Fail("tile count larger than the file");
    data.columns = static_cast<int32_t>(columns);
    data.rows = static_cast<int32_t>(rows);
    data.cellSize = static_cast<int32_t>(cellSize);
    data.tiles.resize(static_cast<size_t>(tileCount));
    for (TileMapFileTile& tile : data.tiles) {
        long long frames = 0;
        if (!in.SkipLine("tile title") || !in.Skip(5, "frame count label") ||
            !in.Int("\n", 0, kMaxTileFrames, frames, "frame count"))
            return false;
        if (static_cast<size_t>(frames) * 6u > in.Left())
            return in.Fail("frame count larger than the file");
        tile.durations.resize(static_cast<size_t>(frames));
        tile.images.resize(static_cast<size_t>(frames));
        tile.ids.resize(static_cast<size_t>(frames));
        if (!in.Skip(11, "durations label"))
            return false;
        for (float& d : tile.durations)
            if (!in.Decimal(" \n", d, "duration"))
                return false;
        if (!in.Skip(13, "images label"))
            return false;
        for (int32_t& image : tile.images) {
            long long v = 0;
            if (!in.Int(" \n", INT32_MIN, INT32_MAX, v, "image"))
                return false;
            image = static_cast<int32_t>(v);
        }
        if (!in.Skip(4, "ids label"))
            return false;
        for (uint8_t& id : tile.ids) {
            long long v = 0;
            if (!in.Int(" \n", INT32_MIN, INT32_MAX, v, "id"))
                return false;
            id = static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFFu); // the id is the low byte
        }
        if (!in.Skip(1, "tile separator"))
            return false;
    }
    if (!in.Skip(12, "cell count label") || !in.Int("\n", 0, kMaxTileMapCells, cellCount, "cell count"))
        return false;
    // Each entry "(c,r,t)" plus its trailing character takes at least 6 characters.
    if (static_cast<size_t>(cellCount) * 6u > in.Left() + 1)
        return in.Fail("cell count larger than the file");
    data.cells.resize(static_cast<size_t>(cellCount));
    for (size_t i = 0; i < data.cells.size(); ++i) {
        TileMapFileCell& cell = data.cells[i];
        long long c = 0, r = 0, t = 0;
        if (!in.Skip(1, "cell entry opening") || !in.Int(",", 0, columns - 1, c, "cell column outside the grid") ||
            !in.Int(",", 0, rows - 1, r, "cell row outside the grid") ||
            !in.Int(")", 0, tileCount - 1, t, "cell tile index outside the tiles"))
            return false;
        // The character after the last entry may be missing at the end of the file.
        if (!in.AtEnd())
            in.Skip(1, "cell entry end");
        else if (i + 1 < data.cells.size())
            return in.Fail("cell entries cut short");
        cell.column = static_cast<int32_t>(c);
        cell.row = static_cast<int32_t>(r);
        cell.tile = static_cast<int32_t>(t);
    }
    out = std::move(data);
    return true;
}

bool TileMapFile::ReadFile(const std::string& path, TileMapFileData& out, std::string* error)
{
    std::string name = path;
    for (char& c : name)
        if (c == '\\')
            c = '/'; // the engine's resource paths use backslashes
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
        if (error)
            *error = "cannot open " + name;
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, n);
        if (text.size() > kMaxFileBytes)
            break;
    }
    std::fclose(f);
    return Parse(text.data(), text.size(), out, error);
}

} // namespace Collision2D
