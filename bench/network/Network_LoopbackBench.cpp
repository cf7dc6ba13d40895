// Transport figures on 127.0.0.1 with the framework's settings (polled delivery, 1 ms
// network-thread time-out):
//   BM_Throughput/<payload>   frames a client sends at once and the host receives, per second
//   BM_RoundTrip/<payload>    client -> host callback echoes -> client, per round trip
//   BM_IdleSession/<kind>     CPU used over 10 s by an open session with no traffic (0 alone,
//                             1 hosting with a connected client), in percent of one core
//   BM_IdleReference          the same figure for a plain thread blocked in poll (the floor)
#include "core/Core_Runtime.h"
#include "network/Network_Manager.h"
#include "network/Network_Session.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using Network::NetAddress;
using Network::NetEvent;
using Network::NetSocket;
using Network::Orv_Session;

namespace {

// Measures loopback throughput, round-trip latency and idle CPU use of the network sessions,
// against a plain thread blocked in poll. The session callbacks are free functions, so the
// counters and flags they update live in globals: atomics for the values that spin loops poll, and
// a plain bool, g_echo, that is set only while no traffic flows. Pair opens a host and a client in
// a fixed order and waits for both sides to see the connection. The throughput and round-trip
// benchmarks drive both sessions by calling ProcessEvents in busy loops.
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
        // Each received frame is counted. With g_echo set, the callback sends it back to the peer
        // it came from, on the host socket and with the same message id.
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
        // A false flag on kConnectFinished is taken as a successful connect.
        g_connected = !event.flag;
    } else if (event.kind == NetEvent::kDataReceived) {
        g_clientFrames.fetch_add(1);
    }
    return true;
}

double ProcessCpuMs()
{
    timespec now{};
    // Process CPU time sums every thread in the process, so time used by any network threads is
    // included.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Pair {
    // runtime is declared before manager, so it is destroyed after manager.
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
        // The flags are globals that keep their values across benchmarks, so each Open clears them
        // before connecting.
        g_connected = false;
        g_accepted = false;
        // The host listens on port 0 and GetLocalAddress then reads back the port it was actually
        // given. The client connects to that address.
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
        // Both sessions are pumped until the client sees its connect finish and the host sees the
        // accept, or until 5 s pass.
        while (!(g_connected && g_accepted) && std::chrono::steady_clock::now() < deadline) {
            host->ProcessEvents(1, 0, nullptr, nullptr);
            client->ProcessEvents(1, 0, nullptr, nullptr);
        }
        return g_connected && g_accepted;
    }

    ~Pair()
    {
        // Sessions are removed before the address override is cleared and the runtime shut down.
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
        // Each iteration sends a batch of 1000 frames back to back, then pumps only the host until
        // it has counted all of them.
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
    // Each frame is counted as its payload plus 8 bytes. For a payload of 64 that is 72 bytes per
    // frame, or 72000 per batch.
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
        // One round trip is complete when the client's count moves past this snapshot, which
        // happens once the host's echo has been received.
        const long before = g_clientFrames.load();
        pair.client->Send(3, 9, bytes.data(), payload, pair.hostAddress, nullptr);
        while (g_clientFrames.load() == before) {
            pair.host->ProcessEvents(1, 0, nullptr, nullptr);
            pair.client->ProcessEvents(1, 0, nullptr, nullptr);
        }
    }
    // Echo is switched off again so later benchmarks that use OnHost do not send replies.
    g_echo = false;
}
BENCHMARK(BM_RoundTrip)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();

// CPU the process uses over `seconds` of wall time while the calling thread only sleeps,
// in percent of one core.
double IdleCpuPercent(int seconds)
{
    const double cpuStart = ProcessCpuMs();
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = ProcessCpuMs() - cpuStart;
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    // For example, 50 ms of CPU over 10000 ms of wall time gives 0.5. Several busy threads can
    // push the figure above 100.
    return 100.0 * cpu / wall;
}

constexpr int kIdleSeconds = 10;

// An open session with no traffic. 0: the session alone; 1: hosting as the framework
// does (listener, host UDP socket 4, both watched) with one connected client.
void BM_IdleSession(benchmark::State& state)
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
        int client = -1;
        if (state.range(0) == 1) {
            g_accepted = false;
            NetAddress listening;
            if (!session->StartHosting(NetAddress("127.0.0.1", 0), 8) ||
                !session->GetLocalAddress(Orv_Session::kHostSocket, listening) ||
                session->OpenSocket(4, NetSocket::kDatagram, NetAddress("127.0.0.1", 0), NetSocket::kWatched,
                                    NetSocket::kNonBlocking) == nullptr) {
                state.SkipWithError("cannot host");
                return;
            }
            // A raw socket stands in for the client. Up to 2000 event passes wait for the host to
            // report the accept.
            client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (connect(client, listening.GetSockAddr(), NetAddress::kSockAddrSize) != 0) {
                state.SkipWithError("cannot connect");
                return;
            }
            for (int i = 0; i < 2000 && !g_accepted.load(); ++i) {
                session->ProcessEvents(1, 1, nullptr, nullptr);
            }
        }
        double percent = 0.0;
        // The benchmark is registered with one iteration, so each argument takes a single 10 s
        // measurement.
        for (auto _ : state) {
            percent = IdleCpuPercent(kIdleSeconds);
        }
        state.counters["cpu_percent"] = percent;
        if (client >= 0) {
            close(client);
        }
    }
    Orv_Session::SetLocalAddressOverride(nullptr);
    runtime.Shutdown();
}
BENCHMARK(BM_IdleSession)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for the figures above, measured in the same run: one plain thread blocked in
// poll on an eventfd and a connected socket, which is all an idle network thread needs.
void BM_IdleReference(benchmark::State& state)
{
    const int wake = eventfd(0, EFD_CLOEXEC);
    int pair[2] = {-1, -1};
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    std::thread waiter([&] {
        pollfd entries[2] = {{wake, POLLIN, 0}, {pair[0], POLLIN, 0}};
        // A timeout of -1 blocks until a descriptor becomes ready. Only the eventfd write below
        // makes that happen, so the thread never wakes during the measurement.
        poll(entries, 2, -1);
    });
    double percent = 0.0;
    for (auto _ : state) {
        percent = IdleCpuPercent(kIdleSeconds);
    }
    state.counters["cpu_percent"] = percent;
    const std::uint64_t one = 1;
    // Writing 1 to the eventfd wakes the waiter, so the join can finish.
    if (write(wake, &one, sizeof(one)) != sizeof(one)) {
        state.SkipWithError("cannot wake the waiter");
    }
    waiter.join();
    close(wake);
    close(pair[0]);
    close(pair[1]);
}
BENCHMARK(BM_IdleReference)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
