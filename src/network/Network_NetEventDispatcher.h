// Network::NetEventDispatcher: the queue of a session's received events and their delivery
// in one of three modes: polled (the owner calls Poll, events reach the callback on its
// thread), one consumer thread, or one worker thread per event (at most maxWorkers at once).
//
// Every mode takes the oldest event out under the queue lock and delivers it after the
// lock is released, so a callback may send, open or close sockets (which queue more work
// for the network thread, which in turn queues events) without deadlocking.
#ifndef VELMORA_NETWORK_NETEVENTDISPATCHER_H
#define VELMORA_NETWORK_NETEVENTDISPATCHER_H

#include "core/Core_Stopwatch.h"
#include "network/Network_NetEvent.h"
#include "pal/PAL_ThreadManager.h"

#include <atomic>
#include <deque>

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
    // Appends a copy. False while stopping, when the lock fails, or when `producer` is
    // given and has been asked to stop (the producer then frees the event's frame).
    bool Queue(const NetEvent& event, PAL::Thread* producer);
    // Delivers on the calling thread for at most budgetMs; returns once the queue has
    // stayed empty for idleMs (counted from the call).
    void Poll(int budgetMs, int idleMs, int* delivered, int* remaining);
    // Ends the dispatcher's threads and waits for them (no-op when polled).
    void Stop();
    // Moves every queued event, oldest first, to the back of `out`.
    void TakeAll(std::deque<NetEvent>& out);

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

    bool PopOldest(NetEvent& out, std::size_t* remaining);
    void Pause(Core::Stopwatch& watch, double& overshoot, PAL::Thread* thread);
    void SignalLeft();

    std::deque<NetEvent> m_queue;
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
