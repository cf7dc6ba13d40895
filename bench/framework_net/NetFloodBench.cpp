// A hosting network layer's frames while connections that never join flood it, next to
// the same host with nobody flooding, side by side in one run on 127.0.0.1:
//   BM_HostFrames/0   the host's frames (Update + SyncUpdate at 60 a second, the game's
//                     event budget of 5 ms and idle time of 3 ms), nobody connected
//   BM_HostFrames/6   the same while six connections send 12-byte frames as fast as the
//                     host takes them, each opened again when the host closes it
// Counters: the mean and the longest frame (ms), the resident memory the run added (MB)
// and what stayed one second after the flood stopped, the events queued at most, and the
// flood's frames and closed connections. The ratio of the two means is what the flood
// costs a frame. VELMORA_FLOOD_SECONDS sets the length of each run (40 by default).
#include "core/Core_Runtime.h"
#include "framework/net/Orvane_OrvNet.h"
#include "network/Network_Session.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool Quiet(Orvane::NetMessage*)
{
    return true;
}

double ResidentMb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int Seconds()
{
    const char* text = std::getenv("VELMORA_FLOOD_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 40;
    return std::clamp(seconds, 1, 600);
}

struct Flood {
    std::atomic<bool> stop {false};
    unsigned long long bytes = 0;
    long closed = 0;

    void Run(int connections, int port)
    {
        sockaddr_in host {};
        host.sin_family = AF_INET;
        host.sin_port = htons(static_cast<uint16_t>(port));
        host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<unsigned char> burst;
        for (int i = 0; i < 256; ++i) {
            const unsigned char frame[12] = {10, 0, 0, 0, 12, 0, 0, 0, 1, 2, 3, 4};
            burst.insert(burst.end(), frame, frame + sizeof(frame));
        }
        std::vector<int> fds(static_cast<std::size_t>(connections), -1);
        std::vector<std::size_t> offsets(fds.size(), 0);
        while (!stop.load()) {
            bool progress = false;
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (fds[i] < 0) {
                    fds[i] = socket(AF_INET, SOCK_STREAM, 0);
                    if (fds[i] >= 0 && connect(fds[i], reinterpret_cast<const sockaddr*>(&host), sizeof(host)) != 0) {
                        close(fds[i]);
                        fds[i] = -1;
                    }
                    if (fds[i] < 0)
                        continue;
                    fcntl(fds[i], F_SETFL, fcntl(fds[i], F_GETFL) | O_NONBLOCK);
                    offsets[i] = 0;
                }
                const ssize_t n =
                    send(fds[i], burst.data() + offsets[i], burst.size() - offsets[i], MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0) {
                    bytes += static_cast<unsigned long long>(n);
                    offsets[i] = (offsets[i] + static_cast<std::size_t>(n)) % burst.size();
                    progress = true;
                } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    ++closed;
                    close(fds[i]);
                    fds[i] = -1;
                }
            }
            if (!progress)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int fd : fds) {
            if (fd >= 0)
                close(fd);
        }
    }
};

void BM_HostFrames(benchmark::State& state)
{
    const int flooders = static_cast<int>(state.range(0));
    const int seconds = Seconds();
    static Core::Runtime runtime;
    runtime.Initialize();
    Network::Orv_Session::SetLocalAddressOverride("127.0.0.1");
    for (auto _ : state) {
        Orvane::OrvNet net;
        // Port 0 for the listener; the announcement goes to a port nobody uses.
        if (!net.Start(true, &Quiet, "bench", "", 5, 3, 60, 0, 0) || !net.HostSession("Ann", 8, 1, 0.25f)) {
            state.SkipWithError("the host did not start");
            return;
        }
        const int port = net.GetHostAddress().GetPort();
        const double startMb = ResidentMb();
        Flood flood;
        std::thread flooder;
        if (flooders > 0)
            flooder = std::thread([&]() { flood.Run(flooders, port); });
        const float dt = 1.0f / 60.0f;
        double total = 0.0;
        double longest = 0.0;
        long frames = 0;
        std::size_t mostQueued = 0;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            const Clock::time_point frameStart = Clock::now();
            net.Update(dt);
            net.SyncUpdate(dt);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
            total += ms;
            longest = std::max(longest, ms);
            ++frames;
            mostQueued = std::max(mostQueued, net.GetSession()->GetDispatcher().GetQueuedCount());
            // The rest of the 60th of a second the game would spend drawing.
            const auto next = frameStart + std::chrono::microseconds(16667);
            if (Clock::now() < next)
                std::this_thread::sleep_until(next);
        }
        const double floodMb = ResidentMb() - startMb;
        flood.stop.store(true);
        if (flooder.joinable())
            flooder.join();
        for (int i = 0; i < 60; ++i) {
            net.Update(dt);
            net.SyncUpdate(dt);
        }
        state.counters["frame_ms_mean"] = frames > 0 ? total / static_cast<double>(frames) : 0.0;
        state.counters["frame_ms_max"] = longest;
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["rss_added_mb"] = floodMb;
        state.counters["rss_kept_mb"] = ResidentMb() - startMb;
        state.counters["queued_most"] = static_cast<double>(mostQueued);
        state.counters["queued_after"] = static_cast<double>(net.GetSession()->GetDispatcher().GetQueuedCount());
        state.counters["flood_frames"] = static_cast<double>(flood.bytes / 12);
        state.counters["flood_closed"] = static_cast<double>(flood.closed);
        net.CloseSession();
    }
    Network::Orv_Session::SetLocalAddressOverride(nullptr);
}

} // namespace

BENCHMARK(BM_HostFrames)->Arg(0)->Arg(6)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
