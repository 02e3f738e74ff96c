// TConnection: the caller's handle of one reliable connection. It creates the
// connection in a network's table and frees it when it goes away (unless the
// network freed it already after Disconnect(true)). Events name it by Id().
// The network must outlive its handles.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/net/net_types.h"
#include "engine/net/session_crypto.h"

namespace orv {

class TNetwork;

class TConnection {
public:
    // On DefaultNetwork(). EError "Too many connections" when 4000 are live.
    explicit TConnection(bool accept = false);
    TConnection(TNetwork& network, bool accept = false);
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    TConnectionId Id() const { return id_; }
    TNetwork& Network() const { return network_; }

    // To the peer whose public key is peerKey.
    void Connect(TNetAddress peer, const TPublicKey& peerKey);
    void Disconnect(bool freeAfter = false);
    // SendPrivate keeps the message's bytes out of the log.
    void SendData(const void* data, size_t length, int delayMs = 0, TSendFlags flags = SendNormal);
    std::optional<std::vector<uint8_t>> TakeMessage();

    bool Connected() const;
    int32_t State() const;  // ConnNotRegistered once the network freed it
    std::optional<TConnectionInfo> Info() const;

private:
    TNetwork& network_;
    TConnectionId id_;
};

}  // namespace orv
