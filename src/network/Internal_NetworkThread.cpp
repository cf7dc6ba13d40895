#include "network/Internal_NetworkThread.h"

#include "core/Core_Runtime.h"
#include "network/Internal_LockGuards.h"
#include "network/Internal_SocketApi.h"
#include "network/Network_FrameHeader.h"
#include "network/Network_Session.h"
#include "pal/PAL_ThreadManager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

namespace Network {

namespace {

// Datagrams taken from one socket per pass at most, so one busy socket cannot starve
// the others.
constexpr int kDatagramsPerPass = 64;
// A listener whose accept ran short of descriptors or memory rests this long at first,
// twice as long after each further shortage, up to the longest rest.
constexpr int kFirstAcceptRestMs = 10;
constexpr int kLongestAcceptRestMs = 1000;
// A stranger past its idle time whose data still waits for the owner is looked at again
// this soon.
constexpr int kStrangerRecheckMs = 250;

} // namespace

void NetworkThread::Run(PAL::Thread* thread)
{
    auto* session = static_cast<Orv_Session*>(thread->GetUserData());
    NetworkThread loop(*session, thread);
    loop.Loop();
}

NetworkThread::NetworkThread(Orv_Session& session, PAL::Thread* thread) : m_session(session), m_thread(thread) { }

void NetworkThread::SignalLeft()
{
    m_session.m_networkThreadGone.store(true);
    const MutexGuard guard(m_session.m_stopLock);
    m_session.m_networkThreadLeft = true;
    PAL::ThreadManager::SignalCondition(m_session.m_stopCondition, true);
}

void NetworkThread::Loop()
{
    for (;;) {
        if (!PlanPass()) {
            for (NetEvent& event : m_raised) {
                event.FreeBuffer();
            }
            m_raised.clear();
            for (StreamSend& send : m_streamSends) {
                send.request.FreeBuffer();
            }
            m_streamSends.clear();
            SignalLeft();
            return;
        }
        CarryOutStreamSends();
        QueueRaised();
        m_entries.clear();
        // Entry 0 is the wake-up descriptor: any request of another thread ends the wait.
        m_entries.push_back(pollfd {m_session.m_wakeHandle, POLLIN, 0});
        for (const Watch& watch : m_watches) {
            short events = 0;
            if (watch.read || watch.accepting) {
                events |= POLLIN;
            }
            if (watch.connecting || watch.sending || watch.flushing) {
                events |= POLLOUT;
            }
            m_entries.push_back(pollfd {watch.record->handle, events, 0});
        }
        const int ready = SocketApi::Poll(m_entries.data(), m_entries.size(), PollTimeout(Core::GetTime()));
        if (ready <= 0) {
            continue;
        }
        if (m_entries[0].revents != 0) {
            SocketApi::Drain(m_session.m_wakeHandle);
        }
        for (std::size_t i = 0; i < m_watches.size(); ++i) {
            m_watches[i].revents = m_entries[i + 1].revents;
        }
        for (Watch& watch : m_watches) {
            if ((watch.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            if (watch.accepting) {
                Accept(watch);
            } else if (watch.read && watch.record->type == NetSocket::kDatagram) {
                ReadDatagrams(watch);
            } else if (watch.read) {
                ReadStream(watch);
            }
        }
        for (Watch& watch : m_watches) {
            // A refused or failed connect shows as writable with an error (POLLERR/POLLHUP);
            // SO_ERROR tells which.
            if ((watch.revents & (POLLOUT | POLLERR | POLLHUP)) == 0) {
                continue;
            }
            if (watch.connecting) {
                FinishConnect(watch);
                continue;
            }
            // What earlier frames left waiting goes out before the next frame.
            if (watch.flushing) {
                Flush(watch);
            }
            if (watch.sending) {
                SendOne(watch);
            }
        }
        QueueRaised();
    }
}

int NetworkThread::PollTimeout(double now) const
{
    if (m_retrySoon) {
        return std::max(m_session.m_selectTimeout, 1);
    }
    if (m_deadline < 0.0) {
        return -1;
    }
    // Rounded up, so the wait never ends just before what it waits for.
    return static_cast<int>(std::min(std::ceil(std::max(m_deadline - now, 0.0)), 3.6e6));
}

void NetworkThread::NoteDeadline(double at)
{
    if (m_deadline < 0.0 || at < m_deadline) {
        m_deadline = at;
    }
}

bool NetworkThread::PlanPass()
{
    m_watches.clear();
    m_deadline = -1.0;
    m_retrySoon = false;
    ListGuard lock(m_session.m_socketListLock, ListGuard::Access::Write);
    if (!lock.IsHeld()) {
        m_retrySoon = true;
        return PAL::ThreadManager::IsThreadRunning(m_thread);
    }
    if (!PAL::ThreadManager::IsThreadRunning(m_thread)) {
        return false;
    }
    const double now = Core::GetTime();
    ExpireConnections(now);
    ExpireStrangers(now);
    CarryOutCloses();
    StartConnects();
    PlanSends();
    PlanFlushes();
    PlanReads(now);
    return true;
}

NetworkThread::Watch& NetworkThread::WatchFor(NetSocket* record)
{
    for (Watch& watch : m_watches) {
        if (watch.record == record) {
            return watch;
        }
    }
    m_watches.emplace_back();
    Watch& watch = m_watches.back();
    watch.record = record;
    watch.peer = record->peerAddress;
    return watch;
}

void NetworkThread::ExpireConnections(double now)
{
    // A peer must finish the frame it owes (its first one, or one it has begun) within the
    // time-out: connections that hold the door open with nothing or with part of a frame
    // would otherwise hold a descriptor and buffer for ever.
    const int timeout = m_session.m_frameTimeoutMs.load();
    if (timeout <= 0) {
        return;
    }
    for (NetSocket* record : m_session.m_connections) {
        const double since = record->waitingSince.load();
        if (!record->IsOpen() || since < 0.0) {
            continue;
        }
        if (now - since >= timeout) {
            // Shut down at once so the peer hears of it even while a caller's use delays
            // the close itself.
            SocketApi::Shutdown(record->handle);
            m_session.PushCloseLocked(record, true, nullptr);
        } else {
            NoteDeadline(since + timeout);
        }
    }
}

void NetworkThread::ExpireStrangers(double now)
{
    // A connection its owner has not trusted yet may not hold its place by staying quiet.
    const int idle = m_session.m_untrustedIdleMs.load();
    if (idle <= 0) {
        return;
    }
    for (NetSocket* record : m_session.m_connections) {
        if (!record->IsOpen() || record->trusted.load()) {
            continue;
        }
        const double due = record->lastActive.load() + idle;
        if (now < due) {
            NoteDeadline(due);
        } else if (m_session.m_dispatcher.HoldsData(record->serial)) {
            // What it sent has not been looked at yet (the owner may be busy): it is idle
            // only once it has had its answer.
            NoteDeadline(now + std::min(idle, kStrangerRecheckMs));
        } else {
            CloseStranger(record, now);
        }
    }
}

void NetworkThread::CloseStranger(NetSocket* record, double now)
{
    // Nothing it was sent is worth keeping a descriptor for, and nothing it sent is worth
    // the owner's time: it cannot answer a connection that is gone (CarryOutCloses).
    SocketApi::Shutdown(record->handle);
    record->lingerUntil = now;
    record->closedAsStranger = true;
    m_session.PushCloseLocked(record, true, nullptr);
}

NetSocket* NetworkThread::StrangerToClose(const NetAddress* from, double now)
{
    // Which stranger can best afford to give way. The address holding the most strangers
    // goes first, as before: one address cannot crowd out the others, and a player's
    // connection, alone from its address, comes after every address that holds more.
    // Within an address (and between addresses holding as many):
    //   0. one accepted at least the grace period ago whose data does not wait for the
    //      owner: it has had its answer (or never asked) and only holds its place;
    //   1. one accepted at least the grace period ago whose data waits: the owner has not
    //      looked at its request yet. Keeping these for as long as the owner is behind is
    //      what let strangers that reconnect whenever closed hold the table: each of them
    //      asks at once, so with the owner a few hundred events behind every stranger had
    //      a request waiting, and the only connection left to close was a player's newest,
    //      which had not had the 2 ms it needs to send its own. Its request goes with it
    //      (CarryOutCloses): a connection that is gone cannot be answered.
    //   2. one accepted less than the grace period ago, which may not have had time to ask.
    // Least recently active first within each. No stranger is beyond giving way: refusing
    // the newcomer when every candidate is young would let strangers that reconnect fast
    // enough to keep the table that young hold it against every player. And the address
    // comes before the grace: were a young stranger kept whatever its address, strangers
    // from a few addresses that churn that fast would leave a player whose request the
    // owner has not reached within the grace period the only one to close.
    // This is the old rule with two changes only: a young connection goes after the others
    // of its address, and a waiting request no longer keeps its stranger for ever (it still
    // goes after every stranger of its address that has nothing waiting).
    const double grace = m_session.m_untrustedGraceMs.load();
    m_strangers.clear();
    m_strangerCounts.clear();
    for (NetSocket* record : m_session.m_connections) {
        if (record->IsOpen() && !record->trusted.load() &&
            (from == nullptr || record->peerAddress.GetAddress() == from->GetAddress())) {
            m_strangerCounts[record->peerAddress.GetAddress()] += 1;
            int tier = 0;
            if (now - record->acceptedAt < grace) {
                tier = 2;
            } else if (m_session.m_dispatcher.HoldsData(record->serial)) {
                tier = 1;
            }
            m_strangers.push_back(Stranger {record, 0, tier, record->lastActive.load()});
        }
    }
    if (m_strangers.empty()) {
        return nullptr;
    }
    for (Stranger& stranger : m_strangers) {
        stranger.fromAddress = m_strangerCounts[stranger.record->peerAddress.GetAddress()];
    }
    // The comparison reads only the values taken above, which nothing changes while it runs.
    const auto first =
        std::min_element(m_strangers.begin(), m_strangers.end(), [](const Stranger& a, const Stranger& b) {
            if (a.fromAddress != b.fromAddress) {
                return a.fromAddress > b.fromAddress;
            }
            if (a.tier != b.tier) {
                return a.tier < b.tier;
            }
            return a.lastActive < b.lastActive;
        });
    return first->record;
}

void NetworkThread::CarryOutCloses()
{
    auto& requests = m_session.m_closeRequests;
    for (auto request = requests.begin(); request != requests.end();) {
        NetSocket* record = request->userValue;
        std::list<NetSocket*>& owner = request->flag ? m_session.m_connections : m_session.m_sockets;
        auto listed = std::find(owner.begin(), owner.end(), record);
        if (listed == owner.end()) {
            request = requests.erase(request);
            continue;
        }
        // The handle is closed only once nobody works on it: Linux hands a closed
        // descriptor number to the next socket at once.
        if (record->GetUseCount() > 0) {
            m_retrySoon = true;
            ++request;
            continue;
        }
        if (record->outPending.load() > 0 && record->HasHandle()) {
            // Frames already accepted for a slow peer go out before the close, for as
            // long as the close may linger.
            const double now = Core::GetTime();
            if (record->lingerUntil == 0.0) {
                record->lingerUntil = now + m_session.m_closeLingerMs.load();
            }
            if (now < record->lingerUntil) {
                NoteDeadline(record->lingerUntil);
                ++request;
                continue;
            }
        }
        const int id = record->id;
        const NetAddress peer = record->peerAddress;
        // The close follows the record's own events, in their lane.
        const std::uint64_t lane = record->serial;
        // A stranger closed on the session's own rule leaves the owner nothing to answer:
        // its data goes, and when the owner has not even heard of it, so does the rest
        // (its accept) and its close is not raised. So what the closed strangers of a churn
        // leave waiting stays within what the owner has already seen of them, however far
        // behind it is.
        const bool forgotten = record->closedAsStranger && m_session.m_dispatcher.ForgetConnection(lane);
        owner.erase(listed);
        m_session.FreeRecord(record);
        m_session.m_dispatcher.ClearLaneCap(lane);
        if (request->doneFlag) {
            request->doneFlag->store(true);
        }
        if (!forgotten) {
            Raise(request->flag ? NetEvent::kConnectionClosed : NetEvent::kSocketClosed, id, nullptr, peer, nullptr,
                  false, lane);
        }
        request = requests.erase(request);
    }
}

void NetworkThread::StartConnects()
{
    auto& requests = m_session.m_connectRequests;
    for (auto request = requests.begin(); request != requests.end();) {
        NetSocket* record = m_session.FindOpenSocket(request->socketId);
        if (record == nullptr || !record->HasHandle()) {
            Raise(NetEvent::kConnectFinished, request->socketId, nullptr, request->peer, nullptr, true);
            request = requests.erase(request);
            continue;
        }
        if (!record->connecting.load()) {
            record->connecting.store(true);
            if (SocketApi::Connect(record->handle, request->peer) == SocketApi::ConnectResult::Failed) {
                record->connecting.store(false);
                Raise(NetEvent::kConnectFinished, request->socketId, nullptr, request->peer, nullptr, true);
                request = requests.erase(request);
                continue;
            }
        }
        WatchFor(record).connecting = true;
        ++request;
    }
}

void NetworkThread::PlanSends()
{
    auto& requests = m_session.m_sendRequests;
    for (auto request = requests.begin(); request != requests.end();) {
        NetSocket* record = m_session.FindOpenSocket(request->socketId);
        NetSocket* target = record;
        bool fail = record == nullptr || !record->HasHandle();
        if (!fail && record->IsStream()) {
            if (record->connecting.load()) {
                ++request;
                continue;
            }
            if (!record->connected.load()) {
                target = nullptr;
                for (NetSocket* connection : m_session.m_connections) {
                    if (connection->id == record->id && connection->IsOpen() &&
                        connection->peerAddress == request->peer) {
                        target = connection;
                    }
                }
                fail = target == nullptr;
            } else {
                fail = !(request->peer == record->peerAddress);
            }
        }
        if (fail) {
            Raise(NetEvent::kSendFinished, request->socketId, nullptr, request->peer, nullptr, true);
            request->FreeBuffer();
            request = requests.erase(request);
            continue;
        }
        if (target->IsStream()) {
            // A stream send never waits (what the peer cannot take yet is queued, within
            // the bound), so every request goes now, in order, once the lock is given back.
            m_streamSends.push_back(StreamSend {*request, target, target->peerAddress});
            request = requests.erase(request);
            continue;
        }
        // One datagram per socket and pass: the oldest request for that socket.
        bool planned = false;
        for (const Watch& watch : m_watches) {
            planned = planned || (watch.record == target && watch.sending);
        }
        if (!planned) {
            Watch& watch = WatchFor(target);
            watch.sending = true;
            watch.request = request;
        }
        ++request;
    }
}

void NetworkThread::PlanFlushes()
{
    for (std::list<NetSocket*>* list : {&m_session.m_sockets, &m_session.m_connections}) {
        for (NetSocket* record : *list) {
            if (record->HasHandle() && record->outPending.load() > 0) {
                WatchFor(record).flushing = true;
            }
        }
    }
}

void NetworkThread::PlanReads(double now)
{
    // Partial frames of all peers together stay within the session's bound: while it is
    // reached, stream connections are not read (the time-out frees what idle ones hold).
    const bool streamRoom = m_session.m_heldBytes.load() < m_session.m_maxHeldBytes.load();
    for (std::list<NetSocket*>* list : {&m_session.m_sockets, &m_session.m_connections}) {
        for (NetSocket* record : *list) {
            if (!record->IsOpen() || !record->HasHandle() || (record->mode.load() & NetSocket::kWatched) == 0) {
                continue;
            }
            if (record->type == NetSocket::kDatagram) {
                WatchFor(record).read = true;
            } else if (record->listening.load()) {
                if (record->acceptResumeAt > now) {
                    NoteDeadline(record->acceptResumeAt);
                } else {
                    WatchFor(record).accepting = true;
                }
            } else if (record->connected.load() && streamRoom &&
                       !m_session.m_dispatcher.IsLaneBlocked(record->serial)) {
                // A connection whose events the game has not taken yet is not read: its
                // peer waits on its own full buffers (the dispatcher wakes this thread
                // once there is room).
                WatchFor(record).read = true;
            }
            // A stream socket neither listening nor connected has nothing to read (and
            // poll would report it hung up on every pass).
        }
    }
}

void NetworkThread::Accept(Watch& watch)
{
    NetSocket* listener = watch.record;
    NetAddress peer;
    const int handle = SocketApi::Accept(listener->handle, peer);
    if (handle < 0) {
        const int error = SocketApi::LastError();
        if (SocketApi::IsWouldBlock(error)) {
            return;
        }
        if (SocketApi::IsResourceShortage(error)) {
            // The connection waits in the backlog; asking again at once would fail the same
            // way on every pass.
            listener->acceptBackoffMs = listener->acceptBackoffMs == 0
                ? kFirstAcceptRestMs
                : std::min(listener->acceptBackoffMs * 2, kLongestAcceptRestMs);
            listener->acceptResumeAt = Core::GetTime() + listener->acceptBackoffMs;
        }
        Raise(NetEvent::kConnectionAccepted, listener->id, nullptr, peer, nullptr, true);
        return;
    }
    listener->acceptBackoffMs = 0;
    NetSocket* record = new (std::nothrow) NetSocket();
    // Linux does not pass the listener's non-blocking flag on to accepted sockets.
    const bool ready = record != nullptr && record->CreateLocks(m_session.m_dispatcher.GetThreadManager()) &&
        ((listener->options & NetSocket::kNonBlocking) == 0 || SocketApi::SetNonBlocking(handle, true));
    if (!ready) {
        SocketApi::Close(handle);
        if (record != nullptr) {
            record->DestroyLocks(m_session.m_dispatcher.GetThreadManager());
            delete record;
        }
        Raise(NetEvent::kConnectionAccepted, listener->id, nullptr, peer, nullptr, true);
        return;
    }
    record->handle = handle;
    record->type = listener->type;
    record->id = listener->id;
    record->mode.store(listener->mode.load());
    record->options = listener->options;
    record->localAddress = listener->localAddress;
    record->accepted = true;
    record->connected.store(true);
    record->peerAddress = peer;
    const double now = Core::GetTime();
    record->waitingSince.store(now);
    record->lastActive.store(now);
    record->acceptedAt = now;
    ListGuard lock(m_session.m_socketListLock, ListGuard::Access::Write);
    bool refused = !lock.IsHeld();
    if (!refused) {
        // The newcomer is a stranger too: past its address's share it takes the place of
        // one of that address's strangers, and in a full table that of the address holding
        // the most, so that strangers cannot keep a player from reaching the owner.
        const int perAddress = m_session.m_maxUntrustedPerAddress.load();
        const bool full = static_cast<int>(m_session.m_connections.size()) >= m_session.m_maxConnections.load();
        NetSocket* giveWay = nullptr;
        if (perAddress > 0 && CountStrangersFrom(peer) >= perAddress) {
            giveWay = StrangerToClose(&peer, now);
            refused = giveWay == nullptr;
        } else if (full) {
            giveWay = m_session.m_untrustedGiveWay.load() ? StrangerToClose(nullptr, now) : nullptr;
            refused = giveWay == nullptr;
        }
        if (giveWay != nullptr) {
            CloseStranger(giveWay, now);
        }
    }
    if (refused) {
        lock.Release();
        m_session.FreeRecord(record);
        Raise(NetEvent::kConnectionAccepted, listener->id, nullptr, peer, nullptr, true);
        return;
    }
    m_session.m_connections.push_back(record);
    lock.Release();
    // Before any of its data can be queued.
    if (const std::size_t untrusted = m_session.m_maxQueuedEventsUntrusted.load(); untrusted > 0) {
        m_session.m_dispatcher.SetLaneCap(record->serial, untrusted);
    }
    Raise(NetEvent::kConnectionAccepted, listener->id, record, peer, nullptr, false);
}

int NetworkThread::CountStrangersFrom(const NetAddress& peer) const
{
    int count = 0;
    for (const NetSocket* record : m_session.m_connections) {
        if (record->IsOpen() && !record->trusted.load() && record->peerAddress.GetAddress() == peer.GetAddress()) {
            ++count;
        }
    }
    return count;
}

void NetworkThread::ReadStream(Watch& watch)
{
    NetSocket* record = watch.record;
    NetEventList frames;
    bool failed = false;
    {
        const MutexGuard guard(record->receiveMutex);
        if (!guard.IsHeld()) {
            return;
        }
        const std::size_t held = m_session.m_heldBytes.load();
        const std::size_t limit = m_session.m_maxHeldBytes.load();
        std::size_t roomEvents = 0;
        std::size_t roomBytes = 0;
        if (held >= limit || !m_session.m_dispatcher.LaneRoom(record->serial, roomEvents, roomBytes)) {
            return;
        }
        // No more is read than the connection's lane can take: every frame needs at least
        // a header, and the frame begun before completes with at most one more.
        const std::size_t byCount =
            std::max<std::size_t>(roomEvents - 1, 1) * static_cast<std::size_t>(FrameHeader::kSize);
        m_session.ReadAvailable(record, record->id, watch.peer, frames, failed,
                                std::min({limit - held, roomBytes, byCount}));
        if (record->reassembly.IsMalformed()) {
            SocketApi::Shutdown(record->handle);
        }
    }
    for (NetEvent& event : frames) {
        m_raised.push_back(event);
    }
    if (failed) {
        // Closed or reset by the peer, or out of step: the record goes through the
        // ordinary close, carried out at the start of the next pass.
        if (record->accepted) {
            m_session.CloseConnection(record->id, watch.peer, false);
        } else {
            m_session.CloseSocket(record->id, false);
        }
    }
}

void NetworkThread::ReadDatagrams(Watch& watch)
{
    NetSocket* record = watch.record;
    bool closeIt = false;
    {
        const MutexGuard guard(record->receiveMutex);
        if (!guard.IsHeld() ||
            !record->EnsureBuffer(static_cast<std::uint32_t>(Orv_Session::kMaxDatagramFrame),
                                  NetSocket::kReceiveBuffer)) {
            return;
        }
        for (int taken = 0; taken < kDatagramsPerPass; ++taken) {
            NetAddress from;
            const ssize_t got = SocketApi::ReceiveFrom(record->handle, record->receiveBuffer,
                                                       Orv_Session::kMaxDatagramFrame, from, MSG_DONTWAIT | MSG_TRUNC);
            if (got < 0) {
                const int error = SocketApi::LastError();
                // A reported ICMP refusal closes the socket, except the host's UDP socket
                // (id 4), which hears from many players at once.
                if (error == ECONNREFUSED && record->id != Orv_Session::kHostDatagramSocket) {
                    closeIt = true;
                }
                break;
            }
            // Empty datagrams, truncated ones and any that is not exactly one acceptable
            // frame are dropped.
            if (got > Orv_Session::kMaxDatagramFrame ||
                !FrameHeader::IsWholeDatagram(record->receiveBuffer, static_cast<std::size_t>(got))) {
                continue;
            }
            unsigned char* frame = new (std::nothrow) unsigned char[got];
            if (frame == nullptr) {
                continue;
            }
            std::memcpy(frame, record->receiveBuffer, static_cast<std::size_t>(got));
            Raise(NetEvent::kDataReceived, record->id, record, from, frame, false);
        }
    }
    if (closeIt) {
        m_session.CloseSocket(record->id, false);
    }
}

void NetworkThread::FinishConnect(Watch& watch)
{
    NetSocket* record = watch.record;
    const int error = SocketApi::GetPendingError(record->handle);
    ListGuard lock(m_session.m_socketListLock, ListGuard::Access::Write);
    if (!lock.IsHeld()) {
        return;
    }
    auto& requests = m_session.m_connectRequests;
    NetAddress target;
    bool found = false;
    for (auto request = requests.begin(); request != requests.end();) {
        if (request->socketId == record->id) {
            if (!found) {
                target = request->peer;
                found = true;
            }
            request = requests.erase(request);
            // On success only the oldest request is answered; a failure ends them all.
            if (error == 0) {
                break;
            }
        } else {
            ++request;
        }
    }
    record->connecting.store(false);
    if (error == 0) {
        record->peerAddress = target;
        record->connected.store(true);
    } else {
        record->connected.store(false);
    }
    lock.Release();
    Raise(NetEvent::kConnectFinished, record->id, error == 0 ? record : nullptr, target, nullptr, error != 0);
}

void NetworkThread::CarryOutStreamSends()
{
    for (StreamSend& send : m_streamSends) {
        NetSocket* record = send.target;
        bool sent = false;
        {
            const MutexGuard guard(record->sendMutex);
            sent = guard.IsHeld() && record->connected.load() && send.request.peer == send.peer &&
                m_session.SendOrQueue(record, send.request.buffer, static_cast<std::size_t>(send.request.bufferLength));
        }
        send.request.FreeBuffer();
        Raise(NetEvent::kSendFinished, send.request.socketId, nullptr, send.request.peer, nullptr, !sent);
    }
    m_streamSends.clear();
}

void NetworkThread::SendOne(Watch& watch)
{
    NetSocket* record = watch.record;
    NetEvent request;
    {
        ListGuard lock(m_session.m_socketListLock, ListGuard::Access::Write);
        if (!lock.IsHeld()) {
            return;
        }
        request = *watch.request;
        m_session.m_sendRequests.erase(watch.request);
    }
    bool sent = false;
    {
        const MutexGuard guard(record->sendMutex);
        const std::size_t length = static_cast<std::size_t>(request.bufferLength);
        if (!guard.IsHeld()) {
            sent = false;
        } else if (record->type == NetSocket::kDatagram) {
            sent =
                SocketApi::SendTo(record->handle, request.buffer, length, request.peer) == static_cast<ssize_t>(length);
        }
    }
    request.FreeBuffer();
    Raise(NetEvent::kSendFinished, request.socketId, nullptr, request.peer, nullptr, !sent);
}

void NetworkThread::Flush(Watch& watch)
{
    NetSocket* record = watch.record;
    const MutexGuard guard(record->sendMutex);
    if (guard.IsHeld()) {
        m_session.FlushQueued(record);
    }
}

void NetworkThread::Raise(int kind, int socketId, NetSocket* record, const NetAddress& peer, unsigned char* frame,
                          bool flag, std::uint64_t lane)
{
    m_raised.push_back(NetEvent::Make(kind, &m_session, m_session.m_callback, socketId, record, peer, frame, flag));
    if (lane != 0) {
        m_raised.back().lane = lane;
    }
}

void NetworkThread::QueueRaised()
{
    for (NetEvent& event : m_raised) {
        if (!m_session.m_dispatcher.Queue(event, m_thread)) {
            event.FreeBuffer();
        }
    }
    m_raised.clear();
}

} // namespace Network
