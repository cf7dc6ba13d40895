// Network::Orv_Network_Manager: owns the transport sessions it creates.
//
//   Network::Orv_Network_Manager manager;
//   manager.Init();                                  // once; a second call answers false
//   Network::Orv_Session* session = manager.CreateSession(...);   // started, or null
//   manager.RemoveSession(session);                  // closes and deletes it
//
// POSIX sockets need no library start-up; Init keeps the started state the callers test.
#ifndef VELMORA_NETWORK_MANAGER_H
#define VELMORA_NETWORK_MANAGER_H

#include "core/Core_Object.h"
#include "network/Network_NetEvent.h"

#include <list>

namespace Network {

class Orv_Session;

class Orv_Network_Manager : public Core::Object {
public:
    Orv_Network_Manager() = default;
    // Removes every session.
    ~Orv_Network_Manager() override;

    bool Init();
    bool IsStarted() const { return m_started; }

    // A started session (see Orv_Session::Start), appended to the list; null when it
    // cannot start.
    Orv_Session* CreateSession(const char* name, const char* password, bool passwordProtected,
                               NetEventCallback callback, int priority, bool threaded, unsigned int maxWorkers,
                               int sleepMs, int selectTimeoutMs);
    // False for null, a session of another manager, or one that does not close.
    bool RemoveSession(Orv_Session* session);
    void RemoveAllSessions();
    std::size_t GetSessionCount() const { return m_sessions.size(); }

private:
    std::list<Orv_Session*> m_sessions;
    bool m_started = false;
};

} // namespace Network

#endif
