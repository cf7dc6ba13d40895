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
    // The allowance is spent before parsing: parsing is what a flood would make us pay for.
    if (!TakeAllowance(from)) {
        return false;
    }
    return Hear(payload, size);
}

bool AnnouncedSessions::TakeAllowance(const Network::NetAddress& from)
{
    auto found = m_allowance.find(from.GetAddress());
    if (found == m_allowance.end()) {
        if (m_allowance.size() >= kMaxSources) {
            // Machines that have been quiet long enough to have their whole allowance back
            // are forgotten; they would start from a full one anyway.
            for (auto it = m_allowance.begin(); it != m_allowance.end();) {
                it = it->second >= kPerSourceBurst ? m_allowance.erase(it) : std::next(it);
            }
            if (m_allowance.size() >= kMaxSources) {
                return false;
            }
        }
        found = m_allowance.emplace(from.GetAddress(), kPerSourceBurst).first;
    }
    if (found->second < 1.0f) {
        return false;
    }
    found->second -= 1.0f;
    return true;
}

bool AnnouncedSessions::Merge(const OrvBroadcast& session)
{
    const std::uint64_t key = KeyOf(session.GetAddress());
    const auto found = m_index.find(key);
    if (found != m_index.end()) {
        OrvBroadcast& known = m_sessions[found->second];
        known = session;
        known.ResetAge();
        return true;
    }
    if (m_sessions.size() >= kMaxSessions) {
        return false;
    }
    m_index.emplace(key, m_sessions.size());
    m_sessions.push_back(session);
    m_sessions.back().ResetAge();
    return true;
}

void AnnouncedSessions::Age(float dt)
{
    for (OrvBroadcast& session : m_sessions) {
        session.AddAge(dt);
    }
    const std::size_t before = m_sessions.size();
    m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(),
                                    [](const OrvBroadcast& session) { return !(session.GetAge() < kTimeOut); }),
                     m_sessions.end());
    if (m_sessions.size() != before) {
        Reindex();
    }
    const float regained = std::max(dt, 0.0f) * kPerSourceRate;
    for (auto& source : m_allowance) {
        source.second = std::min(source.second + regained, kPerSourceBurst);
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
    m_index.clear();
    m_allowance.clear();
}

} // namespace Orvane
