// The scripts' WebSocket: the engine's client that is its own delegate and
// turns each notification into a call of the Lua handler the script
// registered for this object and that kind (open, message, close, error).
#pragma once

#include "network/WebSocket.h"

namespace fw {

class LuaWebSocket : public network::WebSocket, public network::WebSocket::Delegate {
public:
    // Every handler of the object goes before the client is taken down.
    ~LuaWebSocket() override;

    // The handler gets "".
    void onOpen(network::WebSocket* ws) override;
    // The handler gets a text message as one string of all its bytes and a
    // binary one as an array of byte numbers (0 to 255) from index 1.
    void onMessage(network::WebSocket* ws, const network::WebSocket::Data& data) override;
    // The handler gets "".
    void onClose(network::WebSocket* ws) override;
    // The handler gets "" (the error code is not passed on).
    void onError(network::WebSocket* ws, const network::WebSocket::ErrorCode& error) override;
};

} // namespace fw
