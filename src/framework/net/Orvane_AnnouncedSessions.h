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
// Anyone on the network can send announcements, and many machines may, so the list keeps a
// real host listed whatever the others send. Each listed session belongs to the machine
// (datagram source) that brought it:
// - a machine is heard at a bounded rate (kPerSourceRate a second, kPerSourceBurst at once;
//   more is ignored) and brings new sessions at a far lower one (kNewPerSourceBurst at once,
//   then one every 1 / kNewPerSourceRate seconds), so made-up sessions that are never heard
//   again come and go and a host heard every 0.25 s outlasts them;
// - a machine holds at most kSessionsPerSource sessions; a new one past that replaces the
//   one it was heard from least recently, so a machine's flood pushes out only its own;
// - a session is heard again only from the machine that brought it, or from the host it
//   names (the host speaks for itself); others' announcements of it are ignored;
// - the list holds kMaxSessions; a new session to a full list takes the place of a session
//   of a machine holding more than the newcomer's (else it is dropped), so machines share
//   the places: first one heard only once (a host is heard every 0.25 s, a made-up session
//   seldom twice), then one of the machine holding the most, then the stalest;
// - kMaxSources machines are followed at once; a new one replaces the one heard least
//   recently.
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
    static constexpr std::size_t kSessionsPerSource = 2;
    static constexpr float kPerSourceRate = 16.0f;
    static constexpr float kPerSourceBurst = 16.0f;
    static constexpr float kNewPerSourceRate = 0.5f;
    static constexpr float kNewPerSourceBurst = 2.0f;
    static constexpr std::size_t kMaxSources = 256;

    // Parses one announcement and merges it as heard from the host it names; false (nothing
    // changes) when it is malformed.
    bool Hear(const std::uint8_t* payload, std::size_t size);
    // The same for a datagram from `from`; false also when its machine has sent more than
    // its rate allows or the session is not taken (see above).
    bool Hear(const std::uint8_t* payload, std::size_t size, const Network::NetAddress& from);
    // Keeps `session` (age set to 0) as heard from the host it names, by the rules above
    // without the rates. False when it is not taken.
    bool Merge(const OrvBroadcast& session);
    // Every record ages by dt; those whose age is not below the time-out leave the list.
    // The senders' allowances grow back by dt.
    void Age(float dt);
    void Clear();

    const std::vector<OrvBroadcast>& GetSessions() const { return m_sessions; }
    float GetTimeOut() const { return kTimeOut; }

private:
    struct Source {
        float allowance = kPerSourceBurst;
        float newAllowance = kNewPerSourceBurst;
        double heardAt = 0.0;
    };

    static std::uint64_t KeyOf(const Network::NetAddress& address);
    Source& SourceOf(std::uint32_t address);
    // `source` null: no rate applies (Merge).
    bool MergeFrom(const OrvBroadcast& session, std::uint32_t owner, Source* source);
    std::size_t CountOwnedBy(std::uint32_t owner) const;
    // The place a new session of `owner` (holding `held`) takes in a full list, or npos.
    std::size_t PlaceInFullList(std::size_t held) const;
    void Remove(std::size_t place);
    void Reindex();

    std::vector<OrvBroadcast> m_sessions;
    // The machine (IPv4 address) each session of m_sessions belongs to, in the same order.
    std::vector<std::uint32_t> m_owners;
    // Whether each session was heard again from its machine since it was listed.
    std::vector<bool> m_heardAgain;
    // Listener address -> place in m_sessions.
    std::unordered_map<std::uint64_t, std::size_t> m_index;
    // Sending machine (IPv4 address) -> what it may still send now.
    std::unordered_map<std::uint32_t, Source> m_sources;
    // Seconds of Age so far (when each machine was last heard).
    double m_clock = 0.0;
};

} // namespace Orvane
