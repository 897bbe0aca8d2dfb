// The bridge from the game-server client's threads to the scripts: every
// happening becomes a (code, text) entry in the manager's receive queue, and
// once per frame, on the main thread, one entry goes to the Lua handler.
#pragma once

#include <atomic>
#include <string>

#include "base/Ref.h"

namespace fw {
class Scheduler;
}
class SocketReceiveQueue;

class SocketListener : public fw::Ref {
public:
    static SocketListener* create();
    SocketListener();
    ~SocketListener() override;

    // None detaches: the listener then drops events and delivers nothing.
    virtual void setManager(SocketReceiveQueue* manager);
    virtual void onOpen();
    virtual void onReconnectOpen();
    virtual void onReceiveNewData(std::string payload);
    virtual void onReceiveHeartBeat();
    virtual void onError(int code);
    virtual void onReconnectError(int code);
    virtual void onClose();

    // Queues an entry on the manager's receive queue; from any thread.
    void callbackLua(int code, std::string text);

    // Handler ids of the main Lua state; 0 is none. A listener owns them.
    void setFuncID(int id);
    int getFuncID() const { return _funcID; }
    void setExtFuncID(int id);
    int getExtFuncID() const { return _extFuncID; }

    // The per-frame step: delivers the oldest entry, if any.
    void dispatchResponseCallbacks(float dt);

private:
    void replaceHandler(int& slot, int id);

    // The scheduler that runs the per-frame step, kept for unscheduling.
    fw::Scheduler* _scheduler = nullptr;
    int _funcID = 0;
    int _extFuncID = 0;
    std::atomic<SocketReceiveQueue*> _manager{nullptr};
};
