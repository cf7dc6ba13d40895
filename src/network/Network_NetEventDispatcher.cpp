/*
 * Queues events per lane and hands them out one at a time, round-robin. m_turns holds each lane
 * that has events exactly once; PopNextLocked takes one event from the front lane and puts that
 * lane back at the end if it still has events. Delivery runs in one of three modes: Poll on the
 * caller's thread, a single consumer thread, or a dispatch thread that starts one worker thread
 * per event, up to maxWorkers. Data events are bounded per lane: a full connection lane is blocked
 * and flagged, while a full datagram lane refuses the event. m_onRoom is called, without the queue
 * lock, once a blocked lane frees up.
 */
#include "network/Network_NetEventDispatcher.h"

#include "network/Internal_LockGuards.h"
#include "network/Internal_ThreadPriority.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Network {

namespace {

// How long Stop waits for workers still delivering.
constexpr int kWorkerWaitMs = 5000;

} // namespace

// Carries one popped event and its dispatcher into a worker thread; EventWorkerCleanup deletes it.
struct NetEventDispatcher::Worker {
    NetEvent event;
    NetEventDispatcher* dispatcher;
};

NetEventDispatcher::NetEventDispatcher() = default;

NetEventDispatcher::~NetEventDispatcher()
{
    // Threads are stopped before the queued frames are freed, so no delivery can still be using
    // one.
    Stop();
    m_threads.Shutdown();
    FreeAllLocked();
}

// Frees the frame of every event still queued and resets the lane and event counters.
void NetEventDispatcher::FreeAllLocked()
{
    for (auto& lane : m_lanes) {
        for (Entry& entry : lane.second.events) {
            entry.event.FreeBuffer();
        }
    }
    m_lanes.clear();
    m_turns.clear();
    m_count = 0;
    m_closedEvents = 0;
    m_datagramLanes = 0;
}

std::size_t NetEventDispatcher::EventBoundLocked(std::uint64_t key) const
{
    const auto cap = m_caps.find(key);
    // The per-lane cap can only tighten the global bound. Example: with a global bound of 64, cap
    // 4 gives 4 and cap 100 gives 64.
    return cap != m_caps.end() ? std::min(cap->second, m_laneEvents) : m_laneEvents;
}

bool NetEventDispatcher::IsFullLocked(std::uint64_t key, const Lane& lane) const
{
    // A lane is full when it reaches either its event bound or the byte limit, whichever comes
    // first.
    return lane.events.size() >= EventBoundLocked(key) || lane.bytes >= m_laneBytes;
}

void NetEventDispatcher::SetLaneCap(std::uint64_t lane, std::size_t maxEvents)
{
    const MutexGuard guard(m_queueLock);
    if (guard.IsHeld()) {
        // A cap of 0 becomes 1, so a capped lane can still hold one event.
        m_caps[lane] = std::max<std::size_t>(maxEvents, 1);
    }
}

void NetEventDispatcher::ClearLaneCap(std::uint64_t lane)
{
    bool room = false;
    {
        const MutexGuard guard(m_queueLock);
        if (!guard.IsHeld() || m_caps.erase(lane) == 0) {
            return;
        }
        const auto found = m_lanes.find(lane);
        // Lifting the cap may leave a blocked lane under its bound; it is unblocked here, and
        // m_onRoom runs after the lock is given back.
        if (found != m_lanes.end() && found->second.blocked && !IsFullLocked(lane, found->second)) {
            found->second.blocked = false;
            room = true;
        }
    }
    if (room && m_onRoom) {
        m_onRoom();
    }
}

void NetEventDispatcher::SetLaneLimits(std::size_t maxEvents, std::size_t maxBytes)
{
    const MutexGuard guard(m_queueLock);
    // Zero limits become 1.
    m_laneEvents = std::max<std::size_t>(maxEvents, 1);
    m_laneBytes = std::max<std::size_t>(maxBytes, 1);
}

bool NetEventDispatcher::LaneRoom(std::uint64_t lane, std::size_t& events, std::size_t& bytes)
{
    const MutexGuard guard(m_queueLock);
    if (!guard.IsHeld()) {
        return false;
    }
    const auto found = m_lanes.find(lane);
    if (found == m_lanes.end()) {
        // A lane with no queued events has its whole bound free.
        events = EventBoundLocked(lane);
        bytes = m_laneBytes;
        return true;
    }
    const Lane& known = found->second;
    if (known.blocked || IsFullLocked(lane, known)) {
        return false;
    }
    // The subtractions cannot wrap: a lane that is not full has fewer events than its bound and
    // fewer bytes than the limit.
    events = EventBoundLocked(lane) - known.events.size();
    bytes = m_laneBytes - known.bytes;
    return true;
}

bool NetEventDispatcher::IsLaneBlocked(std::uint64_t lane)
{
    const MutexGuard guard(m_queueLock);
    if (!guard.IsHeld()) {
        return false;
    }
    const auto found = m_lanes.find(lane);
    return found != m_lanes.end() && found->second.blocked;
}

bool NetEventDispatcher::HoldsData(std::uint64_t lane)
{
    const MutexGuard guard(m_queueLock);
    if (!guard.IsHeld()) {
        return false;
    }
    const auto found = m_lanes.find(lane);
    if (found == m_lanes.end()) {
        return false;
    }
    // Only data events count; accept and close notices do not.
    return std::any_of(found->second.events.begin(), found->second.events.end(),
                       [](const Entry& entry) { return entry.event.kind == NetEvent::kDataReceived; });
}

void NetEventDispatcher::DiscardData(std::uint64_t lane)
{
    const MutexGuard guard(m_queueLock);
    if (guard.IsHeld()) {
        // Keeps the lane's non-data events, such as close notices, in their order.
        DiscardLocked(lane, false);
    }
}

bool NetEventDispatcher::ForgetConnection(std::uint64_t lane)
{
    const MutexGuard guard(m_queueLock);
    if (!guard.IsHeld()) {
        return false;
    }
    const auto found = m_lanes.find(lane);
    // A connection's accept is the first event of its lane: while it waits, nothing of the
    // connection has reached the owner.
    const bool unseen = found != m_lanes.end() && !found->second.events.empty() &&
        found->second.events.front().event.kind == NetEvent::kConnectionAccepted;
    // A connection whose accept is still queued loses every event, the accept included; otherwise
    // only its data goes.
    DiscardLocked(lane, unseen);
    return unseen;
}

void NetEventDispatcher::DiscardLocked(std::uint64_t key, bool all)
{
    const auto found = m_lanes.find(key);
    if (found == m_lanes.end()) {
        return;
    }
    std::deque<Entry>& events = found->second.events;
    std::deque<Entry> kept;
    for (Entry& entry : events) {
        if (all || entry.event.kind == NetEvent::kDataReceived) {
            entry.event.FreeBuffer();
        } else {
            kept.push_back(entry);
        }
    }
    // The counters drop by the number of entries freed; a closed lane's events also leave the
    // closed-lane count.
    m_count -= events.size() - kept.size();
    if (found->second.closed) {
        m_closedEvents -= events.size() - kept.size();
    }
    events.swap(kept);
    found->second.bytes = 0;
    if (events.empty()) {
        // A lane left empty is erased, so it no longer counts against the datagram lane limit.
        m_datagramLanes -= (key & NetEvent::kDatagramLane) != 0 ? 1 : 0;
        m_lanes.erase(found);
        // Its turn goes too: a lane is in the turns at most once, and only while it has events.
        m_turns.erase(std::remove(m_turns.begin(), m_turns.end(), key), m_turns.end());
    }
}

std::size_t NetEventDispatcher::GetPeakQueuedCount()
{
    const MutexGuard guard(m_queueLock);
    return m_peak;
}

void NetEventDispatcher::GetClosedLaneEvents(std::size_t& now, std::size_t& peak)
{
    const MutexGuard guard(m_queueLock);
    now = m_closedEvents;
    peak = m_closedPeak;
}

bool NetEventDispatcher::SetUp(DeliverFunction deliver, bool threaded, unsigned int maxWorkers, int priority,
                               int sleepMs)
{
    if (deliver == nullptr) {
        return false;
    }
    // The locks and the condition exist before any thread starts; any failure answers false.
    m_queueLock = m_threads.CreateMutex(0);
    m_stopLock = m_threads.CreateMutex(0);
    m_stopCondition = m_threads.CreateCondition();
    if (m_queueLock == nullptr || m_stopLock == nullptr || m_stopCondition == nullptr) {
        return false;
    }
    m_deliver = deliver;
    m_sleep = std::max(sleepMs, 0);
    if (!threaded) {
        // Polled mode starts no thread: the owner drives delivery through Poll.
        m_mode = kPolled;
        return true;
    }
    m_maxWorkers = maxWorkers;
    // maxWorkers 0 selects a single consumer thread; any other value selects the dispatch thread
    // with that many workers at most.
    m_mode = maxWorkers != 0 ? kThreadPerEvent : kConsumerThread;
    m_consumer = m_threads.CreateThread(maxWorkers != 0 ? &DispatchThread : &ConsumerThread, nullptr, this,
                                        PriorityFromLevel(priority), false);
    return m_consumer != nullptr;
}

bool NetEventDispatcher::Queue(const NetEvent& event, PAL::Thread* producer)
{
    // This test without the lock spares a stopped dispatcher the lock. It is repeated under the
    // lock because Stop sets m_stopping while holding it.
    if (m_stopping.load() || (producer != nullptr && !PAL::ThreadManager::IsThreadRunning(producer))) {
        return false;
    }
    const MutexGuard guard(m_queueLock);
    if (!guard.IsHeld()) {
        return false;
    }
    const bool accepted = !m_stopping.load() && (producer == nullptr || PAL::ThreadManager::IsThreadRunning(producer));
    if (!accepted) {
        return false;
    }
    // Only data events on a nonzero lane are bounded. Lane-0 events and notices are never refused
    // for fullness.
    const bool bounded = event.lane != 0 && event.kind == NetEvent::kDataReceived;
    const bool datagram = (event.lane & NetEvent::kDatagramLane) != 0;
    try {
        auto found = m_lanes.find(event.lane);
        if (found == m_lanes.end()) {
            // A new datagram sender is refused once kMaxDatagramLanes datagram lanes exist; each
            // refusal is counted in m_refused.
            if (datagram && m_datagramLanes >= kMaxDatagramLanes) {
                m_refused.fetch_add(1);
                return false;
            }
            found = m_lanes.emplace(event.lane, Lane()).first;
            m_datagramLanes += datagram ? 1 : 0;
        }
        Lane& lane = found->second;
        // A full datagram lane refuses the event, but an empty lane always takes its first event,
        // however large.
        if (bounded && datagram && !lane.events.empty() && IsFullLocked(event.lane, lane)) {
            m_refused.fetch_add(1);
            return false;
        }
        if (lane.events.empty()) {
            // A lane joins the turns only on its first event, which keeps each lane in m_turns at
            // most once.
            m_turns.push_back(event.lane);
        }
        // The sequence number records the global arrival order, which TakeAll restores.
        lane.events.push_back(Entry {event, ++m_sequence});
        lane.bytes += static_cast<std::size_t>(std::max(event.bufferLength, 0));
        // Connection lanes never refuse. Example: with a bound of 4, the 4th data event fills the
        // lane; the lane is blocked and that event is flagged, and later events are still queued.
        if (bounded && !datagram && IsFullLocked(event.lane, lane) && !lane.blocked) {
            // The event that fills the lane says so: reading the connection pauses here.
            lane.blocked = true;
            lane.events.back().event.flag = true;
        }
        // Once a close event lands, every event already in the lane counts as a closed-lane event;
        // each later event adds one more.
        if (lane.closed) {
            ++m_closedEvents;
        } else if (event.lane != 0 &&
                   (event.kind == NetEvent::kConnectionClosed || event.kind == NetEvent::kSocketClosed)) {
            lane.closed = true;
            m_closedEvents += lane.events.size();
        }
        m_closedPeak = std::max(m_closedPeak, m_closedEvents);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++m_count;
    m_peak = std::max(m_peak, m_count);
    return true;
}

bool NetEventDispatcher::PopNextLocked(NetEvent& out, bool& room)
{
    room = false;
    while (!m_turns.empty()) {
        const std::uint64_t key = m_turns.front();
        m_turns.pop_front();
        const auto found = m_lanes.find(key);
        // A turn whose lane has gone or emptied is skipped.
        if (found == m_lanes.end() || found->second.events.empty()) {
            continue;
        }
        Lane& lane = found->second;
        out = lane.events.front().event;
        lane.events.pop_front();
        m_closedEvents -= lane.closed ? 1 : 0;
        // The min stops the byte count from wrapping below zero.
        lane.bytes -= std::min(lane.bytes, static_cast<std::size_t>(std::max(out.bufferLength, 0)));
        --m_count;
        if (lane.events.empty()) {
            // An emptied lane that was blocked reports room, and erasing it clears the block.
            room = lane.blocked;
            m_datagramLanes -= (key & NetEvent::kDatagramLane) != 0 ? 1 : 0;
            // An empty lane gives its memory back: a flood leaves nothing behind.
            m_lanes.erase(found);
        } else {
            // A connection reads again once the game has taken half of what blocked it,
            // not at every event taken.
            if (lane.blocked && lane.events.size() <= EventBoundLocked(key) / 2 && lane.bytes <= m_laneBytes / 2) {
                // Example: with a bound of 64 and a 1 MiB byte limit, reading resumes at 32 events
                // or fewer and at most 512 KiB.
                lane.blocked = false;
                room = true;
            }
            // Going to the back keeps the turns fair. Example: lane A with 2 events and lane B
            // with 1 are served A, B, A.
            m_turns.push_back(key);
        }
        return true;
    }
    return false;
}

bool NetEventDispatcher::PopNext(NetEvent& out, std::size_t* remaining)
{
    bool found = false;
    bool room = false;
    {
        const MutexGuard guard(m_queueLock);
        if (!guard.IsHeld()) {
            return false;
        }
        found = PopNextLocked(out, room);
        if (remaining != nullptr) {
            *remaining = m_count;
        }
    }
    // The room callback runs after the guard is released, so the queue lock is not held during it.
    if (room && m_onRoom) {
        m_onRoom();
    }
    return found;
}

// Example: with a 10 ms sleep that actually lasts 15, overshoot becomes 5; later calls only yield
// until 5 ms have passed, then sleep again.
void NetEventDispatcher::Pause(Core::Stopwatch& watch, double& overshoot, PAL::Thread* thread)
{
    // Sleeps of the system overshoot; the excess is paid back by yielding, so that the
    // average pause stays at the dispatcher's sleep time.
    if (watch.GetElapsed() > overshoot) {
        watch.Reset();
        watch.Start();
        PAL::ThreadManager::Sleep(static_cast<unsigned int>(m_sleep), thread);
        overshoot = watch.GetElapsed() - m_sleep;
        watch.Reset();
        watch.Start();
    } else {
        PAL::ThreadManager::Sleep(0, nullptr);
    }
}

// Delivers for at most budgetMs. Once the queue is empty and idleMs have passed since the call
// began, it returns early. m_pollPause keeps its pacing from one call to the next.
void NetEventDispatcher::Poll(int budgetMs, int idleMs, int* delivered, int* remaining)
{
    int count = 0;
    std::size_t left = 0;
    Core::Stopwatch call;
    call.Start();
    if (!m_pollPause.IsRunning()) {
        m_pollPause.Start();
    }
    while (call.GetElapsed() < budgetMs) {
        NetEvent event;
        if (PopNext(event, &left)) {
            // Delivery runs without the queue lock held.
            m_deliver(event);
            ++count;
            continue;
        }
        if (call.GetElapsed() >= idleMs) {
            break;
        }
        Pause(m_pollPause, m_pollOvershoot, nullptr);
    }
    if (delivered != nullptr) {
        *delivered = count;
    }
    if (remaining != nullptr) {
        *remaining = static_cast<int>(GetQueuedCount());
    }
}

void NetEventDispatcher::SignalLeft()
{
    const MutexGuard guard(m_stopLock);
    // The flag is set under the stop lock, so Stop's wait sees it either before waiting or through
    // the signal.
    m_consumerLeft = true;
    PAL::ThreadManager::SignalCondition(m_stopCondition, true);
}

void NetEventDispatcher::ConsumerThread(PAL::Thread* thread)
{
    auto* self = static_cast<NetEventDispatcher*>(thread->GetUserData());
    Core::Stopwatch pause;
    pause.Start();
    double overshoot = 0.0;
    while (PAL::ThreadManager::IsThreadRunning(thread)) {
        NetEvent event;
        if (self->PopNext(event, nullptr)) {
            self->m_deliver(event);
        } else {
            self->Pause(pause, overshoot, thread);
        }
    }
    self->SignalLeft();
}

void NetEventDispatcher::DispatchThread(PAL::Thread* thread)
{
    auto* self = static_cast<NetEventDispatcher*>(thread->GetUserData());
    Core::Stopwatch pause;
    pause.Start();
    double overshoot = 0.0;
    while (PAL::ThreadManager::IsThreadRunning(thread)) {
        bool started = false;
        bool room = false;
        // No more than m_maxWorkers workers run at once. The count is raised before the thread is
        // created, and EventWorkerCleanup lowers it.
        if (self->m_runningWorkers.load() < self->m_maxWorkers) {
            const MutexGuard guard(self->m_queueLock);
            Worker* worker =
                guard.IsHeld() && self->m_count > 0 ? new (std::nothrow) Worker {NetEvent(), self} : nullptr;
            if (worker != nullptr && self->PopNextLocked(worker->event, room)) {
                self->m_runningWorkers.fetch_add(1);
                if (self->m_threads.CreateThread(&EventWorkerMain, &EventWorkerCleanup, worker, 0, true) != nullptr) {
                    started = true;
                } else {
                    // No thread for it: the event is lost either way, its frame is freed.
                    self->m_runningWorkers.fetch_sub(1);
                    worker->event.FreeBuffer();
                    delete worker;
                }
            } else {
                delete worker;
            }
        }
        if (room && self->m_onRoom) {
            self->m_onRoom();
        }
        // The thread pauses only when no worker was started, so a backlog starts workers without
        // sleeping between them.
        if (!started) {
            self->Pause(pause, overshoot, thread);
        }
    }
    self->SignalLeft();
}

void NetEventDispatcher::EventWorkerMain(PAL::Thread* thread)
{
    auto* worker = static_cast<Worker*>(thread->GetUserData());
    // The delivery callback decides the frame's fate, as it does in the other modes.
    worker->dispatcher->m_deliver(worker->event);
}

void NetEventDispatcher::EventWorkerCleanup(PAL::Thread* thread)
{
    auto* worker = static_cast<Worker*>(thread->GetUserData());
    // Counted back even when asked to stop: Stop waits for the count to reach 0.
    worker->dispatcher->m_runningWorkers.fetch_sub(1);
    delete worker;
    thread->userData = nullptr;
}

void NetEventDispatcher::Stop()
{
    // Only the threaded modes have a consumer, and a second Stop returns at once.
    if (m_consumer == nullptr || m_stopping.load()) {
        return;
    }
    {
        // Queue lock first, then the stop lock: the queue lock is given back before the
        // wait so the consumer can finish its delivery and leave.
        MutexGuard queue(m_queueLock);
        const MutexGuard stop(m_stopLock);
        m_stopping.store(true);
        m_threads.StopAllThreads(false);
        queue.Release();
        // The wait ends when the consumer signals that it has left, or when WaitCondition fails.
        while (!m_consumerLeft) {
            if (!PAL::ThreadManager::WaitCondition(m_stopCondition, m_stopLock)) {
                break;
            }
        }
    }
    m_consumer = nullptr;
    // Workers get about 5000 one-millisecond sleeps to finish; after that Stop returns regardless.
    for (int waited = 0; waited < kWorkerWaitMs && m_runningWorkers.load() > 0; ++waited) {
        PAL::ThreadManager::Sleep(1, nullptr);
    }
}

// Moves every queued event to `out` in arrival order and empties the dispatcher. The frames now
// belong to the caller.
void NetEventDispatcher::TakeAll(std::deque<NetEvent>& out)
{
    const MutexGuard guard(m_queueLock);
    if (!guard.IsHeld()) {
        return;
    }
    std::vector<Entry> all;
    all.reserve(m_count);
    for (auto& lane : m_lanes) {
        for (Entry& entry : lane.second.events) {
            all.push_back(entry);
        }
    }
    // Example: lane A holding event 3 and lane B holding events 1 and 2 come out as 1, 2, 3.
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
    for (Entry& entry : all) {
        out.push_back(entry.event);
    }
    m_lanes.clear();
    m_turns.clear();
    m_caps.clear();
    m_count = 0;
    m_closedEvents = 0;
    m_datagramLanes = 0;
}

std::size_t NetEventDispatcher::GetQueuedCount()
{
    const MutexGuard guard(m_queueLock);
    // Answers 0 when the lock cannot be taken.
    return guard.IsHeld() ? m_count : 0;
}

} // namespace Network
