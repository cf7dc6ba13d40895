#pragma once
// Orvane::AnnouncedSessions: the sessions a searching client has heard announced on the
// discovery port, oldest first. A session heard again replaces its record (same host address:
// port and IPv4 address) and is young again; one not heard within the time-out (0.5 s; hosts
// announce every 0.25 s) is dropped when the list ages.
//
//   sessions.Hear(payload, size);     // each datagram with message id 0 while searching
//   sessions.Age(dt);                 // once per frame
//   for (const OrvBroadcast& s : sessions.GetSessions()) ...
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/Orvane_OrvBroadcast.h"

namespace Orvane {

class AnnouncedSessions {
public:
    static constexpr float kTimeOut = 0.5f;

    // Parses one announcement and merges it; false (nothing changes) when it is malformed.
    bool Hear(const std::uint8_t* payload, std::size_t size);
    // Keeps `session` (age set to 0): replaces the first record with its address, or appends.
    void Merge(const OrvBroadcast& session);
    // Every record ages by dt; those whose age is not below the time-out leave the list.
    void Age(float dt);
    void Clear() { m_sessions.clear(); }

    const std::vector<OrvBroadcast>& GetSessions() const { return m_sessions; }
    float GetTimeOut() const { return kTimeOut; }

private:
    std::vector<OrvBroadcast> m_sessions;
};

} // namespace Orvane
