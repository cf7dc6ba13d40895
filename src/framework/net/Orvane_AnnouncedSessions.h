#pragma once
// Orvane::AnnouncedSessions: the sessions a searching client has heard announced on the
// discovery port, oldest first. A session heard again replaces its record (same host address:
// port and IPv4 address) and is young again; one not heard within the time-out (0.5 s; hosts
// announce every 0.25 s) is dropped when the list ages.
//
//   sessions.Hear(payload, size, from);   // each datagram with message id 0 while searching
//   sessions.Age(dt);                     // once per frame
//   for (const OrvBroadcast& s : sessions.GetSessions()) ...
//
// Anyone on the network can send announcements, so the list is bounded (kMaxSessions; a
// new session past it is not listed until one ages out), a record is found by its address
// in constant time, and each sending machine is heard at a bounded rate (kPerSourceRate a
// second, kPerSourceBurst at once; more is ignored): a machine that makes up sessions fills
// a few places at most, and a real host among its fakes is still listed.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "framework/net/Orvane_OrvBroadcast.h"
#include "network/Network_NetAddress.h"

namespace Orvane {

class AnnouncedSessions {
public:
    static constexpr float kTimeOut = 0.5f;
    static constexpr std::size_t kMaxSessions = 32;
    static constexpr float kPerSourceRate = 16.0f;
    static constexpr float kPerSourceBurst = 16.0f;
    // Sending machines followed at once; one whose allowance is full again is forgotten
    // first when a new one comes.
    static constexpr std::size_t kMaxSources = 64;

    // Parses one announcement and merges it; false (nothing changes) when it is malformed.
    bool Hear(const std::uint8_t* payload, std::size_t size);
    // The same for a datagram from `from`; false also when its machine has sent more than
    // its rate allows.
    bool Hear(const std::uint8_t* payload, std::size_t size, const Network::NetAddress& from);
    // Keeps `session` (age set to 0): replaces the record with its address, or appends it
    // while the list has room. False when the list is full.
    bool Merge(const OrvBroadcast& session);
    // Every record ages by dt; those whose age is not below the time-out leave the list.
    // The senders' allowances grow back by dt.
    void Age(float dt);
    void Clear();

    const std::vector<OrvBroadcast>& GetSessions() const { return m_sessions; }
    float GetTimeOut() const { return kTimeOut; }

private:
    static std::uint64_t KeyOf(const Network::NetAddress& address);
    bool TakeAllowance(const Network::NetAddress& from);
    void Reindex();

    std::vector<OrvBroadcast> m_sessions;
    // Listener address -> place in m_sessions.
    std::unordered_map<std::uint64_t, std::size_t> m_index;
    // Sending machine (IPv4 address) -> announcements it may still send now.
    std::unordered_map<std::uint32_t, float> m_allowance;
};

} // namespace Orvane
