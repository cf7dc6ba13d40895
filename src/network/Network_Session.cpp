/*
 * Keeps a session of socket records: opened sockets in m_sockets and accepted connections in
 * m_connections, both guarded by one read/write list lock, with a network thread started from
 * Start and woken through a wake handle whenever a request list or a socket setting changes.
 * Callers do not close sockets themselves: they push close, connect and queued-send requests onto
 * lists for that thread, while direct sends and synchronous receives work on the caller's thread
 * under each record's send and receive mutexes. Events reach the callback either at once through
 * Deliver or through the dispatcher's queue, drained by ProcessEvents. Start must succeed before
 * anything else works, and Close tears down in a fixed order: the announcement thread, then the
 * network thread, then the records, then the dispatcher.
 */
#include "network/Network_Session.h"

#include "core/Core_Runtime.h"
#include "network/Internal_LockGuards.h"
#include "network/Internal_NetworkThread.h"
#include "network/Internal_SocketApi.h"
#include "network/Internal_ThreadPriority.h"
#include "network/Network_BroadcastData.h"
#include "network/Network_FrameHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <new>
#include <unistd.h>
#include <vector>

namespace Network {

namespace {

// Guards g_localAddressOverride, which SetLocalAddressOverride writes and LookupLocalAddress
// reads, possibly from different threads.
std::mutex g_overrideLock;
// Heap string owned by this file; null means no override, so the address is read from the
// interfaces.
Core::String* g_localAddressOverride = nullptr;

// How long Close waits for the announcement thread (it checks its stop request every
// millisecond, so this only matters when the thread cannot run at all).
constexpr int kBroadcastStopWaitMs = 5000;
// A waiting close gives up after this long even when the network thread never answers.
constexpr double kCloseWaitMs = 10000.0;
// Close pauses this long after the network thread has left, before it frees the sockets.
constexpr unsigned int kCloseSettleMs = 100;
// Datagrams one synchronous receive takes at most.
constexpr int kDatagramsPerReceive = 64;

// Writes only sin_addr of the first interface that is up, is IPv4 and whose loopback flag matches
// the request, leaving the rest of out as it was. Returns false when getifaddrs fails or nothing
// matches; once the list has been obtained it is freed whether or not a match was found.
bool ReadFirstIPv4(bool loopback, NetAddress& out)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool found = false;
    // The !found test ends the walk at the first match, so interface order decides which address
    // wins.
    for (const ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        // Compares the interface's loopback bit with the requested kind, so one call looks only at
        // loopback or only at non-loopback interfaces.
        if (((entry->ifa_flags & IFF_LOOPBACK) != 0) != loopback) {
            continue;
        }
        out.address.sin_addr = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        found = true;
    }
    freeifaddrs(list);
    return found;
}

} // namespace

// Takes effect at the next LookupLocalAddress, which runs in Start; a session already started
// keeps its address. Passing null clears the override.
void Orv_Session::SetLocalAddressOverride(const char* dotted)
{
    std::lock_guard<std::mutex> guard(g_overrideLock);
    delete g_localAddressOverride;
    g_localAddressOverride = dotted != nullptr ? new Core::String(dotted) : nullptr;
}

// Applies a default-constructed PeerLimits, so every limit field and the dispatcher's lane limits
// start from the same defaults.
Orv_Session::Orv_Session()
{
    SetPeerLimits(PeerLimits());
}

// Each field is stored on its own, so a reader on another thread may see old and new values mixed
// for a moment. Wake lets a network thread waiting in poll notice the new limits.
void Orv_Session::SetPeerLimits(const PeerLimits& limits)
{
    m_frameTimeoutMs.store(limits.frameTimeoutMs);
    m_maxConnections.store(limits.maxConnections);
    m_maxHeldBytes.store(limits.maxHeldBytes);
    m_maxQueuedSendBytes.store(limits.maxQueuedSendBytes);
    m_closeLingerMs.store(limits.closeLingerMs);
    m_maxQueuedEvents.store(limits.maxQueuedEvents);
    m_maxQueuedEventBytes.store(limits.maxQueuedEventBytes);
    m_maxQueuedEventsUntrusted.store(limits.maxQueuedEventsUntrusted);
    m_untrustedIdleMs.store(limits.untrustedIdleMs);
    m_maxUntrustedPerAddress.store(limits.maxUntrustedPerAddress);
    m_untrustedGiveWay.store(limits.untrustedGiveWay);
    m_untrustedGraceMs.store(limits.untrustedGraceMs);
    // The dispatcher keeps its own copy of the per-lane event limits; later changes reach it only
    // through this call.
    m_dispatcher.SetLaneLimits(limits.maxQueuedEvents, limits.maxQueuedEventBytes);
    Wake();
}

// Builds the snapshot field by field from the atomics, so it is not taken in a single step.
Orv_Session::PeerLimits Orv_Session::GetPeerLimits() const
{
    PeerLimits limits;
    limits.frameTimeoutMs = m_frameTimeoutMs.load();
    limits.maxConnections = m_maxConnections.load();
    limits.maxHeldBytes = m_maxHeldBytes.load();
    limits.maxQueuedSendBytes = m_maxQueuedSendBytes.load();
    limits.closeLingerMs = m_closeLingerMs.load();
    limits.maxQueuedEvents = m_maxQueuedEvents.load();
    limits.maxQueuedEventBytes = m_maxQueuedEventBytes.load();
    limits.maxQueuedEventsUntrusted = m_maxQueuedEventsUntrusted.load();
    limits.untrustedIdleMs = m_untrustedIdleMs.load();
    limits.maxUntrustedPerAddress = m_maxUntrustedPerAddress.load();
    limits.untrustedGiveWay = m_untrustedGiveWay.load();
    limits.untrustedGraceMs = m_untrustedGraceMs.load();
    return limits;
}

// Without an open wake handle this does nothing, so it may be called before Start or after Close.
void Orv_Session::Wake() const
{
    if (m_wakeHandle >= 0) {
        SocketApi::Signal(m_wakeHandle);
    }
}

// Close clears the request lists itself only when the session was running; this loop frees buffers
// still held by requests when Close returned false.
Orv_Session::~Orv_Session()
{
    Close();
    for (std::list<NetEvent>* queue : {&m_closeRequests, &m_connectRequests, &m_sendRequests}) {
        for (NetEvent& request : *queue) {
            request.FreeBuffer();
        }
        queue->clear();
    }
}

// Stores the host name, then fills m_localAddress and its text. An override wins and succeeds only
// if it resolves to a non-zero address; otherwise the first non-loopback IPv4 interface is used,
// falling back to a loopback one.
bool Orv_Session::LookupLocalAddress()
{
    char name[256] = {};
    // The buffer is zeroed and one byte is kept back, so the name stays terminated even when
    // gethostname truncates it.
    if (gethostname(name, sizeof(name) - 1) != 0) {
        return false;
    }
    m_hostName = name;
    NetAddress local;
    {
        std::lock_guard<std::mutex> guard(g_overrideLock);
        if (g_localAddressOverride != nullptr) {
            // The result of Resolve is not checked here; the non-zero address test on the return
            // line decides success.
            NetAddress::Resolve(g_localAddressOverride->c_str(), 0, local);
            local.UpdateText();
            m_localAddress = local;
            m_localAddressText = local.text;
            return local.GetAddress() != 0;
        }
    }
    // The host name resolves to a loopback address on many Linux systems, so the address
    // comes from the interfaces themselves.
    if (!ReadFirstIPv4(false, local) && !ReadFirstIPv4(true, local)) {
        // Neither kind of interface had an up IPv4 address, so Start fails.
        return false;
    }
    local.UpdateText();
    m_localAddress = local;
    m_localAddressText = local.text;
    return true;
}

// Fails when already running, when a list lock remains from an earlier start, or when no local
// address is found. Every resource made here is undone if the network thread cannot be created,
// and m_running is set only on full success, so a failed Start leaves Close returning false.
bool Orv_Session::Start(const char* name, const char* password, bool passwordProtected, NetEventCallback callback,
                        int priority, bool threaded, unsigned int maxWorkers, int sleepMs, int selectTimeoutMs)
{
    if (m_running.load() || m_socketListLock != nullptr || !LookupLocalAddress()) {
        return false;
    }
    // The dispatcher comes first because its thread manager creates the locks and threads below.
    if (!m_dispatcher.SetUp(&Orv_Session::DeliverEvent, threaded, maxWorkers, priority, sleepMs)) {
        return false;
    }
    PAL::ThreadManager& threads = m_dispatcher.GetThreadManager();
    // The wake handle must exist before the room handler can signal anything through Wake.
    m_wakeHandle = SocketApi::OpenWakeHandle();
    // A connection whose lane was full waits unread: the network thread looks again as
    // soon as the game has made room.
    m_dispatcher.SetRoomHandler([this]() { Wake(); });
    m_socketListLock = threads.CreateRWLock();
    m_stopLock = threads.CreateMutex(0);
    m_stopCondition = threads.CreateCondition();
    m_callback = callback;
    m_priority = priority;
    m_name = name != nullptr ? name : "";
    m_password = password != nullptr ? password : "";
    // A negative select timeout is clamped to 0.
    m_selectTimeout = std::max(selectTimeoutMs, 0);
    m_passwordProtected = passwordProtected;
    // Both flags are reset so that Close and WaitDone wait for this new thread rather than for a
    // thread from an earlier run.
    m_networkThreadLeft = false;
    m_networkThreadGone.store(false);
    // The thread is created only when the wake handle and all three synchronisation objects exist.
    if (m_wakeHandle >= 0 && m_socketListLock != nullptr && m_stopLock != nullptr && m_stopCondition != nullptr) {
        m_networkThread = threads.CreateThread(&NetworkThread::Run, nullptr, this, PriorityFromLevel(priority), false);
    }
    if (m_networkThread == nullptr) {
        // Marking the thread as gone first keeps any WaitDone from waiting for a thread that never
        // ran.
        m_networkThreadGone.store(true);
        threads.DestroyRWLock(m_socketListLock);
        threads.DestroyMutex(m_stopLock);
        threads.DestroyCondition(m_stopCondition);
        m_socketListLock = nullptr;
        m_stopLock = nullptr;
        m_stopCondition = nullptr;
        SocketApi::Close(m_wakeHandle);
        m_wakeHandle = -1;
        m_dispatcher.Stop();
        return false;
    }
    m_running.store(true);
    // Delivered on the caller's thread before Start returns, not through the dispatcher queue.
    Deliver(NetEvent::Make(NetEvent::kSessionStarted, this, m_callback, -1, nullptr, NetAddress(), nullptr, false));
    return true;
}

// Asks the announcement thread to stop, then polls m_broadcastEnded once per millisecond for up to
// kBroadcastStopWaitMs tries. After that it forgets the thread and its data whether or not the
// thread has ended; the data object is not deleted here.
void Orv_Session::StopBroadcastThread()
{
    if (m_broadcastThread == nullptr) {
        return;
    }
    m_dispatcher.GetThreadManager().StopThread(m_broadcastThread, false);
    // The thread reads socket 0; it must have ended before the sockets are freed.
    for (int waited = 0; waited < kBroadcastStopWaitMs && !m_broadcastEnded.load(); ++waited) {
        PAL::ThreadManager::Sleep(1, nullptr);
    }
    m_broadcastThread = nullptr;
    m_broadcastData = nullptr;
}

// Takes the record's share out of the session-wide held-bytes total before deleting it, so
// m_heldBytes stays the sum over live records. The caller removes the record from any list, or
// never adds it, as OpenSocket does on failure.
void Orv_Session::FreeRecord(NetSocket* record)
{
    m_heldBytes.fetch_sub(record->countedHeld);
    record->countedHeld = 0;
    record->CloseHandle();
    record->DestroyLocks(m_dispatcher.GetThreadManager());
    delete record;
}

// Order matters: the announcement thread reads socket 0 and the network thread uses every record,
// so both are stopped before the records are freed, and the locks go last.
bool Orv_Session::Close()
{
    // The exchange lets only one caller past; a second or concurrent Close returns false.
    if (!m_running.exchange(false)) {
        return false;
    }
    StopBroadcastThread();

    bool threadLeft = false;
    {
        const MutexGuard stop(m_stopLock);
        m_dispatcher.GetThreadManager().StopThread(m_networkThread, false);
        // The thread sleeps in poll until something happens: this is what happens.
        Wake();
        // Loops on the flag so that a spurious wake-up does not end the wait; a failing
        // WaitCondition ends it with threadLeft still false.
        while (!m_networkThreadLeft) {
            if (!PAL::ThreadManager::WaitCondition(m_stopCondition, m_stopLock)) {
                break;
            }
        }
        threadLeft = m_networkThreadLeft;
    }
    m_networkThread = nullptr;
    PAL::ThreadManager::Sleep(kCloseSettleMs, nullptr);

    // Closed events are gathered here and queued only once the write lock is released.
    std::vector<NetEvent> closed;
    ListGuard lock(m_socketListLock, ListGuard::Access::Write);
    // Opened sockets report kSocketClosed and accepted connections report kConnectionClosed, each
    // with the peer address the record held.
    for (NetSocket* record : m_sockets) {
        closed.push_back(NetEvent::Make(NetEvent::kSocketClosed, this, m_callback, record->id, nullptr,
                                        record->peerAddress, nullptr, false));
        FreeRecord(record);
    }
    for (NetSocket* record : m_connections) {
        closed.push_back(NetEvent::Make(NetEvent::kConnectionClosed, this, m_callback, record->id, nullptr,
                                        record->peerAddress, nullptr, false));
        FreeRecord(record);
    }
    m_sockets.clear();
    m_connections.clear();
    // Pending requests lose their buffers, and a waiting CloseSocket or CloseConnection has its
    // done flag set, so WaitDone returns true instead of running into its time-out.
    for (std::list<NetEvent>* queue : {&m_closeRequests, &m_connectRequests, &m_sendRequests}) {
        for (NetEvent& request : *queue) {
            request.FreeBuffer();
            if (request.doneFlag) {
                request.doneFlag->store(true);
            }
        }
        queue->clear();
    }
    lock.Release();
    // Queued only after the lock is given back: delivery may call into the session.
    for (const NetEvent& event : closed) {
        // Events are queued only while the dispatcher still accepts them; Stop and TakeAll below
        // then hand every queued event back.
        if (!m_dispatcher.IsStopping()) {
            m_dispatcher.Queue(event, nullptr);
        }
    }

    m_dispatcher.Stop();
    std::deque<NetEvent> remaining;
    // Whatever the dispatcher still holds, the closed events included, is delivered here on the
    // closing thread, so data buffers are freed or handed to the callback rather than leaked.
    m_dispatcher.TakeAll(remaining);
    for (NetEvent& event : remaining) {
        DeliverEvent(event);
    }

    PAL::ThreadManager& threads = m_dispatcher.GetThreadManager();
    threads.DestroyRWLock(m_socketListLock);
    threads.DestroyMutex(m_stopLock);
    threads.DestroyCondition(m_stopCondition);
    m_socketListLock = nullptr;
    m_stopLock = nullptr;
    m_stopCondition = nullptr;
    // A thread that never answered may still poll the descriptor: it stays open then.
    if (threadLeft) {
        SocketApi::Close(m_wakeHandle);
        m_wakeHandle = -1;
    }
    // kSessionClosed is always the last event and is delivered directly, after the dispatcher has
    // stopped.
    m_hosting = false;
    Deliver(NetEvent::Make(NetEvent::kSessionClosed, this, m_callback, -1, nullptr, NetAddress(), nullptr, false));
    return true;
}

// Copies the event because DeliverEvent takes a non-const reference.
void Orv_Session::Deliver(const NetEvent& event) const
{
    NetEvent copy = event;
    DeliverEvent(copy);
}

// The callback's return value says whether the buffer may be freed: for a data event, true or no
// callback frees it, and false leaves it with the callback. Buffers of other event kinds are never
// freed here.
void Orv_Session::DeliverEvent(NetEvent& event)
{
    bool release = true;
    if (event.callback != nullptr) {
        release = event.callback(event);
    }
    if (event.kind == NetEvent::kDataReceived && (event.callback == nullptr || release)) {
        event.FreeBuffer();
    }
}

// ---------------------------------------------------------------- sockets

NetSocket* Orv_Session::FindOpenSocket(int id) const
{
    // The caller must hold the list lock. Returns the first open record with this id; records
    // whose IsOpen is false are skipped.
    for (NetSocket* record : m_sockets) {
        if (record->id == id && record->IsOpen()) {
            return record;
        }
    }
    return nullptr;
}

// Looks the socket up under a read lock and adds a use before the lock is released; every caller
// in this file pairs it with ReleaseUse. The peer is copied under the same lock, since peerAddress
// is not atomic.
NetSocket* Orv_Session::UseOpenSocket(int id, NetAddress* peer)
{
    const ListGuard lock(m_socketListLock, ListGuard::Access::Read);
    if (!lock.IsHeld()) {
        return nullptr;
    }
    NetSocket* record = FindOpenSocket(id);
    if (record != nullptr) {
        record->AddUse();
        if (peer != nullptr) {
            *peer = record->peerAddress;
        }
    }
    return record;
}

// Accepted connections carry their listener's id, so the peer address tells them apart. The caller
// holds the list lock.
NetSocket* Orv_Session::FindConnectionLocked(int listenerId, const NetAddress& peer) const
{
    for (NetSocket* record : m_connections) {
        if (record->id == listenerId && record->IsOpen() && record->peerAddress == peer) {
            return record;
        }
    }
    return nullptr;
}

// Returns null when the lock cannot be taken, when an open socket already uses the id, on
// allocation failure, or when the socket cannot be made, bound or given its options. Only a full
// success reports kSocketOpened, delivered at once on the caller's thread.
NetSocket* Orv_Session::OpenSocket(int id, int type, const NetAddress& address, int mode, int options)
{
    ListGuard lock(m_socketListLock, ListGuard::Access::Write);
    if (!lock.IsHeld() || FindOpenSocket(id) != nullptr) {
        return nullptr;
    }
    NetSocket* record = new (std::nothrow) NetSocket();
    if (record == nullptr) {
        return nullptr;
    }
    record->id = id;
    // Options go on before bind (address reuse only works that way). A socket that cannot
    // be made or bound leaves no handle open and no record behind.
    const NetSocket::OpenResult opened = record->Open(type, address, options);
    if (opened == NetSocket::OpenResult::Failed || !record->CreateLocks(m_dispatcher.GetThreadManager())) {
        // The record was never listed, so FreeRecord only closes whatever handle exists and frees
        // the locks.
        FreeRecord(record);
        return nullptr;
    }
    record->mode.store(mode);
    m_sockets.push_back(record);
    // Here the record stays listed until the network thread closes it, even though the caller is
    // told the open failed.
    if (opened == NetSocket::OpenResult::OptionRefused) {
        // An option that cannot be set closes the socket again the ordinary way: through
        // the network thread, which reports it with event 6.
        PushCloseLocked(record, false, nullptr);
        lock.Release();
        Wake();
        return nullptr;
    }
    lock.Release();
    Wake();
    Deliver(NetEvent::Make(NetEvent::kSocketOpened, this, m_callback, id, nullptr, NetAddress(), nullptr, false));
    return record;
}

// Spins with zero-length sleeps until the done flag is set, the network thread is gone, or
// kCloseWaitMs has passed. The callers here ignore the result, so a time-out looks like success to
// them.
bool Orv_Session::WaitDone(const std::shared_ptr<std::atomic<bool>>& done) const
{
    Core::Stopwatch waited;
    waited.Start();
    while (!done->load()) {
        if (m_networkThreadGone.load() || waited.GetElapsed() > kCloseWaitMs) {
            return false;
        }
        PAL::ThreadManager::Sleep(0, nullptr);
    }
    return true;
}

// The caller holds the list write lock. The request carries the record itself, and accepted says
// whether it is an accepted connection; done, when set, is shared with a waiting caller, so
// whichever side finishes last frees it.
void Orv_Session::PushCloseLocked(NetSocket* record, bool accepted, const std::shared_ptr<std::atomic<bool>>& done)
{
    record->closing.store(true);
    NetEvent request = NetEvent::Make(NetEvent::kCloseRequest, this, nullptr, record->id, record, record->peerAddress,
                                      nullptr, accepted);
    request.doneFlag = done;
    m_closeRequests.push_back(request);
}

// True means the close was requested, not that the socket is closed; with wait, the call also
// blocks in WaitDone until the network thread finishes it or WaitDone gives up.
bool Orv_Session::CloseSocket(int id, bool wait)
{
    std::shared_ptr<std::atomic<bool>> done;
    {
        const ListGuard lock(m_socketListLock, ListGuard::Access::Write);
        NetSocket* record = lock.IsHeld() ? FindOpenSocket(id) : nullptr;
        if (record == nullptr) {
            return false;
        }
        // A done flag is made only for a waiting caller; otherwise the request carries none.
        done = wait ? std::make_shared<std::atomic<bool>>(false) : nullptr;
        PushCloseLocked(record, false, done);
    }
    Wake();
    if (done) {
        WaitDone(done);
    }
    return true;
}

// Same as CloseSocket, for one accepted connection named by its listener id and peer.
bool Orv_Session::CloseConnection(int listenerId, const NetAddress& peer, bool wait)
{
    std::shared_ptr<std::atomic<bool>> done;
    {
        const ListGuard lock(m_socketListLock, ListGuard::Access::Write);
        NetSocket* record = lock.IsHeld() ? FindConnectionLocked(listenerId, peer) : nullptr;
        if (record == nullptr) {
            return false;
        }
        done = wait ? std::make_shared<std::atomic<bool>>(false) : nullptr;
        PushCloseLocked(record, true, done);
    }
    Wake();
    if (done) {
        WaitDone(done);
    }
    return true;
}

// Requests the close without waiting, then throws away data events for this connection still
// queued in the dispatcher, found by the record's serial. The serial is copied under the lock
// because the record may be freed once the lock is released.
bool Orv_Session::DropConnection(int listenerId, const NetAddress& peer)
{
    std::uint64_t lane = 0;
    {
        const ListGuard lock(m_socketListLock, ListGuard::Access::Write);
        NetSocket* record = lock.IsHeld() ? FindConnectionLocked(listenerId, peer) : nullptr;
        if (record == nullptr) {
            return false;
        }
        lane = record->serial;
        PushCloseLocked(record, true, nullptr);
    }
    Wake();
    m_dispatcher.DiscardData(lane);
    return true;
}

// inTable counts every listed connection, closed ones included; strangers counts only open
// connections whose trusted flag is false.
bool Orv_Session::CountConnections(std::size_t& inTable, std::size_t& strangers) const
{
    const ListGuard lock(m_socketListLock, ListGuard::Access::Read);
    if (!lock.IsHeld()) {
        return false;
    }
    inTable = m_connections.size();
    strangers = static_cast<std::size_t>(std::count_if(m_connections.begin(), m_connections.end(),
                                                       [](NetSocket* r) { return r->IsOpen() && !r->trusted.load(); }));
    return true;
}

// A read lock suffices because trusted is atomic. The lane cap is lifted after the lock is
// released, using the serial copied while the record was still known to exist.
bool Orv_Session::TrustConnection(int listenerId, const NetAddress& peer)
{
    std::uint64_t lane = 0;
    {
        const ListGuard lock(m_socketListLock, ListGuard::Access::Read);
        NetSocket* record = lock.IsHeld() ? FindConnectionLocked(listenerId, peer) : nullptr;
        if (record == nullptr) {
            return false;
        }
        lane = record->serial;
        record->trusted.store(true);
    }
    m_dispatcher.ClearLaneCap(lane);
    return true;
}

// A blocking socket connects on the caller's thread, and only a connected result counts. A
// non-blocking socket queues a connect request for the network thread, at most one per id, so a
// second call while one is pending returns false.
bool Orv_Session::Connect(int id, const NetAddress& address)
{
    NetSocket* record = UseOpenSocket(id, nullptr);
    if (record == nullptr) {
        return false;
    }
    bool result = false;
    if ((record->options & NetSocket::kNonBlocking) == 0) {
        // A datagram socket connects too: the address becomes its peer, and the system
        // then passes it datagrams from that peer only.
        result = SocketApi::Connect(record->handle, address) == SocketApi::ConnectResult::Connected;
        if (result) {
            // The write lock covers peerAddress, which other threads copy under the read lock.
            const ListGuard lock(m_socketListLock, ListGuard::Access::Write);
            if (lock.IsHeld()) {
                record->peerAddress = address;
                record->connected.store(true);
            }
        }
    } else {
        const ListGuard lock(m_socketListLock, ListGuard::Access::Write);
        if (lock.IsHeld()) {
            const bool waiting = std::any_of(m_connectRequests.begin(), m_connectRequests.end(),
                                             [id](const NetEvent& request) { return request.socketId == id; });
            if (!waiting) {
                m_connectRequests.push_back(
                    NetEvent::Make(NetEvent::kConnectRequest, this, m_callback, id, nullptr, address, nullptr, false));
            }
            // True here means only that the request was queued.
            result = !waiting;
        }
    }
    Wake();
    record->ReleaseUse();
    return result;
}

// Only stream sockets can listen. The listening flag is set after the system call succeeds, and
// Wake lets the network thread see it.
bool Orv_Session::Listen(int id, int backlog)
{
    NetSocket* record = UseOpenSocket(id, nullptr);
    if (record == nullptr) {
        return false;
    }
    const bool result = record->IsStream() && SocketApi::Listen(record->handle, backlog);
    if (result) {
        record->listening.store(true);
        Wake();
    }
    record->ReleaseUse();
    return result;
}

// mode is atomic, so a read lock is enough to find the record.
bool Orv_Session::SetSocketMode(int id, int mode)
{
    const ListGuard lock(m_socketListLock, ListGuard::Access::Read);
    NetSocket* record = lock.IsHeld() ? FindOpenSocket(id) : nullptr;
    if (record == nullptr) {
        return false;
    }
    record->mode.store(mode);
    Wake();
    return true;
}

// Starts from the stored address and overwrites it with what the system reports when a handle
// exists; a failing system query leaves the stored value in out.
bool Orv_Session::GetLocalAddress(int id, NetAddress& out)
{
    const ListGuard lock(m_socketListLock, ListGuard::Access::Read);
    NetSocket* record = lock.IsHeld() ? FindOpenSocket(id) : nullptr;
    if (record == nullptr) {
        return false;
    }
    out = record->localAddress;
    if (record->HasHandle()) {
        SocketApi::GetLocalAddress(record->handle, out);
    }
    return true;
}

bool Orv_Session::GetPeerAddress(int id, NetAddress& out)
{
    const ListGuard lock(m_socketListLock, ListGuard::Access::Read);
    NetSocket* record = lock.IsHeld() ? FindOpenSocket(id) : nullptr;
    if (record == nullptr) {
        return false;
    }
    out = record->peerAddress;
    return true;
}

// Opens kHostSocket as a watched non-blocking stream and listens on it. If listening fails, a
// close is requested without waiting; m_backlog is kept either way.
bool Orv_Session::StartHosting(const NetAddress& address, int backlog)
{
    if (m_hosting) {
        return false;
    }
    // OpenSocket also returns null when an option was refused, and that socket is already being
    // closed.
    if (OpenSocket(kHostSocket, NetSocket::kStream, address, NetSocket::kWatched, NetSocket::kNonBlocking) == nullptr) {
        return false;
    }
    m_backlog = backlog;
    if (Listen(kHostSocket, backlog)) {
        m_hosting = true;
        return true;
    }
    CloseSocket(kHostSocket, false);
    return false;
}

// The hosting flag is cleared only when a close was actually requested.
bool Orv_Session::StopHosting(bool wait)
{
    if (!CloseSocket(kHostSocket, wait)) {
        return false;
    }
    m_hosting = false;
    return true;
}

// Opens the announcement listener as a watched, non-blocking datagram socket with broadcast and
// address reuse, on the given port.
bool Orv_Session::OpenBroadcastListener(int port)
{
    return OpenSocket(kAnnouncementListener, NetSocket::kDatagram, NetAddress(nullptr, port), NetSocket::kWatched,
                      NetSocket::kBroadcast | NetSocket::kReuseAddress | NetSocket::kNonBlocking) != nullptr;
}

bool Orv_Session::CloseBroadcastListener(bool wait)
{
    return CloseSocket(kAnnouncementListener, wait);
}

// ---------------------------------------------------------------- messages

bool Orv_Session::Send(int id, int messageId, const void* data, int size, const NetAddress& peer, int* bytesSent)
{
    // The payload plus the header must fit kMaxTotalLength, and null data is allowed only with
    // size 0. In kQueuedSends mode the frame goes to the network thread through QueueSend,
    // otherwise SendNow sends it here; bytesSent, when set, gets the full frame length, header
    // included.
    if (size < 0 || size > FrameHeader::kMaxTotalLength - FrameHeader::kSize || (data == nullptr && size > 0)) {
        return false;
    }
    NetAddress socketPeer;
    // The socket's own peer is copied under the list lock, for the peer check in SendNow.
    NetSocket* record = UseOpenSocket(id, &socketPeer);
    if (record == nullptr) {
        return false;
    }
    const int total = size + FrameHeader::kSize;
    const bool sent = (record->mode.load() & NetSocket::kQueuedSends) != 0
        ? QueueSend(id, messageId, data, size, peer)
        : SendNow(record, id, messageId, data, size, peer, socketPeer);
    if (sent && bytesSent != nullptr) {
        *bytesSent = total;
    }
    record->ReleaseUse();
    return sent;
}

// Builds the frame on the heap and hands it to a send request; from then on the request owns it,
// and Close or the destructor frees it if it is never sent. True means queued, not sent.
bool Orv_Session::QueueSend(int id, int messageId, const void* data, int size, const NetAddress& peer)
{
    const int total = size + FrameHeader::kSize;
    unsigned char* frame = new (std::nothrow) unsigned char[total];
    if (frame == nullptr) {
        return false;
    }
    FrameHeader::Write(frame, messageId, total);
    if (size > 0) {
        std::memcpy(frame + FrameHeader::kSize, data, static_cast<std::size_t>(size));
    }
    {
        const ListGuard lock(m_socketListLock, ListGuard::Access::Write);
        if (!lock.IsHeld()) {
            delete[] frame;
            return false;
        }
        m_sendRequests.push_back(
            NetEvent::Make(NetEvent::kSendRequest, this, m_callback, id, nullptr, peer, frame, false));
    }
    Wake();
    return true;
}

// Builds the frame in the record's send buffer while holding its send mutex. A datagram must go
// out whole; a connected stream sends only to its own peer; an unconnected stream is treated as a
// listener and sends on the accepted connection that matches the peer.
bool Orv_Session::SendNow(NetSocket* record, int id, int messageId, const void* data, int size, const NetAddress& peer,
                          const NetAddress& socketPeer)
{
    const int total = size + FrameHeader::kSize;
    const MutexGuard guard(record->sendMutex);
    if (!guard.IsHeld() || !record->EnsureBuffer(static_cast<std::uint32_t>(total), NetSocket::kSendBuffer)) {
        return false;
    }
    unsigned char* frame = record->sendBuffer;
    FrameHeader::Write(frame, messageId, total);
    if (size > 0) {
        std::memcpy(frame + FrameHeader::kSize, data, static_cast<std::size_t>(size));
    }
    const std::size_t length = static_cast<std::size_t>(total);
    if (record->type == NetSocket::kDatagram) {
        // A short datagram send counts as failure, as does an error.
        return SocketApi::SendTo(record->handle, frame, length, peer) == total;
    }
    if (record->connected.load()) {
        // A peer other than the connected one fails without sending anything.
        return peer == socketPeer && SendOrQueue(record, frame, length);
    }
    if (!record->IsStream()) {
        return false;
    }
    // A listening socket sends to one of its accepted connections; the frame is built in
    // the listener's buffer and goes out on the connection.
    NetSocket* connection = nullptr;
    {
        // The connection gets a use under the list lock, so it can still be used after the lock is
        // released.
        const ListGuard lock(m_socketListLock, ListGuard::Access::Read);
        connection = lock.IsHeld() ? FindConnectionLocked(id, peer) : nullptr;
        if (connection != nullptr) {
            connection->AddUse();
        }
    }
    if (connection == nullptr) {
        return false;
    }
    bool sent = false;
    {
        // Two send mutexes are held here, the listener's first and then the connection's.
        const MutexGuard connectionGuard(connection->sendMutex);
        sent = connectionGuard.IsHeld() && SendOrQueue(connection, frame, length);
    }
    connection->ReleaseUse();
    return sent;
}

// The caller holds the record's send mutex. A direct non-blocking send is tried only when nothing
// is pending; what is left goes to outQueue, unless that would pass m_maxQueuedSendBytes. For
// example, with a limit of 1000, 900 bytes waiting and a 200-byte frame of which nothing went out,
// 1100 is over the limit, so the connection is shut down.
bool Orv_Session::SendOrQueue(NetSocket* record, const unsigned char* frame, std::size_t length)
{
    if (!record->HasHandle()) {
        return false;
    }
    if (record->accepted) {
        // Sending counts as activity for an accepted connection.
        record->lastActive.store(Core::GetTime());
    }
    std::size_t sent = 0;
    // Frames keep their order: while older bytes wait, a new frame waits behind them.
    if (record->outPending.load() == 0) {
        const ssize_t result = SocketApi::Send(record->handle, frame, length, MSG_DONTWAIT);
        if (result < 0 && !SocketApi::IsWouldBlock(SocketApi::LastError())) {
            SocketApi::Shutdown(record->handle);
            return false;
        }
        // A would-block error counts as zero bytes sent, so the whole frame is queued.
        sent = result > 0 ? static_cast<std::size_t>(result) : 0;
        if (sent == length) {
            return true;
        }
    }
    const std::size_t waiting = record->outQueue.size() - record->outSent;
    if (waiting + (length - sent) > m_maxQueuedSendBytes.load()) {
        // A peer that does not read is dropped rather than let it hold up the sender or
        // grow the queue without end; part of a frame may be out, so the stream is over.
        SocketApi::Shutdown(record->handle);
        record->outQueue.clear();
        record->outSent = 0;
        record->outPending.store(0);
        return false;
    }
    // Bytes already sent are dropped from the front only once they are the larger part,
    // so that a burst of small frames does not move the whole queue each time.
    if (record->outSent > 0 && record->outSent >= record->outQueue.size() / 2) {
        record->outQueue.erase(record->outQueue.begin(),
                               record->outQueue.begin() + static_cast<std::ptrdiff_t>(record->outSent));
        record->outSent = 0;
    }
    // The frame would be cut short, so running out of memory also ends the stream.
    try {
        record->outQueue.insert(record->outQueue.end(), frame + sent, frame + length);
    } catch (const std::bad_alloc&) {
        SocketApi::Shutdown(record->handle);
        return false;
    }
    // outPending is what other threads read to tell whether bytes are waiting; Wake lets the
    // network thread see the new count.
    record->outPending.store(record->outQueue.size() - record->outSent);
    Wake();
    return true;
}

// Sends from outSent onwards until the queue is empty, the socket would block, or a send returns
// 0. On a hard error the socket is shut down and everything is marked sent, so the queue is
// dropped.
void Orv_Session::FlushQueued(NetSocket* record)
{
    while (record->HasHandle() && record->outSent < record->outQueue.size()) {
        const ssize_t result = SocketApi::Send(record->handle, record->outQueue.data() + record->outSent,
                                               record->outQueue.size() - record->outSent, MSG_DONTWAIT);
        if (result > 0) {
            record->outSent += static_cast<std::size_t>(result);
            continue;
        }
        if (result < 0 && !SocketApi::IsWouldBlock(SocketApi::LastError())) {
            SocketApi::Shutdown(record->handle);
            record->outSent = record->outQueue.size();
        }
        break;
    }
    if (record->outSent >= record->outQueue.size()) {
        record->outQueue.clear();
        record->outSent = 0;
    }
    record->outPending.store(record->outQueue.size() - record->outSent);
}

// Reads at most one chunk into the reassembly buffer, then takes every complete frame. For
// example, 10000 pending bytes and a budget of 4096 read at most 4096; 0 pending with any budget
// reads 1. PrepareWrite may offer a different size, and that size is what is read.
bool Orv_Session::ReadAvailable(NetSocket* record, int eventId, const NetAddress& peer, NetEventList& events,
                                bool& failed, std::size_t budget)
{
    // `failed` is set when the connection ended or sent a bad header.
    failed = false;
    const int pending = SocketApi::GetPendingBytes(record->handle);
    // A readable socket with nothing pending has reached its end; a read of one byte
    // tells that apart from an error.
    const std::size_t wanted =
        std::min(static_cast<std::size_t>(pending > 0 ? pending : 1), std::max<std::size_t>(budget, 1));
    std::size_t roomSize = 0;
    unsigned char* room = record->reassembly.PrepareWrite(wanted, roomSize);
    // No room means the reassembly refused the write; it counts as failure only when it has found
    // a malformed header.
    if (room == nullptr) {
        failed = record->reassembly.IsMalformed();
        return false;
    }
    const ssize_t got = SocketApi::Receive(record->handle, room, roomSize, MSG_DONTWAIT);
    // Every failure but "nothing yet" ends the connection: besides a reset or an abort,
    // Linux reports time-outs and unreachable peers here, and each means it is dead.
    if (got == 0 || (got < 0 && !SocketApi::IsWouldBlock(SocketApi::LastError()))) {
        failed = true;
        return false;
    }
    // A would-block read commits nothing, but frames already complete are still taken.
    record->reassembly.CommitWrite(got > 0 ? static_cast<std::size_t>(got) : 0);
    const bool any = TakeFrames(record, eventId, peer, events, failed);
    CountHeld(record, any);
    return any;
}

// Turns each complete frame in the reassembly into a data event that carries the frame pointer and
// eventId. It stops at the first result that is not a frame and never resets failed to false, so
// an earlier failure is kept.
bool Orv_Session::TakeFrames(NetSocket* record, int eventId, const NetAddress& peer, NetEventList& events, bool& failed)
{
    bool any = false;
    for (;;) {
        unsigned char* frame = nullptr;
        std::int32_t length = 0;
        const StreamReassembly::Result result = record->reassembly.TakeFrame(frame, length);
        if (result == StreamReassembly::Result::Frame) {
            events.push_back(
                NetEvent::Make(NetEvent::kDataReceived, this, m_callback, eventId, record, peer, frame, false));
            any = true;
            continue;
        }
        if (result == StreamReassembly::Result::Malformed) {
            failed = true;
        }
        return any;
    }
}

// Adjusts the session total by the change in this record's held bytes; for example, counted 100
// and now holding 40 subtracts 60. For accepted connections it then keeps the activity and
// frame-wait timestamps, where a waitingSince of -1 means no frame is under way.
void Orv_Session::CountHeld(NetSocket* record, bool tookFrame)
{
    const std::size_t held = record->reassembly.GetHeldBytes();
    if (held >= record->countedHeld) {
        m_heldBytes.fetch_add(held - record->countedHeld);
    } else {
        m_heldBytes.fetch_sub(record->countedHeld - held);
    }
    record->countedHeld = held;
    if (!record->accepted) {
        return;
    }
    // An accepted connection owes a frame from its accept on, and again from the first
    // byte of each frame it begins; between frames it may stay silent.
    if (tookFrame) {
        const double now = Core::GetTime();
        record->lastActive.store(now);
        // After a frame, leftover bytes begin the next frame, so its wait starts now.
        record->waitingSince.store(held > 0 ? now : -1.0);
    } else if (held > 0 && record->waitingSince.load() < 0.0) {
        record->waitingSince.store(Core::GetTime());
        // The network thread keeps the time-out; it may be waiting without one.
        Wake();
    }
}

// Holds the receive mutex throughout. Frames left over from earlier reads come first; otherwise it
// polls, reads and repeats until it has frames, the connection fails, poll returns nothing, or the
// deadline passes.
bool Orv_Session::ReceiveStream(NetSocket* record, int eventId, NetEventList& events, double deadline, bool nonBlocking)
{
    const MutexGuard guard(record->receiveMutex);
    if (!guard.IsHeld()) {
        return false;
    }
    const NetAddress peer = record->peerAddress;
    bool result = false;
    for (;;) {
        bool failed = false;
        // Frames a previous read left complete come first.
        bool any = TakeFrames(record, eventId, peer, events, failed);
        if (any) {
            CountHeld(record, true);
        }
        if (any || failed) {
            result = any;
            break;
        }
        // The time left is clamped at 0 and truncated to whole units for poll.
        const double left = deadline - Core::GetTime();
        pollfd entry {record->handle, POLLIN, 0};
        const int ready = SocketApi::Poll(
            &entry, 1,
            nonBlocking && record->reassembly.GetHeldBytes() == 0 ? 0 : static_cast<int>(std::max(left, 0.0)));
        if (ready <= 0) {
            break;
        }
        any = ReadAvailable(record, eventId, peer, events, failed);
        if (any || failed) {
            result = any;
            break;
        }
        if (Core::GetTime() >= deadline) {
            break;
        }
    }
    // The malformed state is checked after the loop, so a bad header found on any path shuts the
    // socket down.
    if (record->reassembly.IsMalformed()) {
        // A peer that sends a bad header is dropped: shut down at once, closed by the thread.
        SocketApi::Shutdown(record->handle);
    }
    return result;
}

bool Orv_Session::ReceiveFromListener(NetSocket* listener, NetEventList& events, double deadline, bool nonBlocking)
{
    // Open connections of this listener are collected with a use each under the read lock, then
    // polled without the lock held.
    std::vector<NetSocket*> connections;
    {
        const ListGuard lock(m_socketListLock, ListGuard::Access::Read);
        if (!lock.IsHeld()) {
            return false;
        }
        for (NetSocket* record : m_connections) {
            if (record->id == listener->id && record->IsOpen()) {
                record->AddUse();
                connections.push_back(record);
            }
        }
    }
    bool any = false;
    std::vector<pollfd> entries;
    for (;;) {
        entries.clear();
        for (NetSocket* record : connections) {
            entries.push_back(pollfd {record->handle, POLLIN, 0});
        }
        const double left = deadline - Core::GetTime();
        // With no connections nothing is polled, and the empty check below ends the loop at once.
        const int ready = entries.empty()
            ? 0
            : SocketApi::Poll(entries.data(), entries.size(), nonBlocking ? 0 : static_cast<int>(std::max(left, 0.0)));
        if (ready > 0) {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].revents != 0) {
                    NetSocket* record = connections[i];
                    // ReceiveStream gets the current time as its deadline and runs non-blocking,
                    // so it takes what is ready without waiting; the events carry the listener's
                    // id. Calling it before the || keeps it from being skipped once any is true.
                    any = ReceiveStream(record, listener->id, events, Core::GetTime(), true) || any;
                }
            }
        }
        if (any || nonBlocking || ready < 0 || Core::GetTime() >= deadline || entries.empty()) {
            break;
        }
    }
    for (NetSocket* record : connections) {
        record->ReleaseUse();
    }
    return any;
}

// Takes at most kDatagramsPerReceive datagrams per call, using the record's receive buffer under
// its receive mutex; each accepted datagram is copied into its own buffer for the event.
bool Orv_Session::ReceiveDatagrams(NetSocket* record, NetEventList& events, double deadline, bool nonBlocking)
{
    const MutexGuard guard(record->receiveMutex);
    if (!guard.IsHeld() ||
        !record->EnsureBuffer(static_cast<std::uint32_t>(kMaxDatagramFrame), NetSocket::kReceiveBuffer)) {
        return false;
    }
    bool any = false;
    // A steady stream of datagrams must not keep the caller here for ever.
    for (int taken = 0; taken < kDatagramsPerReceive; ++taken) {
        const double left = deadline - Core::GetTime();
        pollfd entry {record->handle, POLLIN, 0};
        // Only the first poll may wait; once a datagram has been taken, later polls only check
        // what is already there.
        const int wait = (any || nonBlocking) ? 0 : static_cast<int>(std::max(left, 0.0));
        if (SocketApi::Poll(&entry, 1, wait) <= 0) {
            break;
        }
        NetAddress from;
        const ssize_t got = SocketApi::ReceiveFrom(record->handle, record->receiveBuffer, kMaxDatagramFrame, from,
                                                   MSG_DONTWAIT | MSG_TRUNC);
        if (got < 0) {
            break;
        }
        // Only a datagram that is exactly one acceptable frame is taken.
        if (got <= kMaxDatagramFrame &&
            FrameHeader::IsWholeDatagram(record->receiveBuffer, static_cast<std::size_t>(got))) {
            unsigned char* frame = new (std::nothrow) unsigned char[got];
            // When the copy cannot be allocated, the datagram is dropped without an error.
            if (frame != nullptr) {
                std::memcpy(frame, record->receiveBuffer, static_cast<std::size_t>(got));
                events.push_back(
                    NetEvent::Make(NetEvent::kDataReceived, this, m_callback, record->id, record, from, frame, false));
                any = true;
            }
        }
        if (!any && Core::GetTime() >= deadline) {
            break;
        }
    }
    return any;
}

// Serves only sockets without kWatched mode that still have a handle, choosing datagram, connected
// stream or listener reading by the socket's state. Returns false for other sockets or when
// nothing was read.
bool Orv_Session::Receive(int id, NetEventList& events, int timeoutMs)
{
    NetSocket* record = UseOpenSocket(id, nullptr);
    if (record == nullptr) {
        return false;
    }
    bool result = false;
    if ((record->mode.load() & NetSocket::kWatched) == 0 && record->HasHandle()) {
        // A negative timeout counts as 0.
        const double deadline = Core::GetTime() + std::max(timeoutMs, 0);
        const bool nonBlocking = (record->options & NetSocket::kNonBlocking) != 0;
        if (record->type == NetSocket::kDatagram) {
            result = ReceiveDatagrams(record, events, deadline, nonBlocking);
        } else if (record->connected.load()) {
            result = ReceiveStream(record, id, events, deadline, nonBlocking);
            // A malformed stream is closed without waiting, after its frames have been returned.
            if (record->reassembly.IsMalformed()) {
                CloseSocket(id, false);
            }
        } else if (record->IsStream()) {
            result = ReceiveFromListener(record, events, deadline, nonBlocking);
        }
    }
    record->ReleaseUse();
    return result;
}

// Delivers each event through DeliverEvent but leaves the list itself to the caller.
void Orv_Session::DeliverEvents(NetEventList& events)
{
    for (NetEvent& event : events) {
        DeliverEvent(event);
    }
}

// For events that will not be delivered: frees their buffers and empties the list.
void Orv_Session::ClearEventList(NetEventList& events)
{
    for (NetEvent& event : events) {
        event.FreeBuffer();
    }
    events.clear();
}

// Runs dispatcher delivery on the caller's thread within the given budget; the counts, when asked
// for, come from the dispatcher.
void Orv_Session::ProcessEvents(int budgetMs, int idleMs, int* delivered, int* remaining)
{
    m_dispatcher.Poll(budgetMs, idleMs, delivered, remaining);
}

// ---------------------------------------------------------------- announcement

bool Orv_Session::StartBroadcast(int port, int addressKind, int periodMs, int messageId, const void* payload, int size,
                                 int priority)
{
    // Fails when the session is not running, when an announcement is already on, or when the
    // payload cannot fit in a single datagram frame.
    if (!m_running.load() || m_broadcastData != nullptr || size < 0 || size > kMaxDatagramFrame - FrameHeader::kSize ||
        (payload == nullptr && size > 0)) {
        return false;
    }
    // Mode 0 leaves the announcement socket unwatched, and port 0 binds it without a fixed port.
    NetSocket* record = OpenSocket(kAnnouncementSocket, NetSocket::kDatagram, NetAddress(nullptr, 0), 0,
                                   NetSocket::kBroadcast | NetSocket::kReuseAddress | NetSocket::kNonBlocking);
    if (record == nullptr) {
        return false;
    }
    const int total = size + FrameHeader::kSize;
    unsigned char* frame = new (std::nothrow) unsigned char[total];
    if (frame == nullptr) {
        CloseSocket(kAnnouncementSocket, false);
        return false;
    }
    FrameHeader::Write(frame, messageId, total);
    if (size > 0) {
        std::memcpy(frame + FrameHeader::kSize, payload, static_cast<std::size_t>(size));
    }
    {
        const ListGuard lock(m_socketListLock, ListGuard::Access::Write);
        if (lock.IsHeld()) {
            // The target address is built from the local address, the address kind and the port,
            // under the write lock because peerAddress is read elsewhere.
            record->peerAddress = Orv_Broadcast_Data::MakeTarget(m_localAddress, addressKind, port);
        }
    }
    PAL::ThreadManager& threads = m_dispatcher.GetThreadManager();
    Orv_Broadcast_Data* data = nullptr;
    try {
        // This form of new can throw bad_alloc, which is caught here so that everything made so
        // far can be undone.
        data = new ("Network_Session", __LINE__) Orv_Broadcast_Data();
    } catch (const std::bad_alloc&) {
        data = nullptr;
    }
    PAL::Mutex* mutex = data != nullptr ? threads.CreateMutex(0) : nullptr;
    // On failure the frame is freed here and the socket close is only requested.
    if (data == nullptr || mutex == nullptr) {
        delete data;
        delete[] frame;
        CloseSocket(kAnnouncementSocket, false);
        return false;
    }
    data->socket = record;
    data->mutex = mutex;
    data->frame = frame;
    data->period = std::max(periodMs, 0);
    data->m_capacity = total;
    data->threads = &threads;
    // The sender thread reports its end through this flag, which StopBroadcastThread polls.
    data->endedFlag = &m_broadcastEnded;
    // Reset before the thread starts, so a flag left set by an earlier announcement cannot end the
    // next stop wait early.
    m_broadcastEnded.store(false);
    m_broadcastThread =
        threads.CreateThread(&Orv_Broadcast_Data::SenderThread, nullptr, data, PriorityFromLevel(priority), false);
    if (m_broadcastThread == nullptr) {
        m_broadcastEnded.store(true);
        threads.DestroyMutex(mutex);
        // The mutex is destroyed here and its pointer cleared, so the data object no longer refers
        // to it when deleted.
        data->mutex = nullptr;
        delete data;
        CloseSocket(kAnnouncementSocket, false);
        return false;
    }
    // m_broadcastData is set only after the thread exists; a non-null value is what refuses a
    // second StartBroadcast and lets SetBroadcastData work.
    m_broadcastData = data;
    return true;
}

bool Orv_Session::SetBroadcastData(const void* payload, int size)
{
    // Without a running announcement there is nothing to replace; size and payload checks are left
    // to Replace.
    if (m_broadcastData == nullptr) {
        return false;
    }
    return m_broadcastData->Replace(payload, size);
}

} // namespace Network
