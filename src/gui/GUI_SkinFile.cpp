/*
 * Reads and writes lists of skin records in a count-then-records layout. ReadFile opens
 * "<base>.gui" and leaves all parsing and refusal to ReadRecords, which is also used for streams
 * that hold records.
 */
#include "gui/GUI_SkinFile.h"

namespace GUI {

bool SkinFile::ReadRecords(Core::File& file, std::vector<SkinRecord>& out)
{
    out.clear();
    // The count is checked before resize, so a count of 3 needs 96 bytes left, and a huge or
    // negative count never allocates.
    const std::int32_t count = file.ReadInt32();
    if (file.Failed() || count < 0 || count > kMaxRecords ||
        static_cast<std::size_t>(count) * kRecordSize > file.GetBytesLeft()) {
        file.MarkFailed();
        return false;
    }
    out.resize(static_cast<std::size_t>(count));
    for (SkinRecord& r : out) {
        r.X = file.ReadFloat();
        r.Y = file.ReadFloat();
        r.Width = file.ReadFloat();
        r.Height = file.ReadFloat();
        r.InnerLeft = file.ReadFloat();
        r.InnerRight = file.ReadFloat();
        r.InnerBottom = file.ReadFloat();
        r.InnerTop = file.ReadFloat();
    }
    // A read that runs short after the check still leaves out empty.
    if (file.Failed()) {
        out.clear();
        return false;
    }
    return true;
}

void SkinFile::WriteRecords(Core::File& file, const std::vector<SkinRecord>& records)
{
    // Writes the fields in the order ReadRecords reads them.
    file.WriteInt32(static_cast<std::int32_t>(records.size()));
    for (const SkinRecord& r : records) {
        file.WriteFloat(r.X);
        file.WriteFloat(r.Y);
        file.WriteFloat(r.Width);
        file.WriteFloat(r.Height);
        file.WriteFloat(r.InnerLeft);
        file.WriteFloat(r.InnerRight);
        file.WriteFloat(r.InnerBottom);
        file.WriteFloat(r.InnerTop);
    }
}

bool SkinFile::ReadFile(const Core::String& basePath, std::vector<SkinRecord>& out)
{
    out.clear();
    Core::DiskFile file(basePath + ".gui", Core::DiskFile::kRead);
    if (!file.IsOpen())
        return false;
    return ReadRecords(file, out);
}

} // namespace GUI
