// Network::Orv_Broadcast_Data: the running announcement of a hosting session: one framed
// UDP datagram sent to a broadcast address every `period` milliseconds by its own thread
// (SenderThread), until the session closes. The payload can be replaced meanwhile
// (Replace, under `mutex`). The thread frees this object when it ends.
#ifndef VELMORA_NETWORK_BROADCASTDATA_H
#define VELMORA_NETWORK_BROADCASTDATA_H

#include "core/Core_Object.h"
#include "network/Network_NetAddress.h"

#include <atomic>

namespace PAL {
class ThreadManager;
struct Mutex;
struct Thread;
} // namespace PAL

namespace Network {

class NetSocket;

class Orv_Broadcast_Data : public Core::Object {
public:
    Orv_Broadcast_Data() = default;
    // Frees the frame.
    ~Orv_Broadcast_Data() override;

    // The local address with its trailing bytes set to 255: kind 1 the last, 2 the last
    // two, 3 the last three; any other kind 255.255.255.255. Text is the dotted target.
    static NetAddress MakeTarget(const NetAddress& local, int kind, int port);

    // Puts a new payload behind the same message id; the frame grows when it must.
    bool Replace(const void* payload, int size);

    // The announcement thread's body; its data is the Orv_Broadcast_Data.
    static void SenderThread(PAL::Thread* thread);

    NetSocket* socket = nullptr;
    PAL::Mutex* mutex = nullptr;
    unsigned char* frame = nullptr;
    int period = 0;
    PAL::ThreadManager* threads = nullptr;
    // Set by the thread as its very last act, so its session may free the socket.
    std::atomic<bool>* endedFlag = nullptr;

private:
    // One announcement under the mutex; false once the thread has been asked to stop.
    bool SendOnce(PAL::Thread* thread);

    int m_capacity = 0;
    friend class Orv_Session;
};

} // namespace Network

#endif
