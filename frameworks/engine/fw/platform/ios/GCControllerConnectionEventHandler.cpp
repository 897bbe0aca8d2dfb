/*
 * Keeps a connect and a disconnect callback and registers with the platform's controller notices
 * once. The notices reach the handler through the shared pointer, so destroying it cuts them off.
 * Registration lasts until the destructor removes the observer.
 */
#include "platform/ios/GCControllerConnectionEventHandler.h"

#include <new>

namespace fw {

namespace {
GCControllerConnectionEventHandler* s_instance = nullptr;
} // namespace

GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance()
{
    if (!s_instance) {
        s_instance = new (std::nothrow) GCControllerConnectionEventHandler();
    }
    return s_instance;
}

void GCControllerConnectionEventHandler::destroyInstance()
{
    // The shared pointer is cleared before the delete, so a notice that arrives during destruction
    // finds no handler.
    GCControllerConnectionEventHandler* handler = s_instance;
    s_instance = nullptr;
    delete handler;
}

GCControllerConnectionEventHandler::~GCControllerConnectionEventHandler()
{
    if (_observerToken != 0) {
        host::ControllerConnections::removeObserver(_observerToken);
    }
}

void GCControllerConnectionEventHandler::observerConnection(ConnectionBlock connectionBlock,
                                                            ConnectionBlock disconnectionBlock)
{
    _connectionBlock = std::move(connectionBlock);
    _disconnectionBlock = std::move(disconnectionBlock);
    // A token of 0 means not registered. Registering again would deliver each notice twice, so a
    // later call stops after replacing the callbacks.
    if (_observerToken != 0) {
        return;
    }
    // The notices find the handler through the shared pointer, so one that
    // arrives after destroyInstance reaches nobody.
    _observerToken = host::ControllerConnections::addObserver(
        [](const host::GameController& controller) {
            if (s_instance) {
                s_instance->onControllerConnected(controller);
            }
        },
        [](const host::GameController& controller) {
            if (s_instance) {
                s_instance->onControllerDisconnected(controller);
            }
        });
}

void GCControllerConnectionEventHandler::onControllerConnected(const host::GameController& controller)
{
    if (_connectionBlock) {
        // Runs a copy, because the callback may call observerConnection or destroyInstance and so
        // replace or destroy the stored one while it is running.
        ConnectionBlock block = _connectionBlock;
        block(controller);
    }
}

void GCControllerConnectionEventHandler::onControllerDisconnected(const host::GameController& controller)
{
    if (_disconnectionBlock) {
        ConnectionBlock block = _disconnectionBlock;
        block(controller);
    }
}

} // namespace fw
