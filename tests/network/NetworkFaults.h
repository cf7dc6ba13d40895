// Faults the system would give only on a bad day, made on demand: the test program
// defines setsockopt and recv itself (the transport's calls reach these first) and
// passes every call through to the system's unless a fault is armed for it.
#ifndef VELMORA_TESTS_NETWORK_FAULTS_H
#define VELMORA_TESTS_NETWORK_FAULTS_H

namespace NetTest {

// setsockopt of this option fails with `error` on every socket until cleared.
void FailSetOption(int level, int name, int error);
// The next receive on this descriptor fails with `error` (once).
void FailNextReceive(int fd, int error);
void ClearFaults();

} // namespace NetTest

#endif
