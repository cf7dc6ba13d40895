#include "network/Network_NetAddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <limits>
#include <netdb.h>

namespace Network {

NetAddress::NetAddress()
{
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
}

NetAddress::NetAddress(const char* host, int port) : NetAddress()
{
    Resolve(host, port, *this);
}

void NetAddress::Resolve(const char* host, int port, NetAddress& out)
{
    std::memset(&out.address, 0, sizeof(out.address));
    out.address.sin_family = AF_INET;
    const bool portFits = port >= 1 && port <= std::numeric_limits<std::uint16_t>::max();
    out.address.sin_port = portFits ? htons(static_cast<std::uint16_t>(port)) : 0;
    if (host == nullptr) {
        out.text.clear();
        return;
    }
    out.text = host;
    in_addr parsed {};
    if (inet_pton(AF_INET, host, &parsed) == 1) {
        // The all-ones address is also the "no address" answer of the classic text
        // reader, so it resolves to 0 (any) like a name that does not resolve; a
        // broadcast target is made from the local address instead.
        out.address.sin_addr.s_addr = parsed.s_addr == INADDR_NONE ? INADDR_ANY : parsed.s_addr;
        return;
    }
    // getaddrinfo, not gethostbyname: the look-up may run on any thread.
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) == 0 && found != nullptr) {
        for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
            if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
                out.address.sin_addr = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
                break;
            }
        }
    }
    if (found != nullptr) {
        freeaddrinfo(found);
    }
}

void NetAddress::UpdateText()
{
    char dotted[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof(dotted)) != nullptr) {
        text = dotted;
    } else {
        text.clear();
    }
}

bool NetAddress::operator==(const NetAddress& other) const
{
    return address.sin_port == other.address.sin_port && address.sin_addr.s_addr == other.address.sin_addr.s_addr;
}

} // namespace Network
