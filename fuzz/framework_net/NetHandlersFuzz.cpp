// A session without sockets (host or client) with two remote players, two layers and one
// object template, fed a run of messages as a peer on the local network could send them:
// any kind, any payload, from a player's own address, another player's, or an address no
// player has, on the reliable or the unreliable socket. Between messages the frame work
// runs now and then. Nothing a message says may make a handler read outside the payload,
// index outside a list, or leak.
//
// Input: an optional first byte (bit 0: the client's local player is ready), then messages:
//   byte  route: bits 0-1 the source (0, 1 the two remote players' addresses, 2 an unknown
//         address, 3 the host's), bit 2 the unreliable socket, bit 3 (client) the
//         announcement listener, bit 7 one frame of Update and SyncUpdate first
//   byte  kind (0..255: the 18 kinds, the announcement and unknown ones)
//   u16   payload size (little-endian; cut to what is left)
//   bytes payload
#include "NetHandlersFuzz.h"

#include "framework/Orvane_GameObject.h"
#include "framework/Orvane_Layer.h"
#include "framework/net/Orvane_NetMessage.h"
#include "framework/net/Orvane_NetObjects.h"
#include "framework/net/Orvane_OrvNet.h"
#include "framework/net/Orvane_OrvPlayer.h"
#include "pal/PAL_MessagePump.h"

#include <vector>

#include <sanitizer/lsan_interface.h>

namespace NetHandlersFuzz {

namespace {

bool Consent(Orvane::NetMessage*)
{
    return true;
}

Orvane::OrvPlayer* Remote(const char* name, std::uint32_t id, bool isHost, const Network::NetAddress& address)
{
    auto* player = new Orvane::OrvPlayer(name, false, isHost, address);
    player->SetId(id);
    return player;
}

} // namespace

int Run(bool host, const std::uint8_t* data, std::size_t size)
{
    const Network::NetAddress hostAddress("127.0.0.1", 5001);
    const Network::NetAddress sources[4] = {
        Network::NetAddress("127.0.0.2", 5002),
        Network::NetAddress("127.0.0.3", 5003),
        Network::NetAddress("127.0.0.9", 5009),
        hostAddress,
    };
    Orvane::OrvNet net;
    const Network::NetAddress& local = host ? hostAddress : sources[0];
    if (!net.StartDetached(host, &Consent, host ? "host" : "two", local, host ? 1 : 2)) {
        return 0;
    }
    if (host) {
        net.AddSessionPlayer(Remote("two", 2, false, sources[0]));
        net.AddSessionPlayer(Remote("three", 3, false, sources[1]));
    } else {
        net.AddSessionPlayer(Remote("host", 1, true, hostAddress));
        net.AddSessionPlayer(Remote("three", 3, false, sources[1]));
    }
    Core::RefPtr<Orvane::Layer> layers[2] = {Core::RefPtr<Orvane::Layer>(new Orvane::Layer()),
                                             Core::RefPtr<Orvane::Layer>(new Orvane::Layer())};
    net.GetObjects().SetLayerLookup(
        [&layers](int32_t index) -> Orvane::Layer* { return index >= 0 && index < 2 ? layers[index].Get() : nullptr; });
    net.AddBaseNetObject(new Orvane::GameObject(), "Obj");

    std::size_t at = 0;
    if (size > 0) {
        if (!host && net.GetLocalPlayer() != nullptr) {
            net.GetLocalPlayer()->SetReady((data[0] & 1) != 0);
        }
        at = 1;
    }
    std::vector<std::uint8_t> payload;
    while (at + 4 <= size) {
        const std::uint8_t route = data[at];
        const std::int32_t kind = data[at + 1];
        std::size_t length = static_cast<std::size_t>(data[at + 2]) | (static_cast<std::size_t>(data[at + 3]) << 8);
        at += 4;
        if (length > size - at) {
            length = size - at;
        }
        // An exact-size copy: a read past the payload is a read past the allocation.
        payload.assign(data + at, data + at + length);
        at += length;
        const Network::NetAddress& peer = sources[route & 3];
        const bool unreliable = (route & 4) != 0;
        if ((route & 0x80) != 0) {
            net.Update(1.0f / 60);
            net.SyncUpdate(1.0f / 60);
        }
        const std::uint8_t* bytes = payload.empty() ? nullptr : payload.data();
        const auto count = static_cast<std::uint32_t>(payload.size());
        if (host) {
            net.HandleHostMessage(unreliable ? 4 : 2, peer, kind, bytes, count);
        } else {
            const int socket = (route & 8) != 0 ? 1 : (unreliable ? 5 : 3);
            net.HandleClientMessage(socket, peer, kind, bytes, count);
        }
        if (Orvane::OrvNet::GetCurrentNetwork() != &net) {
            break; // the session ended (the host's removal record, say)
        }
    }
    net.CloseSession();
    return 0;
}

} // namespace NetHandlersFuzz

// A record may name a script that does not load; its error ends the program by posting the
// quit event, which starts the window system's event queue. That start keeps a block of the
// system's message bus for the process's life: make it once here, outside the leak checks
// that run after every input. (Both handler targets link this file.)
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    __lsan::ScopedDisabler windowSystem;
    PAL::InitializeEvents();
    return 0;
}
