// One sync tick of 200 networked objects, as the host sends it (one datagram per object,
// each framed by the transport and sent on the host's UDP socket to a client on
// 127.0.0.1), next to a plain reference doing the same work in one datagram: the same
// 200 records, each with its count, owner and number, written into one buffer and sent
// once. Both run in one process, side by side:
//   BM_SyncTickPerObject/200   NetObjects::SendSyncRecords: time per tick, bytes, datagrams
//   BM_SyncTickOneBatch/200    the same records in one datagram
// The ratio of the two times is what a tick pays for sending each object on its own.
#include "core/Core_Runtime.h"
#include "framework/Orvane_GameObject.h"
#include "framework/net/Orvane_NetObjectID.h"
#include "framework/net/Orvane_NetObjects.h"
#include "framework/net/Orvane_NetWire.h"
#include "framework/net/Orvane_NetworkFile.h"
#include "network/Network_Manager.h"
#include "network/Network_Session.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

using Network::NetAddress;
using Network::NetSocket;
using Network::Orv_Session;

namespace {

bool Ignore(Network::NetEvent&)
{
    return true;
}

// A host's transport session with its UDP socket, and a client's UDP socket to send to
// (never read: the kernel drops what overflows it, which costs the sender nothing more).
struct Loopback {
    Core::Runtime runtime;
    Network::Orv_Network_Manager manager;
    Orv_Session* host = nullptr;
    int client = -1;
    NetAddress clientAddress;

    bool Open()
    {
        runtime.Initialize();
        Orv_Session::SetLocalAddressOverride("127.0.0.1");
        manager.Init();
        host = manager.CreateSession("bench", "", false, &Ignore, 0, false, 0, 0, 1);
        if (host == nullptr ||
            host->OpenSocket(4, NetSocket::kDatagram, NetAddress("127.0.0.1", 0), 0, NetSocket::kNonBlocking) ==
                nullptr)
            return false;
        client = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(at);
        if (client < 0 || bind(client, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0 ||
            getsockname(client, reinterpret_cast<sockaddr*>(&at), &length) != 0)
            return false;
        clientAddress = NetAddress("127.0.0.1", ntohs(at.sin_port));
        return true;
    }

    bool Send(uint32_t kind, const void* data, uint32_t size)
    {
        return host->Send(4, static_cast<int>(kind), data, static_cast<int>(size), clientAddress, nullptr);
    }

    ~Loopback()
    {
        manager.RemoveAllSessions();
        if (client >= 0)
            close(client);
        Orv_Session::SetLocalAddressOverride(nullptr);
        runtime.Shutdown();
    }
};

// A hosting host with player 1 whose every send goes out on the loopback socket.
class HostPeer : public Orvane::NetObjectsPeer {
public:
    explicit HostPeer(Loopback& loopback) : m_loopback(loopback) { }
    bool HasLocalPlayer() const override { return true; }
    int32_t GetLocalPlayerId() const override { return 1; }
    bool IsLocalPlayerReady() const override { return true; }
    void SetLocalPlayerReady() override { }
    bool IsServer() const override { return true; }
    bool IsHosting() const override { return true; }
    bool IsJoined() const override { return false; }
    bool SendToAll(uint32_t kind, const void* data, uint32_t size, bool) override
    {
        ++datagrams;
        return m_loopback.Send(kind, data, size);
    }
    bool SendToPlayer(uint32_t kind, const void* data, uint32_t size, int32_t, bool) override
    {
        return m_loopback.Send(kind, data, size);
    }
    uint64_t datagrams = 0;

private:
    Loopback& m_loopback;
};

// 200 objects spread over the field, each named, turned and tinted.
std::vector<Core::RefPtr<Orvane::GameObject>> Swarm(Orvane::NetObjects& objects, int count)
{
    std::vector<Core::RefPtr<Orvane::GameObject>> swarm;
    for (int i = 0; i < count; ++i) {
        Core::RefPtr<Orvane::GameObject> bee(new ("NetSyncBench", __LINE__) Orvane::GameObject());
        bee->SetName("bee");
        bee->SetPosition(Math::Vector2D(static_cast<float>(i % 20) * 12.5f, static_cast<float>(i / 20) * 9.0f));
        bee->SetRotationAngle(static_cast<float>(i) * 7.0f);
        bee->SetModulationColor(1.0f, 0.8f, 0.1f, 1.0f);
        objects.AddNetworkObject(bee.Get(), 1, 0);
        swarm.push_back(bee);
    }
    return swarm;
}

void BM_SyncTickPerObject(benchmark::State& state)
{
    Loopback loopback;
    if (!loopback.Open()) {
        state.SkipWithError("loopback UDP socket did not open");
        return;
    }
    HostPeer peer(loopback);
    Orvane::NetObjects objects(peer);
    std::vector<Core::RefPtr<Orvane::GameObject>> swarm = Swarm(objects, static_cast<int>(state.range(0)));
    peer.datagrams = 0;
    uint64_t bytes = 0;
    for (auto _ : state)
        bytes += objects.SendSyncRecords();
    const double ticks = static_cast<double>(state.iterations());
    state.counters["payload_bytes_per_tick"] = static_cast<double>(bytes) / ticks;
    // Each datagram also carries the 8-byte frame header.
    state.counters["wire_bytes_per_tick"] =
        (static_cast<double>(bytes) + 8.0 * static_cast<double>(peer.datagrams)) / ticks;
    state.counters["datagrams_per_tick"] = static_cast<double>(peer.datagrams) / ticks;
    objects.Clear();
}

void BM_SyncTickOneBatch(benchmark::State& state)
{
    Loopback loopback;
    if (!loopback.Open()) {
        state.SkipWithError("loopback UDP socket did not open");
        return;
    }
    HostPeer peer(loopback);
    Orvane::NetObjects objects(peer);
    std::vector<Core::RefPtr<Orvane::GameObject>> swarm = Swarm(objects, static_cast<int>(state.range(0)));
    const int32_t count = static_cast<int32_t>(swarm.size());
    uint64_t bytes = 0;
    uint64_t datagrams = 0;
    Orvane::NetworkFile file;
    for (auto _ : state) {
        file.ClearBuffer();
        for (const Core::RefPtr<Orvane::GameObject>& bee : swarm) {
            const Orvane::NetObjectID* id = bee->GetNetworkIdentity();
            Orvane::NetWire::WriteObjectSyncHeader(file, {count, id->GetOwner(), id->GetNumber()});
            bee->NetworkSyncSend(file);
        }
        loopback.Send(Orvane::kNetObjectSync, file.GetData(), static_cast<uint32_t>(file.GetSize()));
        bytes += static_cast<uint64_t>(file.GetSize());
        ++datagrams;
    }
    const double ticks = static_cast<double>(state.iterations());
    state.counters["payload_bytes_per_tick"] = static_cast<double>(bytes) / ticks;
    state.counters["wire_bytes_per_tick"] = (static_cast<double>(bytes) + 8.0 * static_cast<double>(datagrams)) / ticks;
    state.counters["datagrams_per_tick"] = static_cast<double>(datagrams) / ticks;
    objects.Clear();
}

} // namespace

BENCHMARK(BM_SyncTickPerObject)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncTickOneBatch)->Arg(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
