/*
 * Forwards each operation to the network under the id obtained at construction. The handle stores
 * no connection state of its own, so every query asks the network afresh and the answer can change
 * between two calls.
 */
#include "engine/net/connection.h"

#include "engine/net/network.h"
#include "engine/net/network_service.h"

namespace orv {

TConnection::TConnection(bool accept) : TConnection(DefaultNetwork(), accept) {}

TConnection::TConnection(TNetwork& network, bool accept)
    : network_(network), id_(network.CreateConnection(accept)) {}

TConnection::~TConnection() {
    // Runs even after Disconnect(true), when the network may already have freed this id.
    network_.DestroyConnection(id_);
}

void TConnection::Connect(TNetAddress peer, const TPublicKey& peerKey) {
    network_.Connect(id_, peer, peerKey);
}
void TConnection::Disconnect(bool freeAfter) {
    network_.Disconnect(id_, freeAfter);
}

void TConnection::SendData(const void* data, size_t length, int delayMs, TSendFlags flags) {
    network_.SendData(id_, data, length, delayMs, flags);
}

std::optional<std::vector<uint8_t>> TConnection::TakeMessage() {
    return network_.TakeMessage(id_);
}

bool TConnection::Connected() const {
    return network_.IsConnected(id_);
}

int32_t TConnection::State() const {
    // One Info call serves both the test and the value, so the connection cannot vanish between
    // them.
    auto info = network_.Info(id_);
    return info ? info->state : ConnNotRegistered;
}

std::optional<TConnectionInfo> TConnection::Info() const {
    return network_.Info(id_);
}

}  // namespace orv
