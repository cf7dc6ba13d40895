#pragma once
// Orvane::NetworkFile: the byte buffer in which object records travel between a host and its
// clients (object creation, full state and per-tick synchronisation messages).
//
//   Orvane::NetworkFile out;                          // for sending: starts empty
//   out.WriteInt32(layer);  out.WriteString(templateName);  out.WriteNetworkObject(object);
//   session.Send(kind, out.GetData(), out.GetSize());
//
//   Orvane::NetworkFile in(payload, size);            // for receiving: a copy, read position 0
//   Core::String name;  in.ReadString(name);  Core::RefPtr<GameObject> copy(in.ReadObject());
//
// Strings are a uint32 length and that many bytes, no terminator. The bytes come from peers
// that are not trusted, so reading is bounded like the core streams: a length larger than the
// bytes left fails the stream, a read past the end fails it and gives zeros, and Failed() is
// tested before anything read is used. A string of length 0 clears the target: a reader that
// keeps one string across entries never carries an earlier entry's text into the next.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Core_MemoryFile.h"
#include "core/Core_String.h"

namespace Orvane {

class NetworkFile : public Core::MemoryFile {
public:
    NetworkFile();
    NetworkFile(const void* payload, std::size_t size);
    ~NetworkFile() override;

    // uint32 length, then the bytes (nothing more for an empty text).
    void WriteString(const Core::String& text);
    // The text up to its first NUL; length 0 clears `text`. False (and `text` unchanged)
    // when the stream has failed or fails now.
    bool ReadString(Core::String& text);

    // uint8 0 for null; else uint8 1, the class name as a string, then the object's network
    // creation record (a game object's NetworkSave with this file as its current network
    // stream). No identifier and no once-only rule: each call writes the whole object.
    void WriteNetworkObject(Core::Object* object);
    // Reads what WriteNetworkObject wrote: null for a null record, an unknown class name
    // (the rest of the record cannot be skipped, so the stream fails) or a short record
    // (the stream fails), or records nested deeper than kMaxObjectNesting (the stream fails).
    // The object comes from the class registry, reads its record with
    // NetworkLoad and is returned with reference count 0; as with the core streams, what
    // the caller has not taken into a holder when this file goes is freed with it.
    Core::Object* ReadObject() override;

private:
    std::vector<Core::Object*> m_pinned;
    int m_readDepth = 0;
};

} // namespace Orvane
