// Peer command of the discovery test: the address the peer's sessions take as their own.
//   localaddress <dotted|->   -> "localaddress <dotted|->"
// The peer starts on 127.0.0.1; inside a test's own network namespace a host takes the
// veth end's address instead, so its announcements go to that subnet's broadcast address.
#include "NetPeer.h"

#include "network/Network_Session.h"

#include <ostream>

namespace {

const bool s_localAddress = NetPeer::RegisterPeerCommand(
    "localaddress", [](Orvane::OrvNet&, const std::vector<std::string>& args, std::ostream& out) {
        if (args.size() != 2)
            return false;
        Network::Orv_Session::SetLocalAddressOverride(args[1] == "-" ? nullptr : args[1].c_str());
        NetPeer::Say(out, "localaddress " + args[1]);
        return true;
    });

} // namespace
