// Network::NetEventDispatcher: the queue of a session's received events and their delivery
// in one of three modes: polled (the owner calls Poll, events reach the callback on its
// thread), one consumer thread, or one worker thread per event (at most maxWorkers at once).
//
// Every mode takes the next event out under the queue lock and delivers it after the
// lock is released, so a callback may send, open or close sockets (which queue more work
// for the network thread, which in turn queues events) without deadlocking.
//
// Events wait in lanes (NetEvent::lane): one per connection, one per source of a datagram
// socket, lane 0 for the session's own events. Each lane keeps its order; the lanes take
// turns, one event each, so a peer that floods makes the others wait for at most one of
// its events per turn, never for its whole backlog. A lane holds a bounded number of
// events and bytes: a datagram past the bound is refused (dropped); a connection's lane
// that reaches it is blocked, and the network thread stops reading that connection (its
// peer is slowed by its own full socket buffers) until the game has taken half of it.
#ifndef VELMORA_NETWORK_NETEVENTDISPATCHER_H
#define VELMORA_NETWORK_NETEVENTDISPATCHER_H

#include "core/Core_Stopwatch.h"
#include "network/Network_NetEvent.h"
#include "pal/PAL_ThreadManager.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>

namespace Network {

class NetEventDispatcher {
public:
    using DeliverFunction = void (*)(NetEvent& event);
    enum Mode { kPolled = 0, kConsumerThread = 1, kThreadPerEvent = 2 };

    NetEventDispatcher();
    NetEventDispatcher(const NetEventDispatcher&) = delete;
    NetEventDispatcher& operator=(const NetEventDispatcher&) = delete;
    // Stops, shuts the thread manager down and frees the frames of events still queued.
    ~NetEventDispatcher();

    // `priority` is a level 0 (minimum) .. 4 (maximum). False for a null deliver function
    // or when a lock or the dispatcher's thread cannot be made.
    bool SetUp(DeliverFunction deliver, bool threaded, unsigned int maxWorkers, int priority, int sleepMs);
    // Appends a copy to its lane. False while stopping, when the lock fails, when
    // `producer` is given and has been asked to stop, or for a datagram whose lane is full
    // or that would open a lane past the bound on datagram sources (the producer then
    // frees the event's frame). A connection's data is never refused here: the network
    // thread reads no more than its lane's room (LaneRoom).
    bool Queue(const NetEvent& event, PAL::Thread* producer);
    // Delivers on the calling thread for at most budgetMs; returns once the queue has
    // stayed empty for idleMs (counted from the call).
    void Poll(int budgetMs, int idleMs, int* delivered, int* remaining);
    // Ends the dispatcher's threads and waits for them (no-op when polled).
    void Stop();
    // Moves every queued event, oldest first, to the back of `out`.
    void TakeAll(std::deque<NetEvent>& out);

    // Bounds of each lane but lane 0: events and bytes of frames. A lane always takes
    // one event when empty, so one frame of the largest size still arrives.
    void SetLaneLimits(std::size_t maxEvents, std::size_t maxBytes);
    // What a connection's lane can take now: false (no room) while it is blocked.
    bool LaneRoom(std::uint64_t lane, std::size_t& events, std::size_t& bytes);
    bool IsLaneBlocked(std::uint64_t lane);
    // A lower event bound for one lane (a connection the owner does not trust yet), until
    // cleared; clearing it lets a lane it blocked go on at once (the room handler runs).
    void SetLaneCap(std::uint64_t lane, std::size_t maxEvents);
    void ClearLaneCap(std::uint64_t lane);
    // Whether a data event waits in the lane.
    bool HoldsData(std::uint64_t lane);
    // Frees the data events waiting in a lane (the others stay): what a connection the
    // owner dropped sent before it was dropped.
    void DiscardData(std::uint64_t lane);
    // What a connection closed without the owner's word leaves behind: when the owner has
    // not taken the lane's first event (the connection's accept) yet, every event of the
    // lane is freed and the answer is true: the owner never hears of the connection, so
    // its close need not be raised either. Otherwise only its data events are freed
    // (DiscardData) and the answer is false.
    bool ForgetConnection(std::uint64_t lane);
    // Called (outside the queue lock) when a blocked lane has room again.
    void SetRoomHandler(std::function<void()> handler) { m_onRoom = std::move(handler); }
    // The most events queued at once since SetUp, and the datagrams refused.
    std::size_t GetPeakQueuedCount();
    // Events waiting in the lanes of connections and sockets already closed (their close
    // event queued, the close included), now and at most at once since SetUp: what peers
    // that are gone still cost the owner.
    void GetClosedLaneEvents(std::size_t& now, std::size_t& peak);
    std::size_t GetRefusedCount() const { return m_refused.load(); }
    // Lanes of datagram sources with events waiting, at most.
    static constexpr std::size_t kMaxDatagramLanes = 256;

    PAL::ThreadManager& GetThreadManager() { return m_threads; }
    int GetMode() const { return m_mode; }
    bool IsStopping() const { return m_stopping.load(); }
    std::size_t GetQueuedCount();
    unsigned int GetRunningWorkers() const { return m_runningWorkers.load(); }

private:
    struct Worker;

    static void ConsumerThread(PAL::Thread* thread);
    static void DispatchThread(PAL::Thread* thread);
    static void EventWorkerMain(PAL::Thread* thread);
    static void EventWorkerCleanup(PAL::Thread* thread);

    struct Entry {
        NetEvent event;
        std::uint64_t sequence;
    };
    struct Lane {
        std::deque<Entry> events;
        std::size_t bytes = 0;
        bool blocked = false;
        // Its socket's close event is queued: everything in it is counted in m_closedEvents.
        bool closed = false;
    };

    // The next lane's oldest event, its lane's turn passed on (queue lock held); `room`
    // is set when that unblocked its lane.
    bool PopNextLocked(NetEvent& out, bool& room);
    bool PopNext(NetEvent& out, std::size_t* remaining);
    bool IsFullLocked(std::uint64_t key, const Lane& lane) const;
    // Frees the lane's data events, or all its events; erases it once empty (queue lock held).
    void DiscardLocked(std::uint64_t key, bool all);
    std::size_t EventBoundLocked(std::uint64_t key) const;
    void FreeAllLocked();
    void Pause(Core::Stopwatch& watch, double& overshoot, PAL::Thread* thread);
    void SignalLeft();

    std::unordered_map<std::uint64_t, Lane> m_lanes;
    // Lanes with events, in turn order; each at most once.
    std::deque<std::uint64_t> m_turns;
    std::size_t m_count = 0;
    std::size_t m_peak = 0;
    std::size_t m_closedEvents = 0;
    std::size_t m_closedPeak = 0;
    std::size_t m_datagramLanes = 0;
    std::uint64_t m_sequence = 0;
    std::size_t m_laneEvents = 1024;
    std::size_t m_laneBytes = 1024u * 1024u;
    std::atomic<std::size_t> m_refused {0};
    std::function<void()> m_onRoom;
    std::unordered_map<std::uint64_t, std::size_t> m_caps;
    int m_mode = kPolled;
    std::atomic<bool> m_stopping {false};
    PAL::ThreadManager m_threads;
    PAL::Mutex* m_queueLock = nullptr;
    PAL::Mutex* m_stopLock = nullptr;
    PAL::Condition* m_stopCondition = nullptr;
    PAL::Thread* m_consumer = nullptr;
    bool m_consumerLeft = false; // under the stop lock
    std::atomic<unsigned int> m_runningWorkers {0};
    unsigned int m_maxWorkers = 0;
    int m_sleep = 0;
    DeliverFunction m_deliver = nullptr;
    double m_pollOvershoot = 0.0;
    Core::Stopwatch m_pollPause;
};

} // namespace Network

#endif
