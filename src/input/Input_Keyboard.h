#pragma once

#include "core/Core_Object.h"
#include "input/Input_KeyRecord.h"

#include <cstdint>
#include <vector>

namespace Input {
// The keyboard, queried with engine key codes (0 to 195, KeyCodeTable). A hardware
// keyboard reads the machine once per frame (Update); a remote one is fed from states
// saved by another machine's keyboard (LoadState, SetState).
class Keyboard : public Core::Object {
public:
    ~Keyboard() override = 0;

    virtual void Update() = 0;
    virtual bool IsPressed(int code) const = 0;
    virtual bool IsTriggered(int code) const = 0;
    virtual bool IsDown(int code) const = 0;
    virtual bool IsUp(int code) const = 0;
    // Any virtual key from 6 to 255 held.
    virtual bool AnyKey() const = 0;
    // The first engine code from 6 to 195 held / gone down this frame; false (code left
    // alone) when there is none.
    virtual bool GetPressed(int& code) const = 0;
    virtual bool GetTriggered(int& code) const = 0;
    // The character the key types on a US layout with the current Shift, Caps Lock and
    // Num Lock; 0 when it types none.
    virtual int GetKeyAsChar(int code) const = 0;
    // Clears every record and starts the settle wait.
    virtual void Reset() = 0;
    virtual void EndSettle() = 0;
    // Remote keyboards: resets, then applies byteSize / 12 entries of the saved form.
    virtual void LoadState(const void* entries, int byteSize) = 0;
    // Hardware keyboards: the saved form of every key with a non-zero record (12 bytes
    // each: record bytes 0-3, byte 4, three zero bytes, int32 key index, little-endian)
    // in a process-wide buffer; null and 0 when no key is active or for a remote keyboard.
    virtual void SaveState(const std::uint8_t*& address, int& byteSize) = 0;
    // The keys held or released in the last update and their records; false when none.
    virtual bool GetChanges(std::vector<std::uint8_t>& keys, std::vector<KeyRecord>& records) const = 0;
    // Clears every record, then sets record i of the list on key keys[i].
    virtual void SetState(const std::vector<std::uint8_t>& keys, const std::vector<KeyRecord>& records) = 0;
    virtual void SetEscapeKey(int code) = 0;
    virtual int GetEscapeKey() const = 0;
};

// Creates the hardware keyboard and keeps it as the process-wide one.
Core::RefPtr<Keyboard> CreateKeyboard();
// Creates a keyboard fed from saved states (not kept).
Core::RefPtr<Keyboard> CreateRemoteKeyboard();
// The process-wide hardware keyboard (null before CreateKeyboard or after it was deleted).
Keyboard* GetKeyboard();
// Makes a keyboard the process-wide one (a process with several windows, each while it runs).
void SetKeyboard(Keyboard* keyboard);
} // namespace Input
