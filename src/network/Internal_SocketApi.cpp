/*
 * Wraps the POSIX socket, poll and eventfd calls for IPv4 sockets in small functions that retry on
 * EINTR where a retry is harmless, set close-on-exec on each descriptor they open and keep sends
 * from raising SIGPIPE. Failures return -1 or false and store errno in a per-thread slot read
 * through LastError, so the reason survives later calls that change errno. The wake-up handle is
 * an eventfd: Signal adds one to its counter to make it readable and Drain reads the counter back
 * to zero, so many signals before one drain cost a single wake-up.
 */
#include "network/Internal_SocketApi.h"

#include "network/Network_NetSocket.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Network {

namespace {

// Thread-local, so a failure on one thread never overwrites the error another thread is about to
// read.
thread_local int t_lastError = 0;

// Stores errno and returns -1; the bool functions write `|| Fail() == 0`, which is always false,
// so one expression both keeps the error and yields false.
int Fail()
{
    t_lastError = errno;
    return -1;
}

} // namespace

int SocketApi::Open(int type)
{
    // Any type other than stream or datagram maps to -1 and fails with EINVAL before a descriptor
    // is made.
    const int kind = type == NetSocket::kStream ? SOCK_STREAM : (type == NetSocket::kDatagram ? SOCK_DGRAM : -1);
    if (kind < 0) {
        t_lastError = EINVAL;
        return -1;
    }
    const int handle = socket(AF_INET, kind | SOCK_CLOEXEC, 0);
    return handle >= 0 ? handle : Fail();
}

bool SocketApi::Bind(int handle, const NetAddress& address)
{
    return bind(handle, address.GetSockAddr(), NetAddress::kSockAddrSize) == 0 || Fail() == 0;
}

bool SocketApi::Listen(int handle, int backlog)
{
    return listen(handle, backlog) == 0 || Fail() == 0;
}

int SocketApi::Accept(int handle, NetAddress& peer)
{
    for (;;) {
        // Reset on every try because accept4 overwrites it with the length of the address it
        // wrote.
        socklen_t size = NetAddress::kSockAddrSize;
        const int accepted = accept4(handle, peer.GetSockAddr(), &size, SOCK_CLOEXEC);
        if (accepted >= 0) {
            // The peer's text is brought up to date only after accept4 has filled in the address.
            peer.UpdateText();
            return accepted;
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

SocketApi::ConnectResult SocketApi::Connect(int handle, const NetAddress& target)
{
    if (connect(handle, target.GetSockAddr(), NetAddress::kSockAddrSize) == 0) {
        return ConnectResult::Connected;
    }
    // Called for Pending as well, so the reason is kept either way; Fail does not touch errno, so
    // the test below still sees connect's error.
    Fail();
    // An interrupted connect goes on in the background, like a non-blocking one.
    if (errno == EINPROGRESS || errno == EINTR || errno == EALREADY) {
        return ConnectResult::Pending;
    }
    return ConnectResult::Failed;
}

int SocketApi::GetPendingError(int handle)
{
    int error = 0;
    socklen_t size = sizeof(error);
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        Fail();
        // When getsockopt itself fails, its own error (EBADF if errno is zero) is returned as if
        // pending, so the caller always sees a failure.
        return errno != 0 ? errno : EBADF;
    }
    return error;
}

bool SocketApi::SetOption(int handle, int level, int name, int value)
{
    return setsockopt(handle, level, name, &value, sizeof(value)) == 0 || Fail() == 0;
}

bool SocketApi::SetLinger(int handle)
{
    // Lingering on with the linger time the socket already has.
    linger current {};
    socklen_t size = sizeof(current);
    if (getsockopt(handle, SOL_SOCKET, SO_LINGER, &current, &size) != 0) {
        return Fail() == 0;
    }
    current.l_onoff = 1;
    return setsockopt(handle, SOL_SOCKET, SO_LINGER, &current, sizeof(current)) == 0 || Fail() == 0;
}

bool SocketApi::SetNonBlocking(int handle, bool nonBlocking)
{
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0) {
        return Fail() == 0;
    }
    // Only O_NONBLOCK changes; the other status flags read by F_GETFL are written back as they
    // were.
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(handle, F_SETFL, wanted) == 0 || Fail() == 0;
}

int SocketApi::GetPendingBytes(int handle)
{
    int pending = 0;
    // FIONREAD gives the bytes that can be read now; a failed ioctl returns -1 through Fail.
    if (ioctl(handle, FIONREAD, &pending) != 0) {
        return Fail();
    }
    return pending;
}

ssize_t SocketApi::Send(int handle, const void* data, std::size_t length, int flags)
{
    for (;;) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE
        // and ending the process.
        const ssize_t sent = send(handle, data, length, flags | MSG_NOSIGNAL);
        if (sent >= 0) {
            return sent;
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

ssize_t SocketApi::SendTo(int handle, const void* data, std::size_t length, const NetAddress& target)
{
    for (;;) {
        const ssize_t sent =
            sendto(handle, data, length, MSG_NOSIGNAL, target.GetSockAddr(), NetAddress::kSockAddrSize);
        if (sent >= 0) {
            return sent;
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

ssize_t SocketApi::Receive(int handle, void* buffer, std::size_t size, int flags)
{
    for (;;) {
        const ssize_t got = recv(handle, buffer, size, flags);
        if (got >= 0) {
            return got;
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

ssize_t SocketApi::ReceiveFrom(int handle, void* buffer, std::size_t size, NetAddress& from, int flags)
{
    for (;;) {
        // Reset on every pass because recvfrom overwrites it with the sender's address length.
        socklen_t fromSize = NetAddress::kSockAddrSize;
        const ssize_t got = recvfrom(handle, buffer, size, flags, from.GetSockAddr(), &fromSize);
        if (got >= 0) {
            from.UpdateText();
            return got;
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

bool SocketApi::GetLocalAddress(int handle, NetAddress& out)
{
    socklen_t size = NetAddress::kSockAddrSize;
    if (getsockname(handle, out.GetSockAddr(), &size) != 0) {
        return Fail() == 0;
    }
    out.UpdateText();
    return true;
}

int SocketApi::Poll(pollfd* entries, std::size_t count, int timeoutMs)
{
    for (;;) {
        // A negative time-out waits without limit and zero returns at once; the result counts the
        // entries with revents set.
        const int ready = poll(entries, static_cast<nfds_t>(count), timeoutMs);
        if (ready >= 0) {
            return ready;
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

void SocketApi::Shutdown(int handle)
{
    if (handle >= 0) {
        // Its result is ignored; a negative handle does nothing, as in Close.
        shutdown(handle, SHUT_RDWR);
    }
}

void SocketApi::Close(int handle)
{
    // Never retried on EINTR: on Linux the descriptor is gone either way, and a retry
    // could close a descriptor another thread has just been given.
    if (handle >= 0) {
        close(handle);
    }
}

int SocketApi::LastError()
{
    return t_lastError;
}

bool SocketApi::IsResourceShortage(int error)
{
    // These mean the process or system ran out of descriptors, buffers or memory, not that the
    // socket itself went wrong.
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

bool SocketApi::IsWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

int SocketApi::OpenWakeHandle()
{
    // EFD_NONBLOCK lets Drain return at once when nothing was signalled instead of blocking the
    // thread.
    const int handle = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return handle >= 0 ? handle : Fail();
}

void SocketApi::Signal(int handle)
{
    const std::uint64_t one = 1;
    // A full counter (never reached) or an interrupted write still leaves it readable.
    while (write(handle, &one, sizeof(one)) < 0 && errno == EINTR) {
    }
}

void SocketApi::Drain(int handle)
{
    std::uint64_t count = 0;
    // Only EINTR repeats the read; EAGAIN from a counter already at zero ends the loop.
    while (read(handle, &count, sizeof(count)) < 0 && errno == EINTR) {
    }
}

} // namespace Network
