/*
 * Counts the users of one process-wide network under a mutex. The first start opens the port and
 * then runs the thread; the last stop ends the thread before it closes the socket.
 */
#include "engine/net/network_service.h"

#include <mutex>

#include "engine/net/network.h"

namespace orv {
namespace {

std::mutex& ServiceMutex() {
    static auto* m = new std::mutex;
    return *m;
}

int startCount = 0;  // guarded by ServiceMutex()

}  // namespace

TNetwork& DefaultNetwork() {
    // Never destroyed: connections held in static objects may outlive
    // everything else.
    static auto* network = new TNetwork();
    return *network;
}

void StartNetwork(uint16_t port) {
    std::lock_guard guard(ServiceMutex());
    if (startCount == 0) {
        TNetwork& n = DefaultNetwork();
        n.OpenPort(port);
        n.StartThread();
    }
    // Reached only if nothing above threw: after a failed OpenPort the count is still 0 and the
    // next start tries again.
    ++startCount;
}

void StopNetwork() {
    std::lock_guard guard(ServiceMutex());
    if (startCount > 0) --startCount;
    if (startCount == 0) {
        TNetwork& n = DefaultNetwork();
        n.StopThread();
        n.CloseSocket();
    }
}

int NetworkStartCount() {
    std::lock_guard guard(ServiceMutex());
    return startCount;
}

}  // namespace orv
