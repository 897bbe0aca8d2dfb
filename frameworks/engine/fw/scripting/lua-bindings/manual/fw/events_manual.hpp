// Script handlers on the engine's event listeners: scripts create keyboard,
// touch, mouse, custom and acceleration listeners, attach Lua functions to
// their callbacks and add them with fw.EventDispatcher. A callback filled here
// hands its event to the Lua engine, which calls the function registered for
// the listener and that callback in the script handler registry.
#pragma once

#include <string>

#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"

extern "C" {
#include "lua.h"
}

namespace fw {

// A custom listener whose callback reaches the script handler registered for
// it (LISTENER_CUSTOM). Its clones reach their own copies of the handler, and
// its handlers go with it.
class LuaEventListenerCustom : public EventListenerCustom {
public:
    // Autoreleased; null when initialisation fails.
    static LuaEventListenerCustom* create(const std::string& eventName);
    ~LuaEventListenerCustom() override;
    LuaEventListenerCustom* clone() override;
};

// The same for accelerometer samples (LISTENER_ACCELERATION).
class LuaEventListenerAcceleration : public EventListenerAcceleration {
public:
    static LuaEventListenerAcceleration* create();
    ~LuaEventListenerAcceleration() override;
    LuaEventListenerAcceleration* clone() override;
};

} // namespace fw

namespace fw::luamanual {

// Files the two listener classes above under the Lua types of the classes
// they extend, so that they reach scripts as those.
void registerScriptListenerTypes();

} // namespace fw::luamanual
