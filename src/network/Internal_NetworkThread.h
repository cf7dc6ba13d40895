// Network::NetworkThread: the loop of a session's network thread. Each pass it closes the
// connections that owe a frame for too long, carries out the close, connect and send
// requests other threads queued, then blocks in poll on every socket that has something
// to wait for plus the session's wake-up descriptor, and accepts, reads and sends and
// turns the results into events for the session's dispatcher.
//
// It sleeps until a socket is ready, another thread queues work (every request wakes it)
// or the next time-out falls due, so an idle session costs no processor time. It holds
// the session's socket-list lock only while it works through the lists and queues, and
// queues its events only after giving the lock back, so whoever delivers them may call
// into the session at once.
#ifndef VELMORA_NETWORK_INTERNAL_NETWORKTHREAD_H
#define VELMORA_NETWORK_INTERNAL_NETWORKTHREAD_H

#include "network/Network_NetEvent.h"

#include <cstdint>
#include <list>
#include <poll.h>
#include <unordered_map>
#include <vector>

namespace PAL {
struct Thread;
} // namespace PAL

namespace Network {

class Orv_Session;
class NetSocket;

class NetworkThread {
public:
    static void Run(PAL::Thread* thread);

private:
    // One socket of this pass's wait, with what it waits for.
    struct Watch {
        NetSocket* record = nullptr;
        bool read = false;
        bool accepting = false;
        bool connecting = false;
        bool sending = false;
        bool flushing = false;
        std::list<NetEvent>::iterator request; // the send to make when writable
        NetAddress peer;                       // the record's peer, read under the lock
        short revents = 0;
    };

    // A queued stream send taken out of the session's queue, with its target and the
    // target's peer as they were under the lock.
    struct StreamSend {
        NetEvent request;
        NetSocket* target;
        NetAddress peer;
    };

    NetworkThread(Orv_Session& session, PAL::Thread* thread);
    void Loop();
    bool PlanPass();
    int PollTimeout(double now) const;
    void ExpireConnections(double now);
    // Closes the strangers (connections the owner has not trusted) idle past the
    // session's bound. Socket-list write lock held, as for the three below.
    void ExpireStrangers(double now);
    void CloseStranger(NetSocket* record, double now);
    // The stranger to close so that a newcomer fits: of the address `from` when given,
    // else of the address holding the most strangers; which of them, the session's
    // PeerLimits::untrustedGraceMs says. Null only when there is no stranger.
    NetSocket* StrangerToClose(const NetAddress* from, double now);
    int CountStrangersFrom(const NetAddress& peer) const;
    void CarryOutCloses();
    void StartConnects();
    void PlanSends();
    void PlanFlushes();
    void PlanReads(double now);
    void NoteDeadline(double at);
    Watch& WatchFor(NetSocket* record);
    void Accept(Watch& watch);
    void ReadStream(Watch& watch);
    void ReadDatagrams(Watch& watch);
    void FinishConnect(Watch& watch);
    void CarryOutStreamSends();
    void SendOne(Watch& watch);
    void Flush(Watch& watch);
    // `lane` 0: the record's lane (none without a record).
    void Raise(int kind, int socketId, NetSocket* record, const NetAddress& peer, unsigned char* frame, bool flag,
               std::uint64_t lane = 0);
    void QueueRaised();
    void SignalLeft();

    Orv_Session& m_session;
    PAL::Thread* m_thread;
    std::vector<Watch> m_watches;
    std::vector<pollfd> m_entries;
    std::vector<NetEvent> m_raised;
    std::vector<StreamSend> m_streamSends;
    // One stranger as StrangerToClose weighs it: the strangers its address holds, its tier
    // (0 past the grace period with nothing waiting for the owner, 1 past it with data
    // waiting, 2 within it) and when it was last active, all read once before the
    // comparisons. The owner's thread writes a connection's last activity without the
    // socket-list lock and takes its data whenever it likes, and a value that changed
    // between two comparisons would break the order they rely on.
    struct Stranger {
        NetSocket* record = nullptr;
        int fromAddress = 0;
        int tier = 0;
        double lastActive = 0.0;
    };
    // Scratch of StrangerToClose.
    std::vector<Stranger> m_strangers;
    std::unordered_map<std::uint32_t, int> m_strangerCounts;
    // When the next time-out of this pass's plan falls due (ms, Core::GetTime); negative
    // when none does.
    double m_deadline = -1.0;
    // Work that cannot be done yet and that no descriptor will announce (a close waiting
    // for a caller's use, a lock that could not be taken): look again after the session's
    // select time-out.
    bool m_retrySoon = false;
};

} // namespace Network

#endif
