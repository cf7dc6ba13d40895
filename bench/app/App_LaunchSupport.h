#pragma once
// What the benchmarks that launch the real programs share: finding a program built beside the
// benchmark, and the figures of a few noisy runs (the median, and the minimum: the run least
// disturbed by the rest of the machine) with the machine's load next to them.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace LaunchSupport {

// The path of a program in the benchmark's own folder (build/bin).
inline std::string Beside(const char* name)
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return name;
    const std::string self(buffer, size_t(n));
    return self.substr(0, self.rfind('/') + 1) + name;
}

// In a launched program's process before its exec: its output dropped.
inline void DropOutput()
{
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
    }
}

// In a launched game's process before its exec: its output dropped, its sound on OpenAL's null
// device and its message boxes written out instead of waiting for a click.
inline void PrepareGameProcess()
{
    DropOutput();
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("VELMORA_HEADLESS_MESSAGE_BOXES", "1", 1);
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

inline double Minimum(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// The one-minute load average, -1 when it cannot be read.
inline double LoadAverage()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

} // namespace LaunchSupport
