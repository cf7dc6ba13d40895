#include "network/Internal_NetworkThread.h"

#include "network/Internal_SocketApi.h"
#include "network/Network_FrameHeader.h"
#include "network/Network_Session.h"
#include "pal/PAL_ThreadManager.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace Network {

namespace {

// Datagrams taken from one socket per pass at most, so one busy socket cannot starve
// the others.
constexpr int kDatagramsPerPass = 64;

} // namespace

void NetworkThread::Run(PAL::Thread* thread)
{
    auto* session = static_cast<Orv_Session*>(thread->GetUserData());
    NetworkThread loop(*session, thread);
    loop.Loop();
}

NetworkThread::NetworkThread(Orv_Session& session, PAL::Thread* thread) : m_session(session), m_thread(thread)
{
    m_watches.reserve(3 * Orv_Session::kMaxSocketsPerSet);
    m_entries.reserve(3 * Orv_Session::kMaxSocketsPerSet);
    m_pause.Start();
}

void NetworkThread::SignalLeft()
{
    m_session.m_networkThreadGone.store(true);
    PAL::ThreadManager::LockMutex(m_session.m_stopLock);
    m_session.m_networkThreadLeft = true;
    PAL::ThreadManager::SignalCondition(m_session.m_stopCondition, true);
    PAL::ThreadManager::UnlockMutex(m_session.m_stopLock);
}

void NetworkThread::Loop()
{
    for (;;) {
        if (!PlanPass()) {
            for (NetEvent& event : m_raised) {
                event.FreeBuffer();
            }
            m_raised.clear();
            SignalLeft();
            return;
        }
        QueueRaised();
        if (m_watches.empty()) {
            Pause();
            continue;
        }
        m_entries.clear();
        for (const Watch& watch : m_watches) {
            short events = 0;
            if (watch.read) {
                events |= POLLIN;
            }
            if (watch.connecting || watch.sending) {
                events |= POLLOUT;
            }
            m_entries.push_back(pollfd{watch.record->handle, events, 0});
        }
        if (SocketApi::Poll(m_entries.data(), m_entries.size(), m_session.m_selectTimeout) <= 0) {
            continue;
        }
        for (std::size_t i = 0; i < m_watches.size(); ++i) {
            m_watches[i].revents = m_entries[i].revents;
        }
        for (Watch& watch : m_watches) {
            if (watch.read && (watch.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                if (watch.record->type == NetSocket::kDatagram) {
                    ReadDatagrams(watch);
                } else if (SocketApi::IsListening(watch.record->handle)) {
                    Accept(watch);
                } else if (watch.record->connected.load()) {
                    ReadStream(watch);
                }
            }
        }
        for (Watch& watch : m_watches) {
            // A refused or failed connect shows as writable with an error (POLLERR/POLLHUP);
            // SO_ERROR tells which.
            if (watch.connecting && (watch.revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
                FinishConnect(watch);
            } else if (watch.sending && (watch.revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
                SendOne(watch);
            }
        }
        QueueRaised();
    }
}

bool NetworkThread::PlanPass()
{
    m_watches.clear();
    m_reads = 0;
    m_writes = 0;
    m_connects = 0;
    if (!PAL::ThreadManager::LockWrite(m_session.m_socketListLock)) {
        return PAL::ThreadManager::IsThreadRunning(m_thread);
    }
    if (!PAL::ThreadManager::IsThreadRunning(m_thread)) {
        PAL::ThreadManager::UnlockRWLock(m_session.m_socketListLock);
        return false;
    }
    CarryOutCloses();
    StartConnects();
    PlanSends();
    PlanReads();
    PAL::ThreadManager::UnlockRWLock(m_session.m_socketListLock);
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
            ++request;
            continue;
        }
        const int id = record->id;
        const NetAddress peer = record->peerAddress;
        owner.erase(listed);
        m_session.FreeRecord(record);
        if (request->doneFlag) {
            request->doneFlag->store(true);
        }
        Raise(request->flag ? NetEvent::kConnectionClosed : NetEvent::kSocketClosed, id, nullptr, peer, nullptr, false);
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
        if (m_connects < Orv_Session::kMaxSocketsPerSet) {
            WatchFor(record).connecting = true;
            ++m_connects;
        }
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
        // One send per socket and pass: the oldest request for that very connection.
        bool planned = false;
        for (const Watch& watch : m_watches) {
            planned = planned || (watch.record == target && watch.sending);
        }
        if (!planned && m_writes < Orv_Session::kMaxSocketsPerSet) {
            Watch& watch = WatchFor(target);
            watch.sending = true;
            watch.request = request;
            ++m_writes;
        }
        ++request;
    }
}

void NetworkThread::PlanReads()
{
    for (std::list<NetSocket*>* list : {&m_session.m_sockets, &m_session.m_connections}) {
        for (NetSocket* record : *list) {
            if (m_reads >= Orv_Session::kMaxSocketsPerSet) {
                return;
            }
            if (record->IsOpen() && record->HasHandle() && (record->mode.load() & NetSocket::kWatched) != 0) {
                WatchFor(record).read = true;
                ++m_reads;
            }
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
        if (error != EAGAIN && error != EWOULDBLOCK) {
            Raise(NetEvent::kConnectionAccepted, listener->id, nullptr, peer, nullptr, true);
        }
        return;
    }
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
    if (!PAL::ThreadManager::LockWrite(m_session.m_socketListLock)) {
        m_session.FreeRecord(record);
        Raise(NetEvent::kConnectionAccepted, listener->id, nullptr, peer, nullptr, true);
        return;
    }
    m_session.m_connections.push_back(record);
    PAL::ThreadManager::UnlockRWLock(m_session.m_socketListLock);
    Raise(NetEvent::kConnectionAccepted, listener->id, record, peer, nullptr, false);
}

void NetworkThread::ReadStream(Watch& watch)
{
    NetSocket* record = watch.record;
    if (!PAL::ThreadManager::LockMutex(record->receiveMutex)) {
        return;
    }
    NetEventList frames;
    bool failed = false;
    m_session.ReadAvailable(record, record->id, watch.peer, frames, failed);
    const bool malformed = record->reassembly.IsMalformed();
    if (malformed) {
        SocketApi::Shutdown(record->handle);
    }
    PAL::ThreadManager::UnlockMutex(record->receiveMutex);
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
    if (!PAL::ThreadManager::LockMutex(record->receiveMutex)) {
        return;
    }
    bool closeIt = false;
    if (record->EnsureBuffer(static_cast<std::uint32_t>(Orv_Session::kMaxDatagramFrame), NetSocket::kReceiveBuffer)) {
        for (int taken = 0; taken < kDatagramsPerPass; ++taken) {
            NetAddress from;
            const ssize_t got = SocketApi::ReceiveFrom(record->handle, record->receiveBuffer,
                                                       Orv_Session::kMaxDatagramFrame, from, MSG_DONTWAIT | MSG_TRUNC);
            if (got < 0) {
                const int error = SocketApi::LastError();
                // A reported ICMP refusal closes the socket, except the host's UDP socket
                // (id 4), which hears from many players at once.
                if (error == ECONNREFUSED && record->id != 4) {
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
    PAL::ThreadManager::UnlockMutex(record->receiveMutex);
    if (closeIt) {
        m_session.CloseSocket(record->id, false);
    }
}

void NetworkThread::FinishConnect(Watch& watch)
{
    NetSocket* record = watch.record;
    const int error = SocketApi::GetPendingError(record->handle);
    if (!PAL::ThreadManager::LockWrite(m_session.m_socketListLock)) {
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
    PAL::ThreadManager::UnlockRWLock(m_session.m_socketListLock);
    Raise(NetEvent::kConnectFinished, record->id, error == 0 ? record : nullptr, target, nullptr, error != 0);
}

void NetworkThread::SendOne(Watch& watch)
{
    NetSocket* record = watch.record;
    if (!PAL::ThreadManager::LockWrite(m_session.m_socketListLock)) {
        return;
    }
    NetEvent request = *watch.request;
    m_session.m_sendRequests.erase(watch.request);
    PAL::ThreadManager::UnlockRWLock(m_session.m_socketListLock);
    bool sent = false;
    if (PAL::ThreadManager::LockMutex(record->sendMutex)) {
        const std::size_t length = static_cast<std::size_t>(request.bufferLength);
        if (record->type == NetSocket::kDatagram) {
            sent = SocketApi::SendTo(record->handle, request.buffer, length, request.peer) ==
                   static_cast<ssize_t>(length);
        } else if (record->connected.load() && request.peer == watch.peer) {
            sent = SocketApi::SendAll(record->handle, request.buffer, length, Orv_Session::kSendTimeoutMs);
            if (!sent) {
                SocketApi::Shutdown(record->handle);
            }
        }
        PAL::ThreadManager::UnlockMutex(record->sendMutex);
    }
    request.FreeBuffer();
    Raise(NetEvent::kSendFinished, request.socketId, nullptr, request.peer, nullptr, !sent);
}

void NetworkThread::Raise(int kind, int socketId, NetSocket* record, const NetAddress& peer, unsigned char* frame,
                          bool flag)
{
    m_raised.push_back(NetEvent::Make(kind, &m_session, m_session.m_callback, socketId, record, peer, frame, flag));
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

void NetworkThread::Pause()
{
    // Nothing to wait on: sleep the select time-out, paying back the system's oversleep
    // by yielding, so the pass rate stays at one per time-out on average.
    const int timeout = m_session.m_selectTimeout;
    if (m_pause.GetElapsed() > m_overshoot) {
        m_pause.Reset();
        m_pause.Start();
        PAL::ThreadManager::Sleep(static_cast<unsigned int>(timeout), m_thread);
        m_overshoot = m_pause.GetElapsed() - timeout;
        m_pause.Reset();
        m_pause.Start();
    } else {
        PAL::ThreadManager::Sleep(0, nullptr);
    }
}

} // namespace Network
