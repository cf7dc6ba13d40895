// Transport figures on 127.0.0.1 with the framework's settings (polled delivery, 1 ms
// network-thread time-out):
//   BM_Throughput/<payload>   frames a client sends at once and the host receives, per second
//   BM_RoundTrip/<payload>    client -> host callback echoes -> client, per round trip
//   BM_IdleNetworkThread/<n>  CPU used by an idle session (n watched sockets) per wall second
#include "core/Core_Runtime.h"
#include "network/Network_Manager.h"
#include "network/Network_Session.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <time.h>
#include <vector>

using Network::NetAddress;
using Network::NetEvent;
using Network::NetSocket;
using Network::Orv_Session;

namespace {

std::atomic<long> g_hostFrames{0};
std::atomic<long> g_clientFrames{0};
std::atomic<bool> g_connected{false};
std::atomic<bool> g_accepted{false};
bool g_echo = false;

bool OnHost(NetEvent& event)
{
    if (event.kind == NetEvent::kConnectionAccepted) {
        g_accepted = true;
    } else if (event.kind == NetEvent::kDataReceived) {
        g_hostFrames.fetch_add(1);
        if (g_echo) {
            event.session->Send(Orv_Session::kHostSocket, event.messageId, event.payload, event.payloadLength,
                                event.peer, nullptr);
        }
    }
    return true;
}

bool OnClient(NetEvent& event)
{
    if (event.kind == NetEvent::kConnectFinished) {
        g_connected = !event.flag;
    } else if (event.kind == NetEvent::kDataReceived) {
        g_clientFrames.fetch_add(1);
    }
    return true;
}

double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Pair {
    Core::Runtime runtime;
    Network::Orv_Network_Manager manager;
    Orv_Session* host = nullptr;
    Orv_Session* client = nullptr;
    NetAddress hostAddress;

    bool Open()
    {
        runtime.Initialize();
        Orv_Session::SetLocalAddressOverride("127.0.0.1");
        manager.Init();
        g_connected = false;
        g_accepted = false;
        host = manager.CreateSession("bench", "", false, &OnHost, 0, false, 0, 0, 1);
        client = manager.CreateSession("bench", "", false, &OnClient, 0, false, 0, 0, 1);
        if (host == nullptr || client == nullptr || !host->StartHosting(NetAddress("127.0.0.1", 0), 8) ||
            !host->GetLocalAddress(Orv_Session::kHostSocket, hostAddress)) {
            return false;
        }
        if (client->OpenSocket(3, NetSocket::kStream, NetAddress("127.0.0.1", 0), NetSocket::kWatched,
                               NetSocket::kNonBlocking | NetSocket::kNoDelay) == nullptr ||
            !client->Connect(3, hostAddress)) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(g_connected && g_accepted) && std::chrono::steady_clock::now() < deadline) {
            host->ProcessEvents(1, 0, nullptr, nullptr);
            client->ProcessEvents(1, 0, nullptr, nullptr);
        }
        return g_connected && g_accepted;
    }

    ~Pair()
    {
        manager.RemoveAllSessions();
        Orv_Session::SetLocalAddressOverride(nullptr);
        runtime.Shutdown();
    }
};

void BM_Throughput(benchmark::State& state)
{
    Pair pair;
    if (!pair.Open()) {
        state.SkipWithError("loopback session pair did not connect");
        return;
    }
    g_echo = false;
    const int payload = static_cast<int>(state.range(0));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(payload), 0x5A);
    constexpr long kBatch = 1000;
    long frames = 0;
    for (auto _ : state) {
        g_hostFrames = 0;
        for (long i = 0; i < kBatch; ++i) {
            if (!pair.client->Send(3, 7, bytes.data(), payload, pair.hostAddress, nullptr)) {
                state.SkipWithError("send failed");
                return;
            }
        }
        while (g_hostFrames.load() < kBatch) {
            pair.host->ProcessEvents(1, 0, nullptr, nullptr);
        }
        frames += kBatch;
    }
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(frames * (payload + 8));
}
BENCHMARK(BM_Throughput)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RoundTrip(benchmark::State& state)
{
    Pair pair;
    if (!pair.Open()) {
        state.SkipWithError("loopback session pair did not connect");
        return;
    }
    g_echo = true;
    const int payload = static_cast<int>(state.range(0));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(payload), 0x33);
    for (auto _ : state) {
        const long before = g_clientFrames.load();
        pair.client->Send(3, 9, bytes.data(), payload, pair.hostAddress, nullptr);
        while (g_clientFrames.load() == before) {
            pair.host->ProcessEvents(1, 0, nullptr, nullptr);
            pair.client->ProcessEvents(1, 0, nullptr, nullptr);
        }
    }
    g_echo = false;
}
BENCHMARK(BM_RoundTrip)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_IdleNetworkThread(benchmark::State& state)
{
    Core::Runtime runtime;
    runtime.Initialize();
    Orv_Session::SetLocalAddressOverride("127.0.0.1");
    {
        Network::Orv_Network_Manager manager;
        manager.Init();
        Orv_Session* session = manager.CreateSession("idle", "", false, &OnHost, 0, false, 0, 0, 1);
        if (session == nullptr) {
            state.SkipWithError("no session");
            return;
        }
        for (int i = 0; i < state.range(0); ++i) {
            session->OpenSocket(10 + i, NetSocket::kDatagram, NetAddress("127.0.0.1", 0), NetSocket::kWatched, 0);
        }
        double cpu = 0.0;
        double wall = 0.0;
        for (auto _ : state) {
            const double cpuStart = ProcessCpuMs();
            const auto wallStart = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            cpu += ProcessCpuMs() - cpuStart;
            wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        }
        // The main thread only sleeps: what the process used is the network thread's.
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
    }
    Orv_Session::SetLocalAddressOverride(nullptr);
    runtime.Shutdown();
}
BENCHMARK(BM_IdleNetworkThread)->Arg(0)->Arg(1)->Arg(8)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
