// Network::NetworkThread: the loop of a session's network thread. Each pass it carries out
// the close, connect and send requests other threads queued, waits (poll) on the watched
// sockets, the pending connects and the sockets with sends to make, then accepts, reads
// and sends and turns the results into events for the session's dispatcher.
//
// It holds the session's socket-list lock only while it works through the lists and
// queues, and queues its events only after giving the lock back, so whoever delivers them
// may call into the session at once.
#ifndef VELMORA_NETWORK_INTERNAL_NETWORKTHREAD_H
#define VELMORA_NETWORK_INTERNAL_NETWORKTHREAD_H

#include "core/Core_Stopwatch.h"
#include "network/Network_NetEvent.h"

#include <list>
#include <poll.h>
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
        bool connecting = false;
        bool sending = false;
        std::list<NetEvent>::iterator request;   // the send to make when writable
        NetAddress peer;                          // the record's peer, read under the lock
        short revents = 0;
    };

    NetworkThread(Orv_Session& session, PAL::Thread* thread);
    void Loop();
    bool PlanPass();
    void CarryOutCloses();
    void StartConnects();
    void PlanSends();
    void PlanReads();
    Watch& WatchFor(NetSocket* record);
    void Accept(Watch& watch);
    void ReadStream(Watch& watch);
    void ReadDatagrams(Watch& watch);
    void FinishConnect(Watch& watch);
    void SendOne(Watch& watch);
    void Raise(int kind, int socketId, NetSocket* record, const NetAddress& peer, unsigned char* frame, bool flag);
    void QueueRaised();
    void Pause();
    void SignalLeft();

    Orv_Session& m_session;
    PAL::Thread* m_thread;
    std::vector<Watch> m_watches;
    std::vector<pollfd> m_entries;
    std::vector<NetEvent> m_raised;
    Core::Stopwatch m_pause;
    double m_overshoot = 0.0;
    int m_reads = 0;
    int m_writes = 0;
    int m_connects = 0;
};

} // namespace Network

#endif
