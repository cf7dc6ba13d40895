// Network::NetEvent: what a transport session reports to its callback, and the requests
// it queues for its network thread.
//
// Kinds: 0 session started, 1 connection accepted, 2 connect finished, 3 data received,
// 4 queued send finished, 5 socket opened, 6 socket closed, 7 accepted connection closed,
// 8 session closed; requests (never delivered): 9 connect, 10 send, 11 close.
// `flag`: for 1, 2 and 4 the operation failed; for 11 the target is an accepted connection.
//
// `lane`: the dispatcher's lane (Network_NetEventDispatcher.h): the record's serial for a
// connection or stream socket, kDatagramLane with the record and the sender's address for
// a datagram, 0 for events of no socket. For kind 3 `flag` set means the connection's lane
// is full with this event: the transport reads no more of it until the game has caught up.
//
// A data event's buffer is the whole frame (header included), allocated with new[]. The
// callback's answer decides who frees it: true, the transport frees it after the call;
// false, the callback keeps it and frees it later with delete[]. Copies of an event share
// the buffer pointer; destroying an event never frees it.
#ifndef VELMORA_NETWORK_NETEVENT_H
#define VELMORA_NETWORK_NETEVENT_H

#include "network/Network_NetAddress.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Network {

class Orv_Session;
class NetSocket;
struct NetEvent;

using NetEventCallback = bool (*)(NetEvent& event);

struct NetEvent {
    enum Kind {
        kSessionStarted = 0,
        kConnectionAccepted = 1,
        kConnectFinished = 2,
        kDataReceived = 3,
        kSendFinished = 4,
        kSocketOpened = 5,
        kSocketClosed = 6,
        kConnectionClosed = 7,
        kSessionClosed = 8,
        kConnectRequest = 9,
        kSendRequest = 10,
        kCloseRequest = 11,
    };

    // Marks the lanes of datagram sources.
    static constexpr std::uint64_t kDatagramLane = std::uint64_t {1} << 63;

    NetEvent() = default;

    // Fills every field; message id, lengths and payload come from the frame in `frame`
    // (its header's total length), none when it is null.
    static NetEvent Make(int kind, Orv_Session* session, NetEventCallback callback, int socketId, NetSocket* socket,
                         const NetAddress& peer, unsigned char* frame, bool flag);

    // Frees the frame (delete[]) and clears the buffer fields.
    void FreeBuffer();

    NetEventCallback callback = nullptr;
    // A close request of a waiting caller: set by the network thread once it is done.
    // Shared, so that a caller that stops waiting leaves nothing dangling behind.
    std::shared_ptr<std::atomic<bool>> doneFlag;
    unsigned char* buffer = nullptr;
    std::int32_t bufferLength = 0;
    int kind = -1;
    Orv_Session* session = nullptr;
    int socketId = -1;
    // The socket record concerned (kinds 1, 2, 3; in a close request the record to close).
    // With queued delivery it may already have been closed when the event arrives:
    // compare it, never follow it.
    NetSocket* userValue = nullptr;
    NetAddress peer;
    std::int32_t messageId = -1;
    unsigned char* payload = nullptr;
    std::int32_t payloadLength = 0;
    bool flag = false;
    std::uint64_t lane = 0;
};

using NetEventList = std::vector<NetEvent>;

} // namespace Network

#endif
