/*
 * Keeps the list of sessions this manager owns. CreateSession lists a session only after Start
 * succeeds. RemoveSession closes a listed session before erasing and deleting it, and the
 * destructor removes every session the same way.
 */
#include "network/Network_Manager.h"

#include "network/Network_Session.h"

#include <algorithm>
#include <new>

namespace Network {

Orv_Network_Manager::~Orv_Network_Manager()
{
    RemoveAllSessions();
    m_started = false;
}

bool Orv_Network_Manager::Init()
{
    if (m_started) {
        return false;
    }
    m_started = true;
    return true;
}

Orv_Session* Orv_Network_Manager::CreateSession(const char* name, const char* password, bool passwordProtected,
                                                NetEventCallback callback, int priority, bool threaded,
                                                unsigned int maxWorkers, int sleepMs, int selectTimeoutMs)
{
    Orv_Session* session = nullptr;
    try {
        session = new ("Network_Manager", __LINE__) Orv_Session();
    } catch (const std::bad_alloc&) {
        // An allocation failure answers null instead of throwing to the caller.
        return nullptr;
    }
    if (!session->Start(name, password, passwordProtected, callback, priority, threaded, maxWorkers, sleepMs,
                        selectTimeoutMs)) {
        // A session that fails Start is deleted here and never enters the list.
        delete session;
        return nullptr;
    }
    m_sessions.push_back(session);
    return session;
}

bool Orv_Network_Manager::RemoveSession(Orv_Session* session)
{
    auto listed = std::find(m_sessions.begin(), m_sessions.end(), session);
    // If Close answers false, the session stays listed and is not deleted, so a later call can try
    // again.
    if (session == nullptr || listed == m_sessions.end() || !session->Close()) {
        return false;
    }
    m_sessions.erase(listed);
    delete session;
    return true;
}

void Orv_Network_Manager::RemoveAllSessions()
{
    // Close's answer is ignored here: every session is deleted whether or not it closed.
    for (Orv_Session* session : m_sessions) {
        session->Close();
        delete session;
    }
    m_sessions.clear();
}

} // namespace Network
