/*
 * Declares the keyboard used for both hardware and remote input; the mode fixed at construction
 * decides which of Update, SaveState and LoadState act, and every query reads the one record
 * array.
 */
#pragma once

#include "input/Input_Keyboard.h"

#include <array>

namespace Input {
class KeyboardImp : public Keyboard {
public:
    enum Mode {
        kHardware = 0,
        kRemote = 1,
    };

    // Updates while a key stays held after creation or a reset before the records move
    // on regardless.
    enum { kSettleLimit = 120 };
    enum { kEntrySize = 12 };
    enum { kDefaultEscapeKey = 22 };

    explicit KeyboardImp(Mode mode);
    ~KeyboardImp() override;

    int PushToScript(lua_State* state) override;
    const char* GetClassName() const override { return "KeyboardImp"; }
    std::size_t GetClassSize() const override { return sizeof(KeyboardImp); }

    void Update() override;
    bool IsPressed(int code) const override;
    bool IsTriggered(int code) const override;
    bool IsDown(int code) const override;
    bool IsUp(int code) const override;
    bool AnyKey() const override;
    bool GetPressed(int& code) const override;
    bool GetTriggered(int& code) const override;
    int GetKeyAsChar(int code) const override;
    void Reset() override;
    void EndSettle() override;
    void LoadState(const void* entries, int byteSize) override;
    void SaveState(const std::uint8_t*& address, int& byteSize) override;
    bool GetChanges(std::vector<std::uint8_t>& keys, std::vector<KeyRecord>& records) const override;
    void SetState(const std::vector<std::uint8_t>& keys, const std::vector<KeyRecord>& records) override;
    void SetEscapeKey(int code) override { m_escapeKey = code; }
    int GetEscapeKey() const override { return m_escapeKey; }

    Mode GetMode() const { return m_mode; }
    bool IsSettling() const { return m_settling; }
    // Masks the index to 0 to 255, so 272 reads the record of key 16; the index is a virtual key,
    // not an engine code.
    const KeyRecord& GetRecord(int virtualKey) const { return m_records[static_cast<std::size_t>(virtualKey & 0xFF)]; }

private:
    const KeyRecord* RecordOf(int code) const;

    // Indexed by virtual key; Update moves keys 0 to 254, and key 255 changes only through
    // LoadState or SetState.
    std::array<KeyRecord, 256> m_records {};
    Mode m_mode;
    // Parallel lists: record i belongs to key i.
    std::vector<std::uint8_t> m_changedKeys;
    std::vector<KeyRecord> m_changedRecords;
    int m_escapeKey = kDefaultEscapeKey;
    int m_settleCounter = 0;
    // Starts true, so a new keyboard ignores keys already held at creation, just as after Reset.
    bool m_settling = true;
};
} // namespace Input
