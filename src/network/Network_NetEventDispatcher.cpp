#include "network/Network_NetEventDispatcher.h"

#include "network/Internal_LockGuards.h"

#include <algorithm>
#include <new>

namespace Network {

namespace {

// How long Stop waits for workers still delivering.
constexpr int kWorkerWaitMs = 5000;

int PriorityFromLevel(int level)
{
    const int clamped = std::min(std::max(level, static_cast<int>(PAL::ThreadPriority::Minimum)),
                                 static_cast<int>(PAL::ThreadPriority::Maximum));
    return PAL::ThreadManager::GetPriority(static_cast<PAL::ThreadPriority>(clamped));
}

} // namespace

struct NetEventDispatcher::Worker {
    NetEvent event;
    NetEventDispatcher* dispatcher;
};

NetEventDispatcher::NetEventDispatcher() = default;

NetEventDispatcher::~NetEventDispatcher()
{
    Stop();
    m_threads.Shutdown();
    for (NetEvent& event : m_queue) {
        event.FreeBuffer();
    }
    m_queue.clear();
}

bool NetEventDispatcher::SetUp(DeliverFunction deliver, bool threaded, unsigned int maxWorkers, int priority,
                               int sleepMs)
{
    if (deliver == nullptr) {
        return false;
    }
    m_queueLock = m_threads.CreateMutex(0);
    m_stopLock = m_threads.CreateMutex(0);
    m_stopCondition = m_threads.CreateCondition();
    if (m_queueLock == nullptr || m_stopLock == nullptr || m_stopCondition == nullptr) {
        return false;
    }
    m_deliver = deliver;
    m_sleep = std::max(sleepMs, 0);
    if (!threaded) {
        m_mode = kPolled;
        return true;
    }
    m_maxWorkers = maxWorkers;
    m_mode = maxWorkers != 0 ? kThreadPerEvent : kConsumerThread;
    m_consumer = m_threads.CreateThread(maxWorkers != 0 ? &DispatchThread : &ConsumerThread, nullptr, this,
                                        PriorityFromLevel(priority), false);
    return m_consumer != nullptr;
}

bool NetEventDispatcher::Queue(const NetEvent& event, PAL::Thread* producer)
{
    if (m_stopping.load() || (producer != nullptr && !PAL::ThreadManager::IsThreadRunning(producer))) {
        return false;
    }
    const MutexGuard guard(m_queueLock);
    if (!guard.IsHeld()) {
        return false;
    }
    const bool accepted = !m_stopping.load() && (producer == nullptr || PAL::ThreadManager::IsThreadRunning(producer));
    if (accepted) {
        try {
            m_queue.push_back(event);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    return accepted;
}

bool NetEventDispatcher::PopOldest(NetEvent& out, std::size_t* remaining)
{
    const MutexGuard guard(m_queueLock);
    if (!guard.IsHeld()) {
        return false;
    }
    const bool found = !m_queue.empty();
    if (found) {
        out = m_queue.front();
        m_queue.pop_front();
    }
    if (remaining != nullptr) {
        *remaining = m_queue.size();
    }
    return found;
}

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
        if (PopOldest(event, &left)) {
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
        if (self->PopOldest(event, nullptr)) {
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
        if (self->m_runningWorkers.load() < self->m_maxWorkers) {
            const MutexGuard guard(self->m_queueLock);
            if (guard.IsHeld() && !self->m_queue.empty()) {
                Worker* worker = new (std::nothrow) Worker {self->m_queue.front(), self};
                if (worker != nullptr) {
                    self->m_runningWorkers.fetch_add(1);
                    if (self->m_threads.CreateThread(&EventWorkerMain, &EventWorkerCleanup, worker, 0, true) !=
                        nullptr) {
                        self->m_queue.pop_front();
                        started = true;
                    } else {
                        self->m_runningWorkers.fetch_sub(1);
                        delete worker;
                    }
                }
            }
        }
        if (!started) {
            self->Pause(pause, overshoot, thread);
        }
    }
    self->SignalLeft();
}

void NetEventDispatcher::EventWorkerMain(PAL::Thread* thread)
{
    auto* worker = static_cast<Worker*>(thread->GetUserData());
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
        while (!m_consumerLeft) {
            if (!PAL::ThreadManager::WaitCondition(m_stopCondition, m_stopLock)) {
                break;
            }
        }
    }
    m_consumer = nullptr;
    for (int waited = 0; waited < kWorkerWaitMs && m_runningWorkers.load() > 0; ++waited) {
        PAL::ThreadManager::Sleep(1, nullptr);
    }
}

void NetEventDispatcher::TakeAll(std::deque<NetEvent>& out)
{
    const MutexGuard guard(m_queueLock);
    if (!guard.IsHeld()) {
        return;
    }
    for (NetEvent& event : m_queue) {
        out.push_back(event);
    }
    m_queue.clear();
}

std::size_t NetEventDispatcher::GetQueuedCount()
{
    const MutexGuard guard(m_queueLock);
    return guard.IsHeld() ? m_queue.size() : 0;
}

} // namespace Network
