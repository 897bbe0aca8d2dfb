// Watches game controllers come and go and calls the two callbacks it was
// given with the controller concerned. One shared instance.
#pragma once

#include <functional>

#include "platform/linux-host/ControllerConnections.h"

namespace fw {

class GCControllerConnectionEventHandler {
public:
    using ConnectionBlock = std::function<void(const host::GameController&)>;

    static GCControllerConnectionEventHandler* getInstance();
    // Stops watching and forgets the instance; getInstance makes a new one.
    static void destroyInstance();

    // Keeps copies of both callbacks and starts watching (once; a later call
    // only replaces the callbacks).
    void observerConnection(ConnectionBlock connectionBlock, ConnectionBlock disconnectionBlock);

    void onControllerConnected(const host::GameController& controller);
    void onControllerDisconnected(const host::GameController& controller);

    GCControllerConnectionEventHandler(const GCControllerConnectionEventHandler&) = delete;
    GCControllerConnectionEventHandler& operator=(const GCControllerConnectionEventHandler&) = delete;

private:
    GCControllerConnectionEventHandler() = default;
    ~GCControllerConnectionEventHandler();

    ConnectionBlock _connectionBlock;
    ConnectionBlock _disconnectionBlock;
    int _observerToken = 0;
};

} // namespace fw
