/*
 * Implements both mouse kinds with one class. A hardware mouse keeps the cursor in screen
 * coordinates and three button records, which Update moves on after a settle wait. Whenever it is
 * asked, it converts the cursor to bottom-left client coordinates through the attached window;
 * SaveState packs that view into the mouse's own 28-byte image. A remote mouse copies such an
 * image in LoadState, and its position, window and visibility queries then read from it; SetState
 * applies replay records in either mode. The settle test shares one remembered cursor position
 * among all mice.
 */
#include "input/Input_MouseImp.h"

#include "input/Input_Hardware.h"
#include "input/Input_KeyCodeTable.h"
#include "input/Input_KeyRecord.h"

#include <cstring>

namespace Input {
namespace {
// Not owned: CreateMouse and SetMouse overwrite it, and the destructor clears it only when the
// dying mouse is the one stored.
Mouse* g_mouse = nullptr;

// The cursor position seen by the previous settle test, shared by every mouse.
bool g_settleSeen = false;
int g_settleX = 0;
int g_settleY = 0;

// Image layout: three 5-byte button records, one unused byte, x and y (int32,
// little-endian), then the in-window, moved and cursor-visible flags and one unused byte.
enum {
    kImageX = 16,
    kImageY = 20,
    kImageInWindow = 24,
    kImageMoved = 25,
    kImageVisible = 26,
};

// Ordered by Button value, not by virtual key number: button 1 (middle) reads virtual key 4.
const int kButtonKeys[3] = {KeyCodeTable::kVkLeftButton, KeyCodeTable::kVkMiddleButton, KeyCodeTable::kVkRightButton};

// Takes a long long so callers can pass sums beyond int; an empty range (high below low, as from a
// zero width) yields low.
int Clamp(long long value, int low, int high)
{
    if (high < low)
        return low;
    return value < low ? low : (value > high ? high : static_cast<int>(value));
}

// Pointer positions (replays and saved games hand them in) are held this far from a window
// at most; the window arithmetic stays far inside the integers.
constexpr int kFarOutside = 1 << 20;

// Copies five bytes straight into the record's fields in order, which KeyRecord's five one-byte
// members and its size check allow.
void ReadRecord(const std::uint8_t* p, KeyRecord& record)
{
    std::memcpy(&record, p, sizeof record);
}
} // namespace

Mouse::~Mouse() = default;

MouseImp::MouseImp(Mode mode) : m_mode(mode)
{
    Hardware::Get().GetCursorPosition(m_currentX, m_currentY);
}

MouseImp::~MouseImp()
{
    if (g_mouse == this)
        g_mouse = nullptr;
}

Core::RefPtr<Mouse> CreateMouse()
{
    Core::RefPtr<Mouse> mouse(new ("Internal_Mouse", 17) MouseImp(MouseImp::kHardware));
    g_mouse = mouse.Get();
    return mouse;
}

Core::RefPtr<Mouse> CreateRemoteMouse()
{
    return Core::RefPtr<Mouse>(new ("Internal_Mouse", 28) MouseImp(MouseImp::kRemote));
}

Mouse* GetMouse()
{
    return g_mouse;
}

void SetMouse(Mouse* mouse)
{
    g_mouse = mouse;
}

bool MouseImp::IsActive() const
{
    // The position compared is the one the mouse last took (at construction, Reset,
    // SetPosition or SetState), not the live cursor: updates do not read the cursor while
    // settling, so a cursor that keeps moving ends the wait at the second test at most.
    if (!g_settleSeen) {
        g_settleSeen = true;
        g_settleX = m_currentX;
        g_settleY = m_currentY;
    }
    // Example: after a Reset at (300, 200), with the last test having seen (310, 200), this test
    // reports activity and stores (300, 200); the next one finds them equal, and from then on only
    // a held button keeps the wait going, with no limit on how long.
    if (m_currentX != g_settleX || m_currentY != g_settleY) {
        g_settleX = m_currentX;
        g_settleY = m_currentY;
        return true;
    }
    bool held[KeyCodeTable::kVirtualKeyCount];
    Hardware::Get().ReadKeys(held);
    for (int key : kButtonKeys)
        if (held[key])
            return true;
    return false;
}

void MouseImp::Update()
{
    if (m_mode != kHardware)
        return;
    // While settling, an active test skips the whole update: position, moved flag, button records
    // and changed lists all stay as they were.
    if (m_settling) {
        if (IsActive())
            return;
        m_settling = false;
    }
    m_changedButtons.clear();
    m_changedRecords.clear();

    Hardware& hardware = Hardware::Get();
    hardware.GetCursorPosition(m_currentX, m_currentY);
    // Compared with the position from the last update that got this far, or from Reset or
    // SetState; right after construction the previous position is (0, 0).
    m_moved = m_currentX != m_previousX || m_currentY != m_previousY;
    m_previousX = m_currentX;
    m_previousY = m_currentY;

    bool held[KeyCodeTable::kVirtualKeyCount];
    hardware.ReadKeys(held);
    for (int button = kLeft; button <= kRight; ++button) {
        KeyRecord& record = m_buttons[static_cast<std::size_t>(button)];
        record.Update(held[kButtonKeys[button]]);
        if (record.held != 0 || record.released != 0) {
            m_changedButtons.push_back(static_cast<std::uint8_t>(button));
            m_changedRecords.push_back(record);
        }
    }
}

void MouseImp::SetPosition(int x, int y)
{
    Hardware& hardware = Hardware::Get();
    int left = 0, top = 0, width = 0, height = 0;
    // Without a window or client area nothing changes, neither the stored position nor the cursor;
    // a remote mouse always returns here, since SetWindow never gives it a window.
    if (m_window == nullptr || !hardware.GetClientArea(m_window, left, top, width, height))
        return;
    // Far outside any window is as good as at its edge, and keeps the sums in range.
    x = Clamp(x, -kFarOutside, kFarOutside);
    y = Clamp(y, -kFarOutside, kFarOutside);
    // The inverse of GetPositionXY: in a client area at left 100, top 50, height 480, the point
    // (10, 469) becomes screen (110, 60).
    m_currentX = left + x;
    m_currentY = top + (height - y - 1);
    hardware.SetCursorPosition(m_currentX, m_currentY);
}

Math::Vector2D MouseImp::GetPosition() const
{
    int x = 0, y = 0;
    GetPositionXY(x, y);
    return Math::Vector2D(static_cast<float>(x), static_cast<float>(y));
}

void MouseImp::GetPositionXY(int& x, int& y) const
{
    if (m_mode == kRemote) {
        x = GetInt32(m_image.data() + kImageX);
        y = GetInt32(m_image.data() + kImageY);
        return;
    }
    x = 0;
    y = 0;
    int left = 0, top = 0, width = 0, height = 0;
    if (m_window == nullptr || !Hardware::Get().GetClientArea(m_window, left, top, width, height))
        return;
    // Screen (110, 60) in a 640 by 480 client area at (100, 50) gives x 10 and y 480 - 1 - 10 =
    // 469; a cursor past any edge reads as the nearest edge pixel.
    x = Clamp(static_cast<long long>(m_currentX) - left, 0, width - 1);
    y = Clamp(static_cast<long long>(height) - 1 - (static_cast<long long>(m_currentY) - top), 0, height - 1);
}

int MouseImp::GetPositionX() const
{
    int x = 0, y = 0;
    GetPositionXY(x, y);
    return x;
}

int MouseImp::GetPositionY() const
{
    int x = 0, y = 0;
    GetPositionXY(x, y);
    return y;
}

bool MouseImp::IsInWindow() const
{
    if (m_mode == kRemote)
        return m_image[kImageInWindow] != 0;
    int left = 0, top = 0, width = 0, height = 0;
    if (m_window == nullptr || !Hardware::Get().GetClientArea(m_window, left, top, width, height))
        return false;
    return m_currentX >= left && m_currentX < left + width && m_currentY >= top && m_currentY < top + height;
}

const KeyRecord* MouseImp::RecordOf(int button) const
{
    if (button < kLeft || button > kRight)
        return nullptr;
    return &m_buttons[static_cast<std::size_t>(button)];
}

bool MouseImp::IsPressed(int button) const
{
    const KeyRecord* record = RecordOf(button);
    return record != nullptr && record->held != 0;
}

bool MouseImp::IsTriggered(int button) const
{
    const KeyRecord* record = RecordOf(button);
    return record != nullptr && record->triggered != 0;
}

bool MouseImp::IsDown(int button) const
{
    const KeyRecord* record = RecordOf(button);
    return record != nullptr && record->down != 0;
}

bool MouseImp::IsUp(int button) const
{
    const KeyRecord* record = RecordOf(button);
    return record != nullptr && record->released != 0;
}

void MouseImp::ShowCursor(bool show)
{
    if (m_mode != kRemote)
        Hardware::Get().ShowCursor(show);
}

bool MouseImp::IsCursorVisible() const
{
    if (m_mode == kRemote)
        return m_image[kImageVisible] != 0;
    return Hardware::Get().IsCursorVisible();
}

void MouseImp::SetWindow(SDL_Window* window)
{
    if (m_mode == kHardware)
        m_window = window;
}

SDL_Window* MouseImp::GetWindow() const
{
    return m_mode == kHardware ? m_window : nullptr;
}

void MouseImp::Reset()
{
    if (m_mode != kHardware)
        return;
    m_moved = false;
    // With the live cursor as both current and previous, the first update after the wait reports
    // movement only if the cursor has moved since.
    Hardware::Get().GetCursorPosition(m_currentX, m_currentY);
    m_previousX = m_currentX;
    m_previousY = m_currentY;
    m_buttons.fill(KeyRecord {});
    m_settling = true;
}

void MouseImp::LoadState(const void* image, int size)
{
    if (m_mode != kRemote || image == nullptr || size != kStateSize)
        return;
    std::memcpy(m_image.data(), image, kStateSize);
    // Button records come from bytes 0 to 14; position and flags stay in m_image, where the remote
    // queries read them.
    for (int button = kLeft; button <= kRight; ++button)
        ReadRecord(m_image.data() + button * sizeof(KeyRecord), m_buttons[static_cast<std::size_t>(button)]);
    m_moved = m_image[kImageMoved] != 0;
}

void MouseImp::SaveState(const std::uint8_t*& address, int& size)
{
    address = nullptr;
    size = 0;
    if (m_mode != kHardware)
        return;
    // Rebuilt from zero on every call, so bytes 15 and 27 are zero; the address points into this
    // mouse, and the next SaveState overwrites it.
    m_image.fill(0);
    for (int button = kLeft; button <= kRight; ++button)
        std::memcpy(m_image.data() + button * sizeof(KeyRecord), &m_buttons[static_cast<std::size_t>(button)],
                    sizeof(KeyRecord));
    int x = 0, y = 0;
    // Stored in bottom-left client coordinates, or (0, 0) without a window, so a remote mouse can
    // return them as they are.
    GetPositionXY(x, y);
    PutInt32(m_image.data() + kImageX, x);
    PutInt32(m_image.data() + kImageY, y);
    m_image[kImageInWindow] = IsInWindow() ? 1 : 0;
    m_image[kImageMoved] = m_moved ? 1 : 0;
    m_image[kImageVisible] = IsCursorVisible() ? 1 : 0;
    address = m_image.data();
    size = kStateSize;
}

bool MouseImp::GetChanges(MouseMotion& motion, std::vector<std::uint8_t>& buttons,
                          std::vector<KeyRecord>& records) const
{
    // The motion is filled on every call, in screen coordinates, while the button vectors are
    // filled only when a button changed; the result is true for a button change or a move.
    motion.previousX = m_previousX;
    motion.previousY = m_previousY;
    motion.moved = m_moved;
    motion.x = m_currentX;
    motion.y = m_currentY;
    if (m_changedButtons.empty())
        return m_moved;
    buttons = m_changedButtons;
    records = m_changedRecords;
    return true;
}

void MouseImp::SetState(const MouseMotion& motion, const std::vector<std::uint8_t>& buttons,
                        const std::vector<KeyRecord>& records)
{
    // A replay record's pointer is outside input: held near the window like any position.
    m_currentX = Clamp(motion.x, -kFarOutside, kFarOutside);
    m_currentY = Clamp(motion.y, -kFarOutside, kFarOutside);
    // Moved is worked out against the previous position just as in Update; this runs in either
    // mode and never moves the real cursor.
    m_moved = m_currentX != m_previousX || m_currentY != m_previousY;
    m_previousX = m_currentX;
    m_previousY = m_currentY;
    m_buttons.fill(KeyRecord {});
    // Lists from a replay file: only buttons 0 to 2 exist; unpaired entries are dropped.
    const std::size_t count = buttons.size() < records.size() ? buttons.size() : records.size();
    for (std::size_t i = 0; i < count; ++i)
        if (buttons[i] <= kRight)
            m_buttons[buttons[i]] = records[i];
}

int MouseImp::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, "MouseImp");
}
} // namespace Input
