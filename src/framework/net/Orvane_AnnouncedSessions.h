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
//   then one every 1 / kNewPerSourceRate seconds);
// - a machine holds at most kSessionsPerSource sessions; a new one past that replaces the
//   one it was heard from least recently, so a machine's flood pushes out only its own;
// - a session is heard again only from the machine that brought it, or from the host it
//   names (the host speaks for itself, and the session is the host's from then on); others'
//   announcements of it are ignored;
// - the list holds kMaxSessions. A new session finding it full takes the place of a session
//   of a machine holding more than the newcomer's, else it is dropped: one of the machine
//   holding the most; of those, first one heard only once, the stalest (a host is heard
//   again within 0.25 s, a made-up session seldom is), then the one its machine began
//   announcing last. A session therefore gives way only when every listed session's machine
//   holds no more than its own: while fewer than kMaxSessions other machines announce at
//   once (within the time-out), a host is listed from its first announcement and stays
//   while it announces, whatever they send. With more, places go to the sessions announced longest,
//   so a host that keeps announcing outlasts sessions that come and go, but not machines
//   that were there first and keep theirs alive;
// - a session that gave way and is heard again from its machine before kGaveWayRemembered
//   more have given way comes back as heard again, and as announced since its machine first
//   announced it, so a host pushed out before its second announcement keeps its standing;
// - kMaxSources machines are followed at once; a new one replaces the one heard least
//   recently (and starts again from whole allowances).
// Memory, whatever the number of senders: at most kMaxSessions sessions (the texts of each
// come from one announcement, under 64 KiB), kMaxSources machines and kGaveWayRemembered
// sessions that gave way (a few dozen bytes each).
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
    static constexpr std::size_t kMaxSessions = 256;
    static constexpr std::size_t kSessionsPerSource = 2;
    static constexpr float kPerSourceRate = 16.0f;
    static constexpr float kPerSourceBurst = 16.0f;
    static constexpr float kNewPerSourceRate = 0.5f;
    static constexpr float kNewPerSourceBurst = 2.0f;
    static constexpr std::size_t kMaxSources = 256;
    static constexpr std::size_t kGaveWayRemembered = 4096;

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
    // Sending machines whose rates are followed now (at most kMaxSources).
    std::size_t GetFollowedSenders() const { return m_sources.size(); }
    float GetTimeOut() const { return kTimeOut; }

private:
    struct Source {
        float allowance = kPerSourceBurst;
        float newAllowance = kNewPerSourceBurst;
        double heardAt = 0.0;
    };
    // What the list keeps beside each session of m_sessions, in the same order.
    struct Place {
        std::uint32_t owner = 0;  // the machine (IPv4 address) it belongs to
        bool heardAgain = false;  // heard again from its machine since it was listed
        double firstHeard = 0.0;  // when its machine began announcing it (m_clock)
    };
    // A session that gave way to another: its machine, its listener address key and when
    // its machine began announcing it.
    struct GaveWay {
        std::uint32_t owner = 0;
        std::uint64_t key = 0;
        double firstHeard = 0.0;
    };

    static std::uint64_t KeyOf(const Network::NetAddress& address);
    Source& SourceOf(std::uint32_t address);
    // `source` null: no rate applies (Merge).
    bool MergeFrom(const OrvBroadcast& session, std::uint32_t owner, Source* source);
    std::size_t CountOwnedBy(std::uint32_t owner) const;
    // The place a new session of `owner` (holding `held`) takes in a full list, or npos.
    std::size_t PlaceInFullList(std::size_t held) const;
    // Takes the session at `place` off the list and remembers it gave way.
    void GiveWay(std::size_t place);
    void Reindex();

    // Oldest listed first.
    std::vector<OrvBroadcast> m_sessions;
    std::vector<Place> m_places;
    // Listener address -> place in m_sessions.
    std::unordered_map<std::uint64_t, std::size_t> m_index;
    // Sending machine (IPv4 address) -> what it may still send now.
    std::unordered_map<std::uint32_t, Source> m_sources;
    // The last kGaveWayRemembered sessions that gave way, a ring; m_gaveWayNext is the
    // slot written next once it is full.
    std::vector<GaveWay> m_gaveWay;
    std::size_t m_gaveWayNext = 0;
    // Seconds of Age so far (when each machine was last heard).
    double m_clock = 0.0;
};

} // namespace Orvane
