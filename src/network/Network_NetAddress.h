// Network::NetAddress: an IPv4 socket address with its text (the dotted address, or the
// host name it was made from). Equality compares port and address only.
//
//   Network::NetAddress host("192.168.1.20", 3000);     // numeric: inet_pton
//   Network::NetAddress any;                            // 0.0.0.0, port 0
//   sendto(fd, data, n, 0, host.GetSockAddr(), NetAddress::kSockAddrSize);
//
// Every port 1..65535 is kept; 0 and anything outside that range become 0. Text that is
// not a dotted address is looked up as a host name (IPv4 only); a name that does not
// resolve gives address 0 with the name kept as text. "255.255.255.255" resolves to 0
// too (it is the classic reader's "no address" answer); broadcast targets are made from
// the local address (Orv_Broadcast_Data::MakeTarget).
#ifndef VELMORA_NETWORK_NETADDRESS_H
#define VELMORA_NETWORK_NETADDRESS_H

#include "core/Core_String.h"

#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Network {

class NetAddress {
public:
    static constexpr socklen_t kSockAddrSize = sizeof(sockaddr_in);

    NetAddress();
    NetAddress(const char* host, int port);

    // Fills `out` from a host text (null: the any-address) and a port.
    static void Resolve(const char* host, int port, NetAddress& out);

    // text = the dotted form of the address (after getsockname, accept, recvfrom).
    void UpdateText();

    bool operator==(const NetAddress& other) const;
    bool operator!=(const NetAddress& other) const { return !(*this == other); }

    const sockaddr* GetSockAddr() const { return reinterpret_cast<const sockaddr*>(&address); }
    sockaddr* GetSockAddr() { return reinterpret_cast<sockaddr*>(&address); }
    int GetPort() const { return ntohs(address.sin_port); }
    // The IPv4 address in network byte order.
    std::uint32_t GetAddress() const { return address.sin_addr.s_addr; }
    const Core::String& GetText() const { return text; }

    sockaddr_in address;
    Core::String text;
};

} // namespace Network

#endif
