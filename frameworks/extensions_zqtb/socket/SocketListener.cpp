/*
 * Turns connection events into coded entries and hands them to Lua. The event methods run on
 * whichever thread notices the event and only queue through callbackLua;
 * dispatchResponseCallbacks, run by the scheduler, takes entries out again and calls the handler.
 * The manager pointer links both halves and is atomic, because it is cleared while other threads
 * may still report.
 */
#include "SocketListener.h"

#include <cstdint>
#include <new>
#include <utility>

#include "2d/core/Director.h"
#include "SocketManager.h"
#include "SocketMessage.h"
#include "base/Scheduler.h"
#include "base/fwCreate.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace {

// Null without an engine; handlers are then neither removed nor called.
fw::LuaStack* mainStack()
{
    fw::LuaEngine* engine = fw::LuaEngine::peekInstance();
    return engine ? engine->getLuaStack() : nullptr;
}

} // namespace

SocketListener* SocketListener::create()
{
    return fw::createAutoreleased<SocketListener>();
}

SocketListener::SocketListener() : _scheduler(fw::Director::getInstance()->getScheduler())
{
    // The reference keeps the scheduler alive until the destructor has unscheduled this object.
    _scheduler->retain();
    _scheduler->schedule(FW_SCHEDULE_SELECTOR(SocketListener::dispatchResponseCallbacks), this, 0.0f, false);
}

SocketListener::~SocketListener()
{
    _scheduler->unscheduleAllForTarget(this);
    _scheduler->release();
    replaceHandler(_funcID, 0);
    replaceHandler(_extFuncID, 0);
}

void SocketListener::replaceHandler(int& slot, int id)
{
    // Setting the id already held must not remove it, or the slot would name a handler that is
    // gone. Passing 0 just drops the old one.
    if (slot != 0 && slot != id) {
        if (fw::LuaStack* stack = mainStack()) {
            stack->removeScriptHandler(slot);
        }
    }
    slot = id;
}

void SocketListener::setFuncID(int id)
{
    replaceHandler(_funcID, id);
}

void SocketListener::setExtFuncID(int id)
{
    replaceHandler(_extFuncID, id);
}

void SocketListener::setManager(SocketReceiveQueue* manager)
{
    _manager.store(manager);
}

void SocketListener::callbackLua(int code, std::string text)
{
    // Loaded once into a local, so the test and the call use the same pointer.
    if (SocketReceiveQueue* manager = _manager.load()) {
        manager->addMessageToReceiveQueue(SocketMessage{code, std::move(text)});
    }
}

void SocketListener::onOpen()
{
    callbackLua(1, "open");
}

void SocketListener::onReconnectOpen()
{
    callbackLua(6, "reconnectOpen");
}

void SocketListener::onReceiveNewData(std::string payload)
{
    callbackLua(2, std::move(payload));
}

void SocketListener::onReceiveHeartBeat()
{
    callbackLua(100, "heart beat");
}

void SocketListener::onError(int code)
{
    callbackLua(3, "onError code=" + std::to_string(code));
}

void SocketListener::onReconnectError(int code)
{
    callbackLua(7, "onReconnectError code=" + std::to_string(code));
}

void SocketListener::onClose()
{
    callbackLua(4, "onClose");
}

void SocketListener::dispatchResponseCallbacks(float)
{
    SocketReceiveQueue* manager = _manager.load();
    if (!manager) {
        return;
    }
    const SocketMessage entry = manager->getAndRemoveMessageFromReceiveQueue();
    fw::LuaStack* stack = mainStack();
    // An empty queue yields an entry with empty text, which ends the step here.
    if (entry.text.empty() || !stack) {
        return;
    }
    // Texts reach the scripts as C strings: cut at the first zero byte.
    if (_funcID != 0) {
        // This handler takes precedence: the extended one is called only while _funcID is 0.
        stack->pushInt(entry.code);
        stack->pushString(entry.text.c_str());
        stack->executeFunctionByHandler(_funcID, 2);
    } else if (_extFuncID != 0) {
        stack->pushInt(entry.code);
        if (entry.code == 2 && entry.text.size() >= 4) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(entry.text.data());
            // Data starts with a little-endian id: bytes 2A 01 00 00 give 298, and four FF bytes
            // reach the script as -1. With exactly four bytes, the text behind the id is the empty
            // string.
            const uint32_t id = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
            stack->pushInt(static_cast<int32_t>(id));
            stack->pushString(entry.text.c_str() + 4);
        } else {
            // Anything but data, and data too short to hold an id.
            stack->pushNil();
            // The nil fills the place of the id, so the handler gets three arguments in both
            // cases.
            stack->pushString(entry.text.c_str());
        }
        stack->executeFunctionByHandler(_extFuncID, 3);
    }
}
