// The program's own network: one TNetwork on a UDP socket with its thread,
// started and stopped by reference count. The lobby client's connection
// lives on it; its events go through the event manager.
#pragma once

#include <cstdint>

namespace orv {

class TNetwork;

// The process-wide network (it never goes away).
TNetwork& DefaultNetwork();

// The first start opens the socket on port (0: the system chooses) and starts
// the thread; later ones only count. Raises EError when the port is taken.
void StartNetwork(uint16_t port);
// Counts down (never below zero); at zero it stops the thread, returning once
// the thread has finished, and closes the socket.
void StopNetwork();
int NetworkStartCount();

}  // namespace orv
