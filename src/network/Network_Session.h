// Network::Orv_Session: one running transport session: its sockets (found by small ids the
// caller chooses), the network thread that waits on them, the queue of received events
// with its delivery, and the announcement sender of a hosting session.
//
//   Network::Orv_Network_Manager manager;  manager.Init();
//   Orv_Session* session = manager.CreateSession("game", "", false, &OnEvent,
//                                                0, false, 0, 0, 1);   // polled delivery
//   session->StartHosting(Network::NetAddress("0.0.0.0", 3000), 8);
//   ... every frame: session->ProcessEvents(5, 3, nullptr, nullptr);   // OnEvent runs here
//   manager.RemoveSession(session);
//
// Ids the transport itself uses: 0 the announcement sender, 1 the announcement listener,
// 2 the host's listening TCP socket. Peers are not trusted: frames are checked against
// Network::FrameHeader's length cap, a TCP connection that sends a bad header is closed,
// a datagram that is not exactly one frame is dropped, and what connections can make the
// session hold (time, descriptors, partial frames, unsent frames) is bounded by its
// PeerLimits. Sends never wait for a peer: what a socket cannot take at once is queued
// for the network thread.
//
// Threads: create, close and delete a session on one thread. Events 0, 5 and 8 reach the
// callback at once on the calling thread; the others through the dispatcher (polled:
// inside ProcessEvents). A callback may call any operation of its session except Close
// and a waiting close (CloseSocket/CloseConnection/StopHosting with wait) on a dispatcher
// thread.
#ifndef VELMORA_NETWORK_SESSION_H
#define VELMORA_NETWORK_SESSION_H

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Network_FrameHeader.h"
#include "network/Network_NetAddress.h"
#include "network/Network_NetEvent.h"
#include "network/Network_NetEventDispatcher.h"
#include "network/Network_NetSocket.h"

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>

namespace Network {

class Orv_Broadcast_Data;

class Orv_Session : public Core::Object {
public:
    static constexpr int kAnnouncementSocket = 0;
    static constexpr int kAnnouncementListener = 1;
    static constexpr int kHostSocket = 2;
    // The host's UDP socket (the framework's id): it hears from many players at once, so
    // an ICMP refusal reported on it does not close it.
    static constexpr int kHostDatagramSocket = 4;
    // A synchronous Receive gives up after this long unless told otherwise.
    static constexpr int kReceiveTimeoutMs = 5000;
    // The largest frame one UDP datagram can carry.
    static constexpr int kMaxDatagramFrame = 65507;

    // What peers can make a session hold. Peers are not trusted: without these bounds a
    // few connections that send nothing, stop one byte short of a large frame or never
    // read would hold descriptors, memory and the caller's thread.
    struct PeerLimits {
        // An accepted connection must complete its first frame, and each frame it begins,
        // within this time or it is closed; 0 or less: no time-out.
        int frameTimeoutMs = 10000;
        // Accepted connections at once; further ones are closed as soon as they arrive
        // (event 1 with the failure flag).
        int maxConnections = 256;
        // Bytes of incomplete frames held for all connections together; at the bound no
        // connection is read until time-outs or completed frames make room, so a frame
        // larger than the bound never arrives (the default holds four of the largest).
        std::size_t maxHeldBytes = 32u * 1024u * 1024u;
        // Bytes of frames one connection may leave unsent because its peer does not read;
        // a send past it drops that connection. One frame of the largest size always fits.
        std::size_t maxQueuedSendBytes = static_cast<std::size_t>(FrameHeader::kMaxTotalLength) + 1024u * 1024u;
        // How long a close waits for queued frames to go out before it drops them.
        int closeLingerMs = 5000;
        // Received events (and their frames' bytes) that wait for the game, per connection
        // and per source of a datagram socket. A connection at the bound is not read until
        // the game has taken half (its peer is slowed); a source's datagrams past it are
        // dropped. One frame of the largest size always fits.
        std::size_t maxQueuedEvents = 1024;
        std::size_t maxQueuedEventBytes = 1024u * 1024u;
        // Above 0: an accepted connection's lane holds this many events at most until the
        // owner trusts it (TrustConnection), so a peer that never joins costs the owner a
        // few events whatever it sends.
        std::size_t maxQueuedEventsUntrusted = 0;
        // What connections the owner has not trusted yet (strangers) may hold of the table.
        // Without these, strangers that stay connected and quiet keep it full for as long
        // as they like. A stranger is "active" when it is accepted, sends a whole frame or
        // is sent one.
        // Above 0: a stranger is closed this long after it was last active, but not while
        // data it sent still waits for the owner (it is idle once it has had its answer).
        int untrustedIdleMs = 0;
        // Above 0: strangers from one IPv4 address at once; a newcomer past it takes the
        // place of one of that address's strangers (untrustedGraceMs says which).
        int maxUntrustedPerAddress = 0;
        // When the table is full (maxConnections), a newcomer takes the place of a stranger
        // of the address holding the most strangers (untrustedGraceMs says which) instead
        // of being closed; it is closed when the table holds no stranger.
        bool untrustedGiveWay = false;
        // Which stranger gives way to a newcomer. Of the strangers of the address holding
        // the most (the newcomer's own address when it is past its share): first the least
        // recently active of those accepted at least this long ago whose data does not wait
        // for the owner; then the least recently active of those whose data waits; one
        // accepted less than this long ago (it may not have had time to ask yet) only when
        // all of them are that young. So strangers cannot hold the table by keeping
        // requests waiting, and a newcomer is not closed to make room before it could ask.
        // A stranger the session closes on its own (giving way, idle) takes what it left
        // waiting with it: the owner gets none of its data, and when the owner has not
        // taken its accept event yet, no event of it at all.
        int untrustedGraceMs = 0;
    };

    Orv_Session();
    // Closes the session when it still runs.
    ~Orv_Session() override;

    // priority: thread priority level 0 (minimum) .. 4 (maximum). threaded false: events
    // wait for ProcessEvents; true: delivered by one consumer thread (maxWorkers 0) or by
    // up to maxWorkers worker threads. sleepMs: the dispatcher's pause when idle.
    // selectTimeoutMs: the network thread sleeps until a socket or a request wakes it; this
    // is only how soon it looks again at work nothing will announce (a close that waits
    // for a caller to finish with the socket).
    bool Start(const char* name, const char* password, bool passwordProtected, NetEventCallback callback, int priority,
               bool threaded, unsigned int maxWorkers, int sleepMs, int selectTimeoutMs);
    bool Close();
    bool IsRunning() const { return m_running.load(); }

    const Core::String& GetLocalAddressText() const { return m_localAddressText; }
    const NetAddress& GetLocalAddressRecord() const { return m_localAddress; }
    const Core::String& GetHostName() const { return m_hostName; }
    bool IsPasswordProtected() const { return m_passwordProtected; }
    const Core::String& GetPassword() const { return m_password; }
    const Core::String& GetName() const { return m_name; }
    bool IsHosting() const { return m_hosting; }

    // Sockets.
    NetSocket* OpenSocket(int id, int type, const NetAddress& address, int mode, int options);
    bool CloseSocket(int id, bool wait);
    bool CloseConnection(int listenerId, const NetAddress& peer, bool wait);
    // Closes an accepted connection (not waiting) and throws away the data it sent that
    // still waits for the callback: for a peer the caller will not hear any more.
    bool DropConnection(int listenerId, const NetAddress& peer);
    // Lifts PeerLimits::maxQueuedEventsUntrusted and the stranger rules of PeerLimits
    // from an accepted connection.
    bool TrustConnection(int listenerId, const NetAddress& peer);
    bool Connect(int id, const NetAddress& address);
    bool Listen(int id, int backlog);
    bool SetSocketMode(int id, int mode);
    bool GetLocalAddress(int id, NetAddress& out);
    bool GetPeerAddress(int id, NetAddress& out);
    bool StartHosting(const NetAddress& address, int backlog);
    bool StopHosting(bool wait);
    bool OpenBroadcastListener(int port);
    bool CloseBroadcastListener(bool wait);

    // Messages and events.
    bool Send(int id, int messageId, const void* data, int size, const NetAddress& peer, int* bytesSent);
    // Waits at most timeoutMs for at least one whole frame on a socket the network thread
    // does not watch and appends its data events to `events`.
    bool Receive(int id, NetEventList& events, int timeoutMs = kReceiveTimeoutMs);
    void DeliverEvents(NetEventList& events);
    void ClearEventList(NetEventList& events);
    void ProcessEvents(int budgetMs, int idleMs, int* delivered, int* remaining);
    static void DeliverEvent(NetEvent& event);

    // Announcement (see Orv_Broadcast_Data). addressKind: 1 a.b.c.255, 2 a.b.255.255,
    // 3 a.255.255.255, otherwise 255.255.255.255, from the session's local address.
    bool StartBroadcast(int port, int addressKind, int periodMs, int messageId, const void* payload, int size,
                        int priority);
    bool SetBroadcastData(const void* payload, int size);
    bool IsBroadcasting() const { return m_broadcastData != nullptr; }

    NetEventDispatcher& GetDispatcher() { return m_dispatcher; }

    // Takes effect at the network thread's next pass; any time, from any thread.
    void SetPeerLimits(const PeerLimits& limits);
    PeerLimits GetPeerLimits() const;
    // Bytes of incomplete frames the session holds for all its connections now.
    std::size_t GetHeldFrameBytes() const { return m_heldBytes.load(); }
    // The accepted connections in the table now (a close under way still holds its place,
    // as PeerLimits::maxConnections counts it), and of them the open ones the owner has
    // not trusted (strangers). False when the list's lock cannot be taken.
    bool CountConnections(std::size_t& inTable, std::size_t& strangers) const;

    // The local address a session takes at Start: the first IPv4 address of an interface
    // that is up and not the loopback (the loopback's when there is none). A dotted
    // address set here is taken instead, process-wide (tests); null clears it.
    static void SetLocalAddressOverride(const char* dotted);

private:
    friend class NetworkThread;

    bool LookupLocalAddress();
    NetSocket* FindOpenSocket(int id) const;
    // The open socket with this id, with a use added under the list's read lock (the caller
    // releases it), and its peer address read under the same lock when asked; null when the
    // lock cannot be taken or no open socket has the id.
    NetSocket* UseOpenSocket(int id, NetAddress* peer);
    NetSocket* FindConnectionLocked(int listenerId, const NetAddress& peer) const;
    // Marks the record closing and queues its close request; the write lock is held.
    void PushCloseLocked(NetSocket* record, bool accepted, const std::shared_ptr<std::atomic<bool>>& done);
    // Ends the network thread's wait (a request was queued or the plan changed).
    void Wake() const;
    bool WaitDone(const std::shared_ptr<std::atomic<bool>>& done) const;
    void Deliver(const NetEvent& event) const;
    bool ReceiveStream(NetSocket* record, int eventId, NetEventList& events, double deadline, bool nonBlocking);
    // One read of at most `budget` bytes of what a connected stream socket holds, then
    // every whole frame cut out of it (receive mutex held).
    bool ReadAvailable(NetSocket* record, int eventId, const NetAddress& peer, NetEventList& events, bool& failed,
                       std::size_t budget = static_cast<std::size_t>(-1));
    // Brings the session's count of held partial-frame bytes and the record's frame
    // time-out up to date after its reassembly changed (receive mutex held).
    void CountHeld(NetSocket* record, bool tookFrame);
    // Every whole frame the reassembly holds, as data events (receive mutex held).
    bool TakeFrames(NetSocket* record, int eventId, const NetAddress& peer, NetEventList& events, bool& failed);
    bool QueueSend(int id, int messageId, const void* data, int size, const NetAddress& peer);
    bool SendNow(NetSocket* record, int id, int messageId, const void* data, int size, const NetAddress& peer,
                 const NetAddress& socketPeer);
    // Sends a whole frame on a stream socket without waiting: what the socket cannot take
    // now waits in the record's queue for the network thread; a queue past the bound
    // drops the connection (false). Send mutex held.
    bool SendOrQueue(NetSocket* record, const unsigned char* frame, std::size_t length);
    // Sends what the record's queue holds, as far as the socket takes it (send mutex held).
    void FlushQueued(NetSocket* record);
    bool ReceiveFromListener(NetSocket* listener, NetEventList& events, double deadline, bool nonBlocking);
    bool ReceiveDatagrams(NetSocket* record, NetEventList& events, double deadline, bool nonBlocking);
    void FreeRecord(NetSocket* record);
    void StopBroadcastThread();

    NetEventDispatcher m_dispatcher;
    std::atomic<bool> m_running {false};
    bool m_passwordProtected = false;
    bool m_hosting = false;
    int m_priority = 0;
    int m_backlog = 0;
    Core::String m_hostName;
    Core::String m_localAddressText;
    NetAddress m_localAddress;
    Core::String m_name;
    Core::String m_password;
    // Guarded by the socket-list lock (below), with the three request queues.
    std::list<NetSocket*> m_sockets;
    std::list<NetSocket*> m_connections;
    std::list<NetEvent> m_closeRequests;
    std::list<NetEvent> m_connectRequests;
    std::list<NetEvent> m_sendRequests;
    PAL::Thread* m_networkThread = nullptr;
    PAL::Thread* m_broadcastThread = nullptr;
    Orv_Broadcast_Data* m_broadcastData = nullptr;
    std::atomic<bool> m_broadcastEnded {true};
    PAL::RWLock* m_socketListLock = nullptr;
    PAL::Mutex* m_stopLock = nullptr;
    PAL::Condition* m_stopCondition = nullptr;
    bool m_networkThreadLeft = false; // under the stop lock
    std::atomic<bool> m_networkThreadGone {true};
    int m_selectTimeout = 1;
    NetEventCallback m_callback = nullptr;
    int m_wakeHandle = -1;
    // The PeerLimits in force (set by the constructor and SetPeerLimits).
    std::atomic<int> m_frameTimeoutMs {0};
    std::atomic<int> m_maxConnections {0};
    std::atomic<std::size_t> m_maxHeldBytes {0};
    std::atomic<std::size_t> m_maxQueuedSendBytes {0};
    std::atomic<int> m_closeLingerMs {0};
    std::atomic<std::size_t> m_maxQueuedEvents {0};
    std::atomic<std::size_t> m_maxQueuedEventBytes {0};
    std::atomic<std::size_t> m_maxQueuedEventsUntrusted {0};
    std::atomic<int> m_untrustedIdleMs {0};
    std::atomic<int> m_maxUntrustedPerAddress {0};
    std::atomic<bool> m_untrustedGiveWay {false};
    std::atomic<int> m_untrustedGraceMs {0};
    // Partial-frame bytes held by all stream sockets of the session.
    std::atomic<std::size_t> m_heldBytes {0};
};

} // namespace Network

#endif
