/*
 * Implements both keyboard kinds with one class: a 256-entry record array indexed by virtual key,
 * moved on by Update from the machine's key states in hardware mode, or overwritten by LoadState
 * and SetState in remote mode. Queries take engine codes and reach the array through RecordOf.
 * Each hardware update that gets past the settle wait rebuilds the changed-key lists that
 * GetChanges copies out. Creation and Reset start that wait, which ends when keys are released, a
 * limit passes or EndSettle is called.
 */
#include "input/Input_KeyboardImp.h"

#include "input/Input_Hardware.h"
#include "input/Input_KeyCodeTable.h"
#include "input/Input_KeyRecord.h"

#include <cstring>

namespace Input {
namespace {
// Not owned: CreateKeyboard and SetKeyboard overwrite it, and the destructor clears it only when
// the dying keyboard is the one stored.
Keyboard* g_keyboard = nullptr;

// The saved-state buffer handed out by SaveState: at most one entry per key.
std::uint8_t g_savedState[KeyCodeTable::kVirtualKeyCount * KeyboardImp::kEntrySize];

// Updates and the settle wait look at keys 0 to 254: the last key is never updated.
constexpr int kLastUpdatedKey = KeyCodeTable::kVirtualKeyCount - 1;

// Engine codes 155 to 165: the punctuation keys, without and with Shift.
const char kPunctuation[][2] = {{';', ':'}, {'=', '+'}, {',', '<'},  {'-', '_'}, {'.', '>'}, {'/', '?'},
                                {'`', '~'}, {'[', '{'}, {'\\', '|'}, {']', '}'}, {'\'', '"'}};
const char kShiftedDigits[] = ")!@#$%^&*(";
} // namespace

Keyboard::~Keyboard() = default;

KeyboardImp::KeyboardImp(Mode mode) : m_mode(mode) { }

KeyboardImp::~KeyboardImp()
{
    if (g_keyboard == this)
        g_keyboard = nullptr;
}

Core::RefPtr<Keyboard> CreateKeyboard()
{
    Core::RefPtr<Keyboard> keyboard(new ("Internal_Keyboard", 707) KeyboardImp(KeyboardImp::kHardware));
    g_keyboard = keyboard.Get();
    return keyboard;
}

Core::RefPtr<Keyboard> CreateRemoteKeyboard()
{
    return Core::RefPtr<Keyboard>(new ("Internal_Keyboard", 718) KeyboardImp(KeyboardImp::kRemote));
}

Keyboard* GetKeyboard()
{
    return g_keyboard;
}

void SetKeyboard(Keyboard* keyboard)
{
    g_keyboard = keyboard;
}

const KeyRecord* KeyboardImp::RecordOf(int code) const
{
    // GetVirtualKey yields 0 for a code outside 0 to 195, so such a code reads virtual key 0's
    // record instead of leaving the array.
    return &m_records[static_cast<std::size_t>(KeyCodeTable::GetVirtualKey(code))];
}

void KeyboardImp::Update()
{
    if (m_mode != kHardware)
        return;
    bool held[KeyCodeTable::kVirtualKeyCount];
    Hardware::Get().ReadKeys(held);

    if (m_settling) {
        // Keys still held from before creation or a reset are ignored until released, but
        // only for so long: a key stuck down must not freeze the keyboard.
        ++m_settleCounter;
        // With a key held throughout, settling updates 1 to 120 return without touching the
        // records, and update 121 falls through, ends the wait and records the key as gone down
        // that frame.
        if (m_settleCounter <= kSettleLimit) {
            for (int key = 0; key < kLastUpdatedKey; ++key)
                if (held[key])
                    return;
        }
        m_settling = false;
        m_settleCounter = 0;
    }

    // The lists are rebuilt only by an update that gets this far, so during the settle wait
    // GetChanges keeps returning what the last such update left.
    m_changedKeys.clear();
    m_changedRecords.clear();
    for (int key = 0; key < kLastUpdatedKey; ++key) {
        KeyRecord& record = m_records[static_cast<std::size_t>(key)];
        record.Update(held[key]);
        // A key counts as changed on every frame it is held, not just the first, and on the single
        // frame after its release, when Update copied previous into released.
        if (held[key] || record.released != 0) {
            m_changedKeys.push_back(static_cast<std::uint8_t>(key));
            m_changedRecords.push_back(record);
        }
    }
}

bool KeyboardImp::IsPressed(int code) const
{
    return RecordOf(code)->held != 0;
}

bool KeyboardImp::IsTriggered(int code) const
{
    return RecordOf(code)->triggered != 0;
}

bool KeyboardImp::IsDown(int code) const
{
    return RecordOf(code)->down != 0;
}

bool KeyboardImp::IsUp(int code) const
{
    return RecordOf(code)->released != 0;
}

bool KeyboardImp::AnyKey() const
{
    // Scans virtual keys rather than engine codes, so it also sees key 255, which only LoadState
    // or SetState can set.
    for (int key = 6; key < 256; ++key)
        if (m_records[static_cast<std::size_t>(key)].held != 0)
            return true;
    return false;
}

bool KeyboardImp::GetPressed(int& code) const
{
    // Lowest engine code first, so with several keys held the smallest code wins; codes 0 to 5 are
    // never reported.
    for (int c = 6; c < KeyCodeTable::kEngineCodeCount; ++c)
        if (IsPressed(c)) {
            code = c;
            return true;
        }
    return false;
}

bool KeyboardImp::GetTriggered(int& code) const
{
    for (int c = 6; c < KeyCodeTable::kEngineCodeCount; ++c)
        if (IsTriggered(c)) {
            code = c;
            return true;
        }
    return false;
}

int KeyboardImp::GetKeyAsChar(int code) const
{
    // Shift comes from this keyboard's records, while Caps Lock and Num Lock below are read from
    // the machine's live state in either mode.
    const bool shift = IsPressed(131) || IsPressed(132);
    Hardware& hardware = Hardware::Get();
    switch (code) {
    case 7:
        return '\t';
    case 9:
        return '\n';
    case 27:
        return ' ';
    case 93:
        return '*';
    case 94:
        return '+';
    case 96:
        return '-';
    case 98:
        return '/';
    case 97:
        return hardware.IsNumLockOn() ? '.' : 0;
    default:
        break;
    }
    if (code >= 43 && code <= 52)
        return shift ? kShiftedDigits[code - 43] : '0' + (code - 43);
    // Caps Lock and Shift cancel: code 53 with both on gives 'a', with just one of them 'A'.
    if (code >= 53 && code <= 78)
        return (hardware.IsCapsLockOn() != shift) ? 'A' + (code - 53) : 'a' + (code - 53);
    if (code >= 83 && code <= 92)
        return hardware.IsNumLockOn() ? '0' + (code - 83) : 0;
    if (code >= 155 && code <= 165)
        return kPunctuation[code - 155][shift ? 1 : 0];
    return 0;
}

void KeyboardImp::Reset()
{
    m_records.fill(KeyRecord {});
    m_settling = true;
}

void KeyboardImp::EndSettle()
{
    m_settling = false;
    m_settleCounter = 0;
}

void KeyboardImp::LoadState(const void* entries, int byteSize)
{
    if (m_mode != kRemote)
        return;
    Reset();
    if (entries == nullptr || byteSize <= 0)
        return;
    // The bytes come from the network: at most one entry per key, and an entry naming a
    // key outside 0-255 is ignored.
    int count = byteSize / kEntrySize;
    // Example: byteSize 30 gives two entries and the six trailing bytes are ignored; capping at
    // 256 entries also keeps every read within count * 12 bytes, never past byteSize.
    if (count > KeyCodeTable::kVirtualKeyCount)
        count = KeyCodeTable::kVirtualKeyCount;
    const auto* bytes = static_cast<const std::uint8_t*>(entries);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* entry = bytes + i * kEntrySize;
        // Bytes 5 to 7 are skipped; when two entries name the same key, the later one wins.
        const std::int32_t key = GetInt32(entry + 8);
        if (key < 0 || key >= KeyCodeTable::kVirtualKeyCount)
            continue;
        KeyRecord& record = m_records[static_cast<std::size_t>(key)];
        record.held = entry[0];
        record.triggered = entry[1];
        record.previous = entry[2];
        record.down = entry[3];
        record.released = entry[4];
    }
}

void KeyboardImp::SaveState(const std::uint8_t*& address, int& byteSize)
{
    address = nullptr;
    byteSize = 0;
    if (m_mode != kHardware)
        return;
    // Zeroing the whole buffer leaves bytes 5 to 7 of each entry at zero.
    std::memset(g_savedState, 0, sizeof g_savedState);
    int count = 0;
    for (int key = 0; key < KeyCodeTable::kVirtualKeyCount; ++key) {
        const KeyRecord& record = m_records[static_cast<std::size_t>(key)];
        if (record.IsClear())
            continue;
        std::uint8_t* entry = g_savedState + count * kEntrySize;
        entry[0] = record.held;
        entry[1] = record.triggered;
        entry[2] = record.previous;
        entry[3] = record.down;
        entry[4] = record.released;
        PutInt32(entry + 8, key);
        ++count;
    }
    if (count == 0)
        return;
    address = g_savedState;
    byteSize = count * kEntrySize;
}

bool KeyboardImp::GetChanges(std::vector<std::uint8_t>& keys, std::vector<KeyRecord>& records) const
{
    if (m_changedKeys.empty())
        return false;
    keys = m_changedKeys;
    records = m_changedRecords;
    return true;
}

void KeyboardImp::SetState(const std::vector<std::uint8_t>& keys, const std::vector<KeyRecord>& records)
{
    // Unlike LoadState this runs in either mode and does not start a settle wait.
    m_records.fill(KeyRecord {});
    // Lists from a replay file: a record without its key (or the reverse) is dropped.
    const std::size_t count = keys.size() < records.size() ? keys.size() : records.size();
    // keys[i] is a byte, so every index lands in 0 to 255; a repeated key keeps its last record.
    for (std::size_t i = 0; i < count; ++i)
        m_records[keys[i]] = records[i];
}

int KeyboardImp::PushToScript(lua_State* state)
{
    return PushUserdata(state, this, "KeyboardImp");
}
} // namespace Input
