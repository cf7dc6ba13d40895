/*
 * Keeps the session announcements heard so far: Hear parses a datagram and hands it to Merge,
 * which updates a record by address or appends one, and Age advances every record and drops those
 * at or past the time-out.
 */
#include "framework/Orvane_AnnouncedSessions.h"

#include <algorithm>

namespace Orvane {

bool AnnouncedSessions::Hear(const std::uint8_t* payload, std::size_t size)
{
    OrvBroadcast session;
    if (!OrvBroadcast::Parse(payload, size, session)) {
        return false;
    }
    Merge(session);
    return true;
}

void AnnouncedSessions::Merge(const OrvBroadcast& session)
{
    for (OrvBroadcast& known : m_sessions) {
        if (known.GetAddress() == session.GetAddress()) {
            known = session;
            known.ResetAge();
            return;
        }
    }
    m_sessions.push_back(session);
    m_sessions.back().ResetAge();
}

void AnnouncedSessions::Age(float dt)
{
    for (OrvBroadcast& session : m_sessions) {
        session.AddAge(dt);
    }
    // An age equal to the time-out is dropped too. Two 0.25 s steps reach exactly 0.5, so a record
    // not heard for two such frames is removed.
    m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(),
                                    [](const OrvBroadcast& session) { return !(session.GetAge() < kTimeOut); }),
                     m_sessions.end());
}

} // namespace Orvane
