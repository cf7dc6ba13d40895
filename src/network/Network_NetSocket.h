// Network::NetSocket: one socket of a transport session, found by the small id its caller
// chose. The session owns every record (Network_Session.h); only the network thread
// removes one, and only once no caller holds a use on it (AddUse/ReleaseUse bracket work
// done outside the session's socket-list lock).
//
// Mode bits: kWatched (the network thread reads it and raises events), kQueuedSends
// (Send hands frames to the network thread). Option bits are applied when it opens:
// kBroadcast, kDebug, kDontRoute, kKeepAlive, kReuseAddress, kNoDelay, kNonBlocking,
// kLinger (stream sockets only).
#ifndef VELMORA_NETWORK_NETSOCKET_H
#define VELMORA_NETWORK_NETSOCKET_H

#include "network/Network_NetAddress.h"
#include "network/Network_StreamReassembly.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace PAL {
class ThreadManager;
struct Mutex;
} // namespace PAL

namespace Network {

class NetSocket {
public:
    enum Type { kNone = -1, kStream = 1, kDatagram = 2 };
    enum Mode { kWatched = 0x01, kQueuedSends = 0x02 };
    enum class OpenResult { Opened, Failed, OptionRefused };
    enum Option {
        kBroadcast = 0x01,
        kDebug = 0x02,
        kDontRoute = 0x04,
        kKeepAlive = 0x08,
        kReuseAddress = 0x10,
        kNoDelay = 0x20,
        kNonBlocking = 0x40,
        kLinger = 0x80,
    };
    enum Buffer { kReceiveBuffer = 0, kSendBuffer = 1 };

    NetSocket() = default;
    NetSocket(const NetSocket&) = delete;
    NetSocket& operator=(const NetSocket&) = delete;
    ~NetSocket();

    // Creates the handle, applies `options` (they must precede bind for address reuse to
    // work) and binds it to `address`. Opened at once when a handle exists. Failed (no
    // handle left open) when the socket cannot be made or bound; OptionRefused when an
    // option cannot be set: the handle (unbound) stays, for the caller to close the way
    // every socket is closed.
    OpenResult Open(int socketType, const NetAddress& bindAddress, int socketOptions);
    // Closes the handle (type and handle back to none).
    void CloseHandle();
    bool HasHandle() const { return handle >= 0; }

    // Grows the receive (0) or send (1) buffer to at least `size` bytes; false when the
    // allocation fails.
    bool EnsureBuffer(std::uint32_t size, int which);
    unsigned char* GetBuffer(int which) { return which == kReceiveBuffer ? receiveBuffer : sendBuffer; }

    bool CreateLocks(PAL::ThreadManager& threads);
    void DestroyLocks(PAL::ThreadManager& threads);
    bool HasLocks() const { return receiveMutex != nullptr && sendMutex != nullptr && useMutex != nullptr; }

    void AddUse();
    void ReleaseUse();
    int GetUseCount() const;

    // Refreshes the local address from the handle (when there is one) and answers it.
    const NetAddress& GetLocalAddress();

    bool IsOpen() const { return !closing.load(); }

    // The dispatcher lane of what this datagram socket hears from `from`: each source
    // waits in a lane of its own.
    std::uint64_t LaneOf(const NetAddress& from) const;
    bool IsStream() const { return type == kStream; }

    int handle = -1;
    int type = kNone;
    // Unique in the process (never reused, unlike the record's address): the lane of
    // this record's events.
    const std::uint64_t serial = NextSerial();
    unsigned char* receiveBuffer = nullptr;
    unsigned char* sendBuffer = nullptr;
    std::uint32_t receiveCapacity = 0;
    std::uint32_t sendCapacity = 0;
    PAL::Mutex* receiveMutex = nullptr;
    PAL::Mutex* sendMutex = nullptr;
    PAL::Mutex* useMutex = nullptr;
    int id = -1;
    std::atomic<int> mode {0};
    int options = 0;
    NetAddress localAddress;
    int useCount = 0;
    bool accepted = false;
    std::atomic<bool> connecting {false};
    std::atomic<bool> connected {false};
    std::atomic<bool> closing {false};
    // Written only under the session's socket-list write lock; read under either lock.
    NetAddress peerAddress;
    // Partial frames of this connection; they die with the record.
    StreamReassembly reassembly;
    // Set once Listen succeeded: the network thread accepts on it.
    std::atomic<bool> listening {false};

    // Bytes of frames a slow peer has not taken yet, oldest first (under the send mutex);
    // outPending mirrors their count for the network thread's plan.
    std::vector<unsigned char> outQueue;
    std::size_t outSent = 0;
    std::atomic<std::size_t> outPending {0};
    // A close waiting for the queue to drain gives up then (network thread only; 0 while
    // no close waits).
    double lingerUntil = 0.0;

    // The reassembly's held bytes as counted in the session's total (under the receive
    // mutex).
    std::size_t countedHeld = 0;
    // An accepted connection that owes a whole frame: since when (ms, Core::GetTime), or
    // a negative value when it owes none.
    std::atomic<double> waitingSince {-1.0};

    // An accepted connection: when it was last active (accepted, sent a whole frame or
    // was sent one; ms, Core::GetTime), and whether its owner trusts it (TrustConnection).
    std::atomic<double> lastActive {0.0};
    std::atomic<bool> trusted {false};
    // An accepted connection: when it was accepted (ms, Core::GetTime; set before it is
    // listed, then only read), and whether the network thread closed it on its own as a
    // stranger (network thread only, socket-list write lock held): what it left waiting
    // for the owner goes with it.
    double acceptedAt = 0.0;
    bool closedAsStranger = false;

    // A listener whose accept ran out of descriptors or memory rests until then (network
    // thread only).
    double acceptResumeAt = 0.0;
    int acceptBackoffMs = 0;

private:
    static std::uint64_t NextSerial();
};

} // namespace Network

#endif
