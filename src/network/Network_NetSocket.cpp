/*
 * Opens a socket record's handle, applying option bits from a table before binding, and manages
 * the record's growable receive and send buffers, its three locks and its use count. Open closes
 * the new handle when binding fails, but keeps the unbound handle when an option is refused, so
 * the caller closes it like any other socket. Each record takes a process-wide serial at
 * construction, and LaneOf packs that serial with a datagram source's IPv4 address and port into a
 * dispatcher lane key. AddUse, ReleaseUse and GetUseCount all lock the use mutex that CreateLocks
 * makes.
 */
#include "network/Network_NetSocket.h"

#include "network/Internal_LockGuards.h"
#include "network/Internal_SocketApi.h"
#include "network/Network_NetEvent.h"
#include "pal/PAL_ThreadManager.h"

#include <atomic>
#include <netinet/tcp.h>
#include <new>

namespace Network {

namespace {

// Maps one option bit to the level and name passed to SocketApi::SetOption.
struct OptionEntry {
    int bit;
    int level;
    int name;
};

// Applied in increasing bit order; each sets its flag to true.
const OptionEntry kOptionTable[] = {
    {NetSocket::kBroadcast, SOL_SOCKET, SO_BROADCAST},    {NetSocket::kDebug, SOL_SOCKET, SO_DEBUG},
    {NetSocket::kDontRoute, SOL_SOCKET, SO_DONTROUTE},    {NetSocket::kKeepAlive, SOL_SOCKET, SO_KEEPALIVE},
    {NetSocket::kReuseAddress, SOL_SOCKET, SO_REUSEADDR}, {NetSocket::kNoDelay, IPPROTO_TCP, TCP_NODELAY},
};

// Stops at the first option that fails, leaving the earlier ones set; non-blocking and linger come
// after the table, and linger only on stream sockets.
bool ApplyOptions(int handle, int socketType, int socketOptions)
{
    for (const OptionEntry& entry : kOptionTable) {
        if ((socketOptions & entry.bit) == 0) {
            continue;
        }
        // TCP_NODELAY means nothing on a datagram socket, and Linux refuses it there.
        if (entry.level == IPPROTO_TCP && socketType != NetSocket::kStream) {
            continue;
        }
        if (!SocketApi::SetOption(handle, entry.level, entry.name, 1)) {
            return false;
        }
    }
    if ((socketOptions & NetSocket::kNonBlocking) != 0 && !SocketApi::SetNonBlocking(handle, true)) {
        return false;
    }
    if ((socketOptions & NetSocket::kLinger) != 0 && socketType == NetSocket::kStream &&
        !SocketApi::SetLinger(handle)) {
        return false;
    }
    return true;
}

} // namespace

std::uint64_t NetSocket::NextSerial()
{
    static std::atomic<std::uint64_t> counter {0};
    // fetch_add answers the old value, so the first serial handed out is 1.
    return counter.fetch_add(1) + 1;
}

// Example: serial 3, address 0x01020304 and port 80 give kDatagramLane | 0x0003010203040050.
std::uint64_t NetSocket::LaneOf(const NetAddress& from) const
{
    // Socket (low 15 bits of its serial), IPv4 address and port side by side: distinct
    // sources of one socket never share a lane.
    return NetEvent::kDatagramLane | ((serial & 0x7fffu) << 48) |
        (static_cast<std::uint64_t>(from.GetAddress()) << 16) | static_cast<std::uint64_t>(from.GetPort());
}

NetSocket::~NetSocket()
{
    delete[] receiveBuffer;
    delete[] sendBuffer;
}

NetSocket::OpenResult NetSocket::Open(int socketType, const NetAddress& bindAddress, int socketOptions)
{
    // An already open handle answers Opened without taking the new type, address or options.
    if (handle >= 0) {
        return OpenResult::Opened;
    }
    const int created = SocketApi::Open(socketType);
    if (created < 0) {
        return OpenResult::Failed;
    }
    if (!ApplyOptions(created, socketType, socketOptions)) {
        // The refused handle is recorded so the caller's close path finds it, while localAddress
        // keeps its old value.
        handle = created;
        type = socketType;
        options = socketOptions;
        return OpenResult::OptionRefused;
    }
    if (!SocketApi::Bind(created, bindAddress)) {
        SocketApi::Close(created);
        return OpenResult::Failed;
    }
    // Starts from the requested address; the query may replace it with the one the system bound,
    // such as a port chosen for port 0.
    localAddress = bindAddress;
    SocketApi::GetLocalAddress(created, localAddress);
    handle = created;
    type = socketType;
    options = socketOptions;
    return OpenResult::Opened;
}

void NetSocket::CloseHandle()
{
    SocketApi::Close(handle);
    handle = -1;
    type = kNone;
}

bool NetSocket::EnsureBuffer(std::uint32_t size, int which)
{
    unsigned char*& buffer = which == kReceiveBuffer ? receiveBuffer : sendBuffer;
    std::uint32_t& capacity = which == kReceiveBuffer ? receiveCapacity : sendCapacity;
    // Buffers only grow; a bigger one replaces the old without copying its contents.
    if (capacity >= size && buffer != nullptr) {
        return true;
    }
    // A size of 0 still allocates one byte, so the buffer becomes non-null while its capacity
    // stays 0.
    unsigned char* bigger = new (std::nothrow) unsigned char[size == 0 ? 1 : size];
    if (bigger == nullptr) {
        return false;
    }
    delete[] buffer;
    buffer = bigger;
    capacity = size;
    return true;
}

bool NetSocket::CreateLocks(PAL::ThreadManager& threads)
{
    receiveMutex = threads.CreateMutex(0);
    sendMutex = threads.CreateMutex(0);
    useMutex = threads.CreateMutex(0);
    // False when any of the three failed; the ones that were made stay until DestroyLocks.
    return HasLocks();
}

void NetSocket::DestroyLocks(PAL::ThreadManager& threads)
{
    threads.DestroyMutex(receiveMutex);
    threads.DestroyMutex(sendMutex);
    threads.DestroyMutex(useMutex);
    receiveMutex = nullptr;
    sendMutex = nullptr;
    useMutex = nullptr;
}

void NetSocket::AddUse()
{
    const MutexGuard guard(useMutex);
    ++useCount;
}

void NetSocket::ReleaseUse()
{
    const MutexGuard guard(useMutex);
    --useCount;
}

int NetSocket::GetUseCount() const
{
    const MutexGuard guard(useMutex);
    return useCount;
}

const NetAddress& NetSocket::GetLocalAddress()
{
    // Without a handle it answers the address last stored.
    if (handle >= 0) {
        SocketApi::GetLocalAddress(handle, localAddress);
    }
    return localAddress;
}

} // namespace Network
