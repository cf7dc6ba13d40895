/*
 * Builds the events a session reports or queues, copying the message id and lengths from the
 * frame's header, and frees an event's frame. Make never copies the frame, so every copy of an
 * event points at the same allocation.
 */
#include "network/Network_NetEvent.h"

#include "network/Network_FrameHeader.h"
#include "network/Network_NetSocket.h"

namespace Network {

NetEvent NetEvent::Make(int kind, Orv_Session* session, NetEventCallback callback, int socketId, NetSocket* socket,
                        const NetAddress& peer, unsigned char* frame, bool flag)
{
    NetEvent event;
    event.kind = kind;
    event.session = session;
    event.callback = callback;
    event.socketId = socketId;
    event.userValue = socket;
    event.peer = peer;
    event.flag = flag;
    if (socket != nullptr) {
        // Datagram sockets take a lane per sender through LaneOf; connections and stream sockets
        // use their record's serial. Without a socket the lane stays 0.
        event.lane = socket->type == NetSocket::kDatagram ? socket->LaneOf(peer) : socket->serial;
    }
    FrameHeader header;
    // Every frame that reaches an event was checked when it was cut or built.
    if (frame != nullptr && FrameHeader::Read(frame, FrameHeader::kSize, header)) {
        event.buffer = frame;
        event.bufferLength = header.totalLength;
        event.messageId = header.messageId;
        // The payload points 8 bytes into the same allocation. Example: a total length of 20 gives
        // payloadLength 12.
        event.payload = frame + FrameHeader::kSize;
        event.payloadLength = header.totalLength - FrameHeader::kSize;
    }
    return event;
}

void NetEvent::FreeBuffer()
{
    delete[] buffer;
    // Every pointer and length is cleared, so a second FreeBuffer deletes null and the event shows
    // no data.
    buffer = nullptr;
    bufferLength = 0;
    payload = nullptr;
    payloadLength = 0;
}

} // namespace Network
