#include "framework/net/Orvane_AnnouncedSessions.h"

#include <algorithm>

namespace Orvane {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

} // namespace

std::uint64_t AnnouncedSessions::KeyOf(const Network::NetAddress& address)
{
    return (static_cast<std::uint64_t>(address.GetAddress()) << 16) | static_cast<std::uint64_t>(address.GetPort());
}

bool AnnouncedSessions::Hear(const std::uint8_t* payload, std::size_t size)
{
    OrvBroadcast session;
    if (!OrvBroadcast::Parse(payload, size, session)) {
        return false;
    }
    Merge(session);
    return true;
}

bool AnnouncedSessions::Hear(const std::uint8_t* payload, std::size_t size, const Network::NetAddress& from)
{
    Source& source = SourceOf(from.GetAddress());
    // The allowance is spent before parsing: parsing is what a flood would make us pay for.
    if (source.allowance < 1.0f) {
        return false;
    }
    source.allowance -= 1.0f;
    OrvBroadcast session;
    if (!OrvBroadcast::Parse(payload, size, session)) {
        return false;
    }
    return MergeFrom(session, from.GetAddress(), &source);
}

AnnouncedSessions::Source& AnnouncedSessions::SourceOf(std::uint32_t address)
{
    auto found = m_sources.find(address);
    if (found == m_sources.end()) {
        if (m_sources.size() >= kMaxSources) {
            // A machine never waits for a place: the one heard least recently gives its own
            // (it would start again from whole allowances).
            const auto quietest =
                std::min_element(m_sources.begin(), m_sources.end(),
                                 [](const auto& a, const auto& b) { return a.second.heardAt < b.second.heardAt; });
            m_sources.erase(quietest);
        }
        found = m_sources.emplace(address, Source()).first;
    }
    found->second.heardAt = m_clock;
    return found->second;
}

bool AnnouncedSessions::Merge(const OrvBroadcast& session)
{
    return MergeFrom(session, session.GetAddress().GetAddress(), nullptr);
}

std::size_t AnnouncedSessions::CountOwnedBy(std::uint32_t owner) const
{
    return static_cast<std::size_t>(
        std::count_if(m_places.begin(), m_places.end(), [owner](const Place& place) { return place.owner == owner; }));
}

bool AnnouncedSessions::MergeFrom(const OrvBroadcast& session, std::uint32_t owner, Source* source)
{
    const std::uint64_t key = KeyOf(session.GetAddress());
    const auto found = m_index.find(key);
    if (found != m_index.end()) {
        const std::size_t place = found->second;
        // Only its own machine, or the host it names, may speak for a listed session.
        if (m_places[place].owner != owner && owner != session.GetAddress().GetAddress()) {
            return false;
        }
        m_sessions[place] = session;
        m_sessions[place].ResetAge();
        if (m_places[place].owner != owner) {
            // The host it names takes it over: from here on it is the host's own.
            m_places[place] = Place {owner, false, m_clock};
        } else {
            m_places[place].heardAgain = true;
        }
        return true;
    }
    if (source != nullptr && source->newAllowance < 1.0f) {
        return false;
    }
    const std::size_t held = CountOwnedBy(owner);
    std::size_t replaced = kNone;
    if (held >= kSessionsPerSource) {
        // The machine's own session heard least recently gives way.
        for (std::size_t i = 0; i < m_sessions.size(); ++i) {
            if (m_places[i].owner == owner &&
                (replaced == kNone || m_sessions[i].GetAge() > m_sessions[replaced].GetAge())) {
                replaced = i;
            }
        }
    } else if (m_sessions.size() >= kMaxSessions) {
        replaced = PlaceInFullList(held);
        if (replaced == kNone) {
            return false;
        }
    }
    // A session that gave way a moment ago and is heard again from its machine comes back
    // as heard again and with the time its machine began announcing it: a host pushed out
    // before its next announcement keeps its standing.
    Place listed {owner, false, m_clock};
    const auto before = std::find_if(m_gaveWay.begin(), m_gaveWay.end(),
                                     [&](const GaveWay& gone) { return gone.owner == owner && gone.key == key; });
    if (before != m_gaveWay.end()) {
        listed.heardAgain = true;
        listed.firstHeard = before->firstHeard;
    }
    if (replaced != kNone) {
        GiveWay(replaced);
    }
    if (source != nullptr) {
        source->newAllowance -= 1.0f;
    }
    m_index.emplace(key, m_sessions.size());
    m_sessions.push_back(session);
    m_sessions.back().ResetAge();
    m_places.push_back(listed);
    return true;
}

std::size_t AnnouncedSessions::PlaceInFullList(std::size_t held) const
{
    // Only a machine holding more than the newcomer's gives a place.
    std::unordered_map<std::uint32_t, std::size_t> counts;
    for (const Place& place : m_places) {
        ++counts[place.owner];
    }
    // Those of the machine holding the most go first, so a machine keeping one session alive
    // gives way only when no machine holds more. Then a session heard only once (made-up
    // ones are never heard again), the stalest of them; then, of those kept alive, the one
    // its machine began announcing last, so a host that keeps announcing outlasts sessions
    // made up for a moment however many come.
    const auto before = [&](std::size_t a, std::size_t b) {
        const std::size_t countA = counts[m_places[a].owner];
        const std::size_t countB = counts[m_places[b].owner];
        if (countA != countB) {
            return countA > countB;
        }
        if (m_places[a].heardAgain != m_places[b].heardAgain) {
            return !m_places[a].heardAgain;
        }
        if (!m_places[a].heardAgain) {
            return m_sessions[a].GetAge() > m_sessions[b].GetAge();
        }
        if (m_places[a].firstHeard != m_places[b].firstHeard) {
            return m_places[a].firstHeard > m_places[b].firstHeard;
        }
        return a > b;
    };
    std::size_t chosen = kNone;
    for (std::size_t i = 0; i < m_sessions.size(); ++i) {
        if (counts[m_places[i].owner] > held && (chosen == kNone || before(i, chosen))) {
            chosen = i;
        }
    }
    return chosen;
}

void AnnouncedSessions::GiveWay(std::size_t place)
{
    const GaveWay gone {m_places[place].owner, KeyOf(m_sessions[place].GetAddress()), m_places[place].firstHeard};
    if (m_gaveWay.size() < kGaveWayRemembered) {
        m_gaveWay.push_back(gone);
    } else {
        m_gaveWay[m_gaveWayNext] = gone;
    }
    m_gaveWayNext = (m_gaveWayNext + 1) % kGaveWayRemembered;
    m_sessions.erase(m_sessions.begin() + static_cast<std::ptrdiff_t>(place));
    m_places.erase(m_places.begin() + static_cast<std::ptrdiff_t>(place));
    Reindex();
}

void AnnouncedSessions::Age(float dt)
{
    for (OrvBroadcast& session : m_sessions) {
        session.AddAge(dt);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_sessions.size(); ++i) {
        if (m_sessions[i].GetAge() < kTimeOut) {
            if (kept != i) {
                m_sessions[kept] = m_sessions[i];
                m_places[kept] = m_places[i];
            }
            ++kept;
        }
    }
    if (kept != m_sessions.size()) {
        m_sessions.resize(kept);
        m_places.resize(kept);
        Reindex();
    }
    const float elapsed = std::max(dt, 0.0f);
    m_clock += static_cast<double>(elapsed);
    for (auto& source : m_sources) {
        source.second.allowance = std::min(source.second.allowance + elapsed * kPerSourceRate, kPerSourceBurst);
        source.second.newAllowance =
            std::min(source.second.newAllowance + elapsed * kNewPerSourceRate, kNewPerSourceBurst);
    }
}

void AnnouncedSessions::Reindex()
{
    m_index.clear();
    for (std::size_t i = 0; i < m_sessions.size(); ++i) {
        m_index[KeyOf(m_sessions[i].GetAddress())] = i;
    }
}

void AnnouncedSessions::Clear()
{
    m_sessions.clear();
    m_places.clear();
    m_index.clear();
    m_sources.clear();
    m_gaveWay.clear();
    m_gaveWayNext = 0;
    m_clock = 0.0;
}

} // namespace Orvane
