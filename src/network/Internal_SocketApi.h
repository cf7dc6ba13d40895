// Network::SocketApi: every POSIX socket call of the transport goes through here, so that
// each is made one way everywhere: descriptors close-on-exec, interrupted calls retried,
// sends never raise SIGPIPE (MSG_NOSIGNAL), options passed as int (Linux refuses the
// one-byte values some other systems take), and failures answered as -1/false with errno
// left for LastError.
#ifndef VELMORA_NETWORK_INTERNAL_SOCKETAPI_H
#define VELMORA_NETWORK_INTERNAL_SOCKETAPI_H

#include "network/Network_NetAddress.h"

#include <cstddef>
#include <poll.h>
#include <sys/types.h>

namespace Network {

class SocketApi {
public:
    enum class ConnectResult { Connected, Pending, Failed };

    // type 1 stream (TCP), 2 datagram (UDP); -1 on failure.
    static int Open(int type);
    static bool Bind(int handle, const NetAddress& address);
    static bool Listen(int handle, int backlog);
    // A new connected handle and the peer's address (with text); -1 when none is waiting.
    static int Accept(int handle, NetAddress& peer);
    // A non-blocking socket answers Pending while the handshake runs (EINPROGRESS).
    static ConnectResult Connect(int handle, const NetAddress& target);
    // The socket's pending error (SO_ERROR); 0 once a pending connect has succeeded.
    static int GetPendingError(int handle);
    static bool SetOption(int handle, int level, int name, int value);
    static bool SetLinger(int handle);
    static bool SetNonBlocking(int handle, bool nonBlocking);
    // Bytes waiting to be read (FIONREAD; the next datagram's size on UDP); -1 on failure.
    static int GetPendingBytes(int handle);

    static ssize_t Send(int handle, const void* data, std::size_t length, int flags);
    static ssize_t SendTo(int handle, const void* data, std::size_t length, const NetAddress& target);
    static ssize_t Receive(int handle, void* buffer, std::size_t size, int flags);
    // `from` gets the sender with its text. With MSG_TRUNC the answer is the datagram's
    // real length even when it did not fit.
    static ssize_t ReceiveFrom(int handle, void* buffer, std::size_t size, NetAddress& from, int flags);
    static bool GetLocalAddress(int handle, NetAddress& out);

    // poll(), retried when interrupted; the count of ready entries, 0 on time-out, -1 on error.
    static int Poll(pollfd* entries, std::size_t count, int timeoutMs);
    // Ends both directions at once (the peer sees the close; our reads see the end).
    static void Shutdown(int handle);
    static void Close(int handle);

    static int LastError();
    // An accept that failed for want of descriptors or memory: trying again at once
    // would fail the same way.
    static bool IsResourceShortage(int error);
    // A receive that failed this way leaves the connection usable; every other failure
    // ends it (a reset or abort, and on Linux also time-outs and unreachable hosts).
    static bool IsWouldBlock(int error);

    // The wake-up descriptor of a waiting thread (an eventfd): Signal makes it readable,
    // Drain makes it quiet again. -1 when it cannot be made.
    static int OpenWakeHandle();
    static void Signal(int handle);
    static void Drain(int handle);
};

} // namespace Network

#endif
