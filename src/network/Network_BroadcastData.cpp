/*
 * Builds broadcast targets, swaps payloads into the shared frame and runs the announcement
 * thread's send loop. Replace and SendOnce both hold `mutex`, so a payload swap never overlaps a
 * send. The frame's header keeps its message id across swaps, and its total length tells SendOnce
 * how many bytes to send. SenderThread loops until its thread is asked to stop. It then destroys
 * the mutex, deletes its own object and sets endedFlag as the very last step.
 */
#include "network/Network_BroadcastData.h"

#include "network/Internal_LockGuards.h"
#include "network/Internal_SocketApi.h"
#include "network/Network_FrameHeader.h"
#include "network/Network_NetSocket.h"
#include "network/Network_Session.h"
#include "pal/PAL_ThreadManager.h"

#include <cstring>
#include <limits>
#include <new>

namespace Network {

Orv_Broadcast_Data::~Orv_Broadcast_Data()
{
    delete[] frame;
}

NetAddress Orv_Broadcast_Data::MakeTarget(const NetAddress& local, int kind, int port)
{
    NetAddress target;
    const bool portFits = port >= 1 && port <= std::numeric_limits<std::uint16_t>::max();
    target.address.sin_port = portFits ? htons(static_cast<std::uint16_t>(port)) : 0;
    const std::uint32_t host = ntohl(local.GetAddress());
    std::uint32_t mask = 0xFFFFFFFFu;
    if (kind == 1) {
        mask = 0x000000FFu;
    } else if (kind == 2) {
        mask = 0x0000FFFFu;
    } else if (kind == 3) {
        mask = 0x00FFFFFFu;
    }
    target.address.sin_addr.s_addr = htonl(host | mask);
    target.UpdateText();
    return target;
}

bool Orv_Broadcast_Data::Replace(const void* payload, int size)
{
    // The bound keeps header plus payload within one datagram frame. A null payload is accepted
    // only with size 0.
    if (size < 0 || size > Orv_Session::kMaxDatagramFrame - FrameHeader::kSize || (payload == nullptr && size > 0)) {
        return false;
    }
    const MutexGuard guard(mutex);
    if (!guard.IsHeld()) {
        return false;
    }
    FrameHeader header;
    // While frame is still null, Read fails and header keeps totalLength 0, so the first Replace
    // allocates the frame below.
    FrameHeader::Read(frame, FrameHeader::kSize, header);
    const int total = size + FrameHeader::kSize;
    bool replaced = true;
    // The buffer grows only when the new total exceeds both the current frame length and the
    // capacity; a smaller payload reuses it. If the allocation fails, the old frame stays intact
    // and false is returned.
    if (total > header.totalLength && total > m_capacity) {
        unsigned char* bigger = new (std::nothrow) unsigned char[total];
        if (bigger == nullptr) {
            replaced = false;
        } else {
            delete[] frame;
            frame = bigger;
            m_capacity = total;
        }
    }
    if (replaced) {
        // The header is rewritten with the old message id and the new total length.
        FrameHeader::Write(frame, header.messageId, total);
        if (size > 0) {
            std::memcpy(frame + FrameHeader::kSize, payload, static_cast<std::size_t>(size));
        }
    }
    return replaced;
}

bool Orv_Broadcast_Data::SendOnce(PAL::Thread* thread)
{
    const MutexGuard guard(mutex);
    if (!guard.IsHeld()) {
        // A mutex that cannot be taken answers true, so the thread stays alive and tries again
        // next period.
        return true;
    }
    if (!PAL::ThreadManager::IsThreadRunning(thread)) {
        return false;
    }
    FrameHeader header;
    // Sends exactly header.totalLength bytes, which Replace keeps within the allocated capacity.
    if (socket->HasHandle() && frame != nullptr && FrameHeader::Read(frame, FrameHeader::kSize, header)) {
        // A failed send is tried again next period.
        SocketApi::SendTo(socket->handle, frame, static_cast<std::size_t>(header.totalLength), socket->peerAddress);
    }
    return true;
}

void Orv_Broadcast_Data::SenderThread(PAL::Thread* thread)
{
    auto* self = static_cast<Orv_Broadcast_Data*>(thread->GetUserData());
    for (;;) {
        if (!self->SendOnce(thread)) {
            break;
        }
        // A Sleep that returns false ends the loop only when the thread has also been asked to
        // stop.
        if (!PAL::ThreadManager::Sleep(static_cast<unsigned int>(self->period), thread) &&
            !PAL::ThreadManager::IsThreadRunning(thread)) {
            break;
        }
    }
    // endedFlag is read before `self` is deleted, and is stored only after the thread no longer
    // touches the object or the socket.
    std::atomic<bool>* ended = self->endedFlag;
    self->threads->DestroyMutex(self->mutex);
    self->mutex = nullptr;
    delete self;
    thread->userData = nullptr;
    if (ended != nullptr) {
        ended->store(true);
    }
}

} // namespace Network
