/*
 * Gives each event the name it is signalled under; only error events carry their own text in it.
 */
#include "engine/net/net_types.h"

namespace orv {

std::string NetEventName(const TNetEvent& event) {
    switch (event.kind) {
        case TNetEventKind::Connected:
            return "NET\\Conn\\Connected";
        case TNetEventKind::Rejected:
            return "NET\\Conn\\ConnectionRejected";
        case TNetEventKind::Message:
            return "NET\\Conn\\UserMsg";
        case TNetEventKind::Closed:
            return "Net\\Conn\\ConnectionClosed";
        case TNetEventKind::Broken:
            return "NET\\Conn\\ConnectionBroken";
        case TNetEventKind::Error:
            return "Net\\Error\\" + event.text;
    }
    // Reached only if kind holds a value outside the enumeration, which is then named like an
    // error.
    return "Net\\Error\\" + event.text;
}

}  // namespace orv
