#include "framework/net/Orvane_AnnouncedSessions.h"

#include <algorithm>

namespace Orvane {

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
    return static_cast<std::size_t>(std::count(m_owners.begin(), m_owners.end(), owner));
}

bool AnnouncedSessions::MergeFrom(const OrvBroadcast& session, std::uint32_t owner, Source* source)
{
    const std::uint64_t key = KeyOf(session.GetAddress());
    const auto found = m_index.find(key);
    if (found != m_index.end()) {
        const std::size_t place = found->second;
        // Only its own machine, or the host it names, may speak for a listed session.
        if (m_owners[place] != owner && owner != session.GetAddress().GetAddress()) {
            return false;
        }
        m_sessions[place] = session;
        m_sessions[place].ResetAge();
        m_heardAgain[place] = m_owners[place] == owner;
        m_owners[place] = owner;
        return true;
    }
    if (source != nullptr && source->newAllowance < 1.0f) {
        return false;
    }
    const std::size_t held = CountOwnedBy(owner);
    std::size_t replaced = static_cast<std::size_t>(-1);
    if (held >= kSessionsPerSource) {
        // The machine's own session heard least recently gives way.
        for (std::size_t i = 0; i < m_sessions.size(); ++i) {
            if (m_owners[i] == owner &&
                (replaced == static_cast<std::size_t>(-1) || m_sessions[i].GetAge() > m_sessions[replaced].GetAge())) {
                replaced = i;
            }
        }
    } else if (m_sessions.size() >= kMaxSessions) {
        replaced = PlaceInFullList(held);
        if (replaced == static_cast<std::size_t>(-1)) {
            return false;
        }
    }
    if (replaced != static_cast<std::size_t>(-1)) {
        Remove(replaced);
    }
    if (source != nullptr) {
        source->newAllowance -= 1.0f;
    }
    m_index.emplace(key, m_sessions.size());
    m_sessions.push_back(session);
    m_sessions.back().ResetAge();
    m_owners.push_back(owner);
    m_heardAgain.push_back(false);
    return true;
}

std::size_t AnnouncedSessions::PlaceInFullList(std::size_t held) const
{
    // Only a machine holding more than the newcomer's gives a place.
    std::unordered_map<std::uint32_t, std::size_t> counts;
    for (std::uint32_t owner : m_owners) {
        ++counts[owner];
    }
    // Sessions heard only once (made up ones are never heard again) go before those heard
    // again; then those of the machine holding the most; then the stalest.
    const auto before = [&](std::size_t a, std::size_t b) {
        if (m_heardAgain[a] != m_heardAgain[b]) {
            return !m_heardAgain[a];
        }
        if (counts[m_owners[a]] != counts[m_owners[b]]) {
            return counts[m_owners[a]] > counts[m_owners[b]];
        }
        return m_sessions[a].GetAge() > m_sessions[b].GetAge();
    };
    std::size_t place = static_cast<std::size_t>(-1);
    for (std::size_t i = 0; i < m_sessions.size(); ++i) {
        if (counts[m_owners[i]] > held && (place == static_cast<std::size_t>(-1) || before(i, place))) {
            place = i;
        }
    }
    return place;
}

void AnnouncedSessions::Remove(std::size_t place)
{
    m_sessions.erase(m_sessions.begin() + static_cast<std::ptrdiff_t>(place));
    m_owners.erase(m_owners.begin() + static_cast<std::ptrdiff_t>(place));
    m_heardAgain.erase(m_heardAgain.begin() + static_cast<std::ptrdiff_t>(place));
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
                m_owners[kept] = m_owners[i];
                m_heardAgain[kept] = m_heardAgain[i];
            }
            ++kept;
        }
    }
    if (kept != m_sessions.size()) {
        m_sessions.resize(kept);
        m_owners.resize(kept);
        m_heardAgain.resize(kept);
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
    m_owners.clear();
    m_heardAgain.clear();
    m_index.clear();
    m_sources.clear();
    m_clock = 0.0;
}

} // namespace Orvane
