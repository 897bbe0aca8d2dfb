/*
 * Carries engine events into Lua: an event record comes in, the handler registered for it is
 * looked up, its arguments go on the Lua stack and the script function runs. sendEvent and
 * handleEvent are the two entries; each picks a method by event type, which checks its record,
 * takes the handler id from ScriptHandlerMgr or from the record itself, and pushes the arguments
 * in the order the script expects. A single lazily created engine holds one retained LuaStack that
 * these calls share, so leftovers have to be cleared between them. init must have succeeded first,
 * because the methods use the stack without checking it. A result of 0 can mean that nothing was
 * called or that the script answered 0.
 */
#include "scripting/lua-bindings/manual/LuaEngine.h"

#include <cstring>
#include <new>
#include <utility>

#include "2d/Node.h"
#include "2d/core/Director.h"
#include "base/Acceleration.h"
#include "base/Event.h"
#include "base/EventCustom.h"
#include "base/NotificationCenter.h"
#include "base/Touch.h"
#include "base/fwMacros.h"

extern "C" {
#include "lua.h"
}

namespace fw {

namespace {
// Set by getInstance and cleared by the destructor, so once the engine is deleted the next
// getInstance builds a new one.
LuaEngine* s_luaEngine = nullptr;

// Bits 0 to 8 of a control event mask are examined; each stands for one handler type counted up
// from CONTROL_EVENT_0.
const int kControlEventCount = 9;

// Engine objects travel through the event records as untyped addresses of
// their Ref part.
Ref* asRef(void* object)
{
    // A cast from void* neither checks nor adjusts the address, so whoever fills a record must
    // store the object's Ref address. With several base classes, the address of another part would
    // give a wrong pointer here.
    return static_cast<Ref*>(object);
}

ScriptHandlerMgr* handlers()
{
    return ScriptHandlerMgr::getInstance();
}

int handlerFor(void* object, ScriptHandlerMgr::HandlerType type)
{
    ScriptHandlerMgr* mgr = handlers();
    // Callers read 0 as "no handler", so a missing manager looks the same as an object with
    // nothing registered.
    return mgr ? mgr->getObjectHandler(object, type) : 0;
}

// A call on the stack that runs script code, which may leave values behind:
// its answer, with the stack emptied after it.
template <class R, class... Params, class... Args>
R thenClean(LuaStack* stack, R (LuaStack::*call)(Params...), Args&&... args)
{
    // The answer is taken before clean() empties the stack. Params and Args are deduced
    // separately, so an int variable, which arrives as int&, still fits a member that takes its
    // int by value.
    const R ret = (stack->*call)(std::forward<Args>(args)...);
    stack->clean();
    return ret;
}

// Every handler call goes the same way: `push` leaves the arguments on the
// stack and answers how many (or -1 to call nothing at all), the handler runs
// with them and the stack is emptied. The handler's integer result.
template <typename Push>
int callHandler(LuaStack* stack, int handler, Push&& push)
{
    const int numArgs = push();
    // This way out skips clean(), so a pusher must decide on -1 before it pushes anything. An
    // answer of 0 is different: the handler still runs, just without arguments.
    if (numArgs < 0) {
        return 0;
    }
    const int ret = stack->executeFunctionByHandler(handler, numArgs);
    stack->clean();
    return ret;
}

// The same with the handler the registry holds for the object and type; 0,
// with nothing pushed, when there is none.
template <typename Push>
int callObjectHandler(LuaStack* stack, void* object, ScriptHandlerMgr::HandlerType type, Push&& push)
{
    // The lookup comes before the pusher runs, so an event nobody listens to costs no argument
    // building and leaves the stack untouched.
    const int handler = handlerFor(object, type);
    return handler ? callHandler(stack, handler, std::forward<Push>(push)) : 0;
}

// A name field of a fixed-size record: read up to its end, terminated or not.
std::string boundedName(const char* field, size_t capacity)
{
    // The capacity test comes first, so the byte after a completely filled field is never read. A
    // 4-byte field holding "abcd" with no terminator gives length 4; one holding "ab" and a zero
    // gives 2.
    size_t length = 0;
    while (length < capacity && field[length] != '\0') {
        ++length;
    }
    return std::string(field, length);
}
} // namespace

// Creates the engine on first use. When the allocation or init fails it returns null and the
// pointer stays null, so a later call tries again.
LuaEngine* LuaEngine::getInstance()
{
    if (!s_luaEngine) {
        s_luaEngine = new (std::nothrow) LuaEngine();
        if (s_luaEngine && !s_luaEngine->init()) {
            delete s_luaEngine; // clears the instance pointer
        }
    }
    return s_luaEngine;
}

// Unlike getInstance this never creates an engine: it answers null before the first creation and
// after the engine is deleted.
LuaEngine* LuaEngine::peekInstance()
{
    return s_luaEngine;
}

bool LuaEngine::init()
{
    // On failure _stack stays null and getInstance deletes the half-made engine, so the destructor
    // has to cope with a null stack. On success the retain here is balanced by the release there.
    _stack = LuaStack::create();
    if (!_stack) {
        return false;
    }
    _stack->retain();
    return true;
}

LuaEngine::~LuaEngine()
{
    FW_SAFE_RELEASE(_stack);
    _stack = nullptr;
    // The pointer is cleared only after the stack is released, so peekInstance still answers this
    // engine while that release runs. The comparison keeps the destruction of any other LuaEngine
    // object from dropping the shared one.
    if (s_luaEngine == this) {
        s_luaEngine = nullptr;
    }
}

void LuaEngine::removeScriptObjectByObject(Ref* object)
{
    // An object is known in two places, the Lua state and the handler registry, and both must
    // forget it. Otherwise a later object at the same address could be matched with the old one's
    // handlers, since the registry is asked by address.
    _stack->removeScriptObjectByObject(object);
    if (ScriptHandlerMgr* mgr = handlers()) {
        mgr->removeObjectAllHandlers(object);
    }
}

void LuaEngine::removeScriptHandler(int handler)
{
    _stack->removeScriptHandler(handler);
}

int LuaEngine::reallocateScriptHandler(int handler)
{
    return thenClean(_stack, &LuaStack::reallocateScriptHandler, handler);
}

int LuaEngine::executeString(const char* codes)
{
    // Values the chunk leaves on the stack are dropped by the clean-up, so the caller gets only
    // the integer result. The file and global function variants below work the same way.
    return thenClean(_stack, &LuaStack::executeString, codes);
}

int LuaEngine::executeScriptFile(const char* filename)
{
    return thenClean(_stack, &LuaStack::executeScriptFile, filename);
}

int LuaEngine::executeGlobalFunction(const char* functionName)
{
    return thenClean(_stack, &LuaStack::executeGlobalFunction, functionName);
}

bool LuaEngine::handleAssert(const char* msg)
{
    return thenClean(_stack, &LuaStack::handleAssert, msg);
}

bool LuaEngine::parseConfig(int type, const std::string& str)
{
    lua_State* L = _stack->getLuaState();
    // Looks the hook up by its global name on each call, so a script may define or replace it at
    // any time. The lookup pushes a value even when the global is missing (nil), hence the pop
    // before giving up.
    lua_getglobal(L, "__onParseConfig");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    // The arguments must lie above the function in call order, type and then text, and the 2
    // passed to executeFunction has to match them. A non-zero answer from the script counts as
    // handled.
    _stack->pushInt(type);
    _stack->pushString(str.c_str(), static_cast<int>(str.size()));
    return _stack->executeFunction(2) != 0;
}

void LuaEngine::addSearchPath(const char* path)
{
    _stack->addSearchPath(path);
}

void LuaEngine::addLuaLoader(lua_CFunction func)
{
    _stack->addLuaLoader(func);
}

int LuaEngine::reload(const char* moduleFileName)
{
    return _stack->reload(moduleFileName);
}

int LuaEngine::executeNotificationHandler(__NotificationCenter* center, const char* name)
{
    if (!center || !name) {
        return 0;
    }
    // Notification observers keep their handler ids in the center under the notification's name,
    // so ScriptHandlerMgr is not asked here.
    const int handler = center->getObserverHandlerByName(name);
    if (!handler) {
        return 0;
    }
    return callHandler(_stack, handler, [&] {
        _stack->pushString(name);
        return 1;
    });
}

int LuaEngine::executeSchedule(int handler, float dt, Node* /*node*/)
{
    // Handler id 0 stands for "none". The node is accepted for the interface but unused; the
    // script receives only the elapsed time.
    if (handler == 0) {
        return 0;
    }
    return callHandler(_stack, handler, [&] {
        _stack->pushFloat(dt);
        return 1;
    });
}

int LuaEngine::executeEvent(int handler, const char* eventName, Ref* eventSource, const char* eventSourceClassName)
{
    return callHandler(_stack, handler, [&] {
        _stack->pushString(eventName);
        // Without a source the handler gets the name alone, and its second parameter reads as nil
        // in Lua. With a source but no class name, the object is pushed under the general type
        // "fw.Ref".
        if (!eventSource) {
            return 1;
        }
        _stack->pushObject(eventSource, eventSourceClassName ? eventSourceClassName : "fw.Ref");
        return 2;
    });
}

// ---------------------------------------------------------------- sendEvent

int LuaEngine::sendEvent(ScriptEvent* evt)
{
    // The methods called below use their data pointer at once, without a null test of their own,
    // so this check is their precondition. Those behind handleEvent test it themselves.
    if (!evt || !evt->data) {
        return 0;
    }
    switch (evt->type) {
    case kNodeEvent:
        return handleNodeEvent(evt->data);
    case kMenuClickedEvent:
        return handleMenuClickedEvent(evt->data);
    case kCallFuncEvent:
        return handleCallFuncActionEvent(evt->data);
    case kScheduleEvent:
        return handleScheduler(evt->data);
    case kTouchEvent:
        return handleTouchEvent(evt->data);
    case kTouchesEvent:
        return handleTouchesEvent(evt->data);
    case kKeypadEvent:
        return handleKeypadEvent(evt->data);
    case kAccelerometerEvent:
        return handleAccelerometerEvent(evt->data);
    case kControlEvent:
        return handlerControlEvent(evt->data);
    case kCommonEvent:
        return handleCommonEvent(evt->data);
    default:
        return 0;
    }
}

int LuaEngine::handleNodeEvent(void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic->nativeObject || !basic->value) {
        return 0;
    }
    const char* name = nullptr;
    // The value points to an int with the node action. It is turned into a name before the
    // registry is asked, so an unknown action calls no handler.
    switch (*static_cast<int*>(basic->value)) {
    case kNodeOnEnter:
        name = "enter";
        break;
    case kNodeOnExit:
        name = "exit";
        break;
    case kNodeOnEnterTransitionDidFinish:
        name = "enterTransitionFinish";
        break;
    case kNodeOnExitTransitionDidStart:
        name = "exitTransitionStart";
        break;
    case kNodeOnCleanup:
        name = "cleanup";
        break;
    default:
        return 0;
    }
    return callObjectHandler(_stack, basic->nativeObject, ScriptHandlerMgr::HandlerType::NODE, [&] {
        _stack->pushString(name);
        return 1;
    });
}

int LuaEngine::handleMenuClickedEvent(void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic->nativeObject) {
        return 0;
    }
    // The script gets the tag first and the item second.
    return callObjectHandler(_stack, basic->nativeObject, ScriptHandlerMgr::HandlerType::MENU_ITEM, [&] {
        // A menu item is a node: its tag is the node's.
        auto* item = static_cast<Node*>(asRef(basic->nativeObject));
        _stack->pushInt(item->getTag());
        _stack->pushObject(item, "fw.MenuItem");
        return 2;
    });
}

int LuaEngine::handleCallFuncActionEvent(void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic->nativeObject) {
        return 0;
    }
    return callObjectHandler(_stack, basic->nativeObject, ScriptHandlerMgr::HandlerType::CALL_FUNC, [&] {
        // A missing node does not cancel the call: the pusher answers 0, not -1, so the function
        // runs without arguments.
        if (!basic->value) {
            return 0;
        }
        _stack->pushObject(asRef(basic->value), "fw.Node");
        return 1;
    });
}

int LuaEngine::handleScheduler(void* data)
{
    auto* schedule = static_cast<SchedulerScriptData*>(data);
    if (schedule->handler == 0) {
        return 0;
    }
    // The record carries the handler id itself, so no object or registry lookup is involved.
    return callHandler(_stack, schedule->handler, [&] {
        _stack->pushFloat(schedule->elapse);
        return 1;
    });
}

// The name is the action code's index in the list: 0 gives "began" and 3 gives "cancelled", so the
// order must follow the codes. For 4 or -1 it returns false with nothing pushed, which lets the
// callers answer -1 to callHandler.
bool LuaEngine::pushTouchActionName(int action)
{
    static const char* const kNames[] = {"began", "moved", "ended", "cancelled"};
    if (action < 0 || action > 3) {
        return false;
    }
    _stack->pushString(kNames[action]);
    return true;
}

int LuaEngine::handleTouchEvent(void* data)
{
    auto* touchData = static_cast<TouchScriptData*>(data);
    if (!touchData->nativeObject || !touchData->touch) {
        return 0;
    }
    return callObjectHandler(_stack, touchData->nativeObject, ScriptHandlerMgr::HandlerType::LAYER_TOUCHES, [&] {
        // The name goes first, both because the script expects it there and because an unknown
        // action can then be refused while the stack is still untouched. The handler sees name, x,
        // y.
        if (!pushTouchActionName(touchData->actionType)) {
            return -1;
        }
        const Vec2 pt = Director::getInstance()->convertToGL(touchData->touch->getLocationInView());
        _stack->pushFloat(pt.x);
        _stack->pushFloat(pt.y);
        return 3;
    });
}

int LuaEngine::handleTouchesEvent(void* data)
{
    auto* touchesData = static_cast<TouchesScriptData*>(data);
    if (!touchesData->nativeObject || touchesData->touches.empty()) {
        return 0;
    }
    return callObjectHandler(_stack, touchesData->nativeObject, ScriptHandlerMgr::HandlerType::LAYER_TOUCHES, [&] {
        if (!pushTouchActionName(touchesData->actionType)) {
            return -1;
        }
        lua_State* L = _stack->getLuaState();
        Director* director = Director::getInstance();
        // The touches travel as one flat array of x, y, id triples. Touches at (10, 20) with id 0
        // and (30, 40) with id 1 become {10, 20, 0, 30, 40, 1}, so a script steps through it by
        // three.
        lua_newtable(L);
        int index = 1;
        for (Touch* touch : touchesData->touches) {
            if (!touch) {
                // index moves only when a value is stored, so a null touch leaves no gap in the
                // array. If all of them are null, the handler still runs with an empty table.
                continue;
            }
            const Vec2 pt = director->convertToGL(touch->getLocationInView());
            // With the value on top the table lies at -2, and rawseti pops the value again, so the
            // table is back on top for the next one.
            lua_pushnumber(L, pt.x);
            lua_rawseti(L, -2, index++);
            lua_pushnumber(L, pt.y);
            lua_rawseti(L, -2, index++);
            lua_pushinteger(L, touch->getID());
            lua_rawseti(L, -2, index++);
        }
        return 2;
    });
}

int LuaEngine::handleKeypadEvent(void* data)
{
    auto* keypad = static_cast<KeypadScriptData*>(data);
    if (!keypad->nativeObject) {
        return 0;
    }
    // Only back and menu have names; a call without its name argument would
    // hand the handler whatever lies below on the stack.
    const char* name = nullptr;
    switch (keypad->actionType) {
    case 6:
        name = "backClicked";
        break;
    case 18:
        name = "menuClicked";
        break;
    default:
        return 0;
    }
    return callObjectHandler(_stack, keypad->nativeObject, ScriptHandlerMgr::HandlerType::LAYER_KEYPAD, [&] {
        _stack->pushString(name);
        return 1;
    });
}

int LuaEngine::handleAccelerometerEvent(void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic->nativeObject || !basic->value) {
        return 0;
    }
    // Four arguments, x, y, z and timestamp, each narrowed to float. The event object is not
    // passed; handleEventAcc serves the listeners that get it.
    return callObjectHandler(_stack, basic->nativeObject, ScriptHandlerMgr::HandlerType::LAYER_ACCELEROMETER, [&] {
        auto* acc = static_cast<Acceleration*>(basic->value);
        _stack->pushFloat(static_cast<float>(acc->x));
        _stack->pushFloat(static_cast<float>(acc->y));
        _stack->pushFloat(static_cast<float>(acc->z));
        _stack->pushFloat(static_cast<float>(acc->timestamp));
        return 4;
    });
}

int LuaEngine::handlerControlEvent(void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic->nativeObject || !basic->value) {
        return 0;
    }
    // A mask may name several events, and each set bit runs its own handler. With 5, bits 0 and 2
    // are set, so the handlers for CONTROL_EVENT_0 and the type two above it run, lowest first.
    // The mask is copied before any script runs.
    const int events = *static_cast<int*>(basic->value);
    int ret = 0;
    for (int bit = 0; bit < kControlEventCount; ++bit) {
        if ((events & (1 << bit)) == 0) {
            continue;
        }
        // The addition relies on the nine control handler types having consecutive values in the
        // enum.
        const auto type = static_cast<ScriptHandlerMgr::HandlerType>(
            static_cast<int>(ScriptHandlerMgr::HandlerType::CONTROL_EVENT_0) + bit);
        const int handler = handlerFor(basic->nativeObject, type);
        if (!handler) {
            continue;
        }
        // Each handler receives the whole mask, not just its own bit. Only the answer of the last
        // handler that ran is returned; earlier ones are overwritten.
        ret = callHandler(_stack, handler, [&] {
            _stack->pushObject(asRef(basic->nativeObject), "fw.Ref");
            _stack->pushInt(events);
            return 2;
        });
    }
    return ret;
}

int LuaEngine::handleCommonEvent(void* data)
{
    auto* common = static_cast<CommonScriptData*>(data);
    if (common->handler == 0) {
        return 0;
    }
    return callHandler(_stack, common->handler, [&] {
        // sizeof gives the capacity only because the name fields are arrays inside the record;
        // turned into pointers, they would yield the pointer size and cut names short.
        const std::string name = boundedName(common->eventName, sizeof(common->eventName));
        _stack->pushString(name.c_str(), static_cast<int>(name.size()));
        if (!common->eventSource) {
            return 1;
        }
        const std::string className = boundedName(common->eventSourceClassName, sizeof(common->eventSourceClassName));
        // An empty class name falls back to "fw.Ref". className must stay a named local here,
        // since pushObject is given a pointer into it.
        _stack->pushObject(asRef(common->eventSource), className.empty() ? "fw.Ref" : className.c_str());
        return 2;
    });
}

// ---------------------------------------------------------------- handleEvent

int LuaEngine::handleEvent(ScriptHandlerMgr::HandlerType type, void* data)
{
    using T = ScriptHandlerMgr::HandlerType;
    // The table view types that need an answer from the script are absent here and give 0; they go
    // through the overload that takes a result reader.
    switch (type) {
    case T::SCROLLVIEW_SCROLL:
    case T::SCROLLVIEW_ZOOM:
    case T::TABLECELL_TOUCHED:
    case T::TABLECELL_HIGHLIGHT:
    case T::TABLECELL_UNHIGHLIGHT:
    case T::TABLECELL_WILL_RECYCLE:
        return handleTableViewEvent(type, data);
    case T::ASSETS_PROGRESS:
    case T::ASSETS_SUCCESS:
    case T::ASSETS_ERROR:
        return handleAssetsManagerEvent(type, data);
    case T::ARMATURE_EVENT:
        return handleArmatureWrapper(type, data);
    case T::LISTENER_ACCELERATION:
        return handleEventAcc(data);
    case T::LISTENER_CUSTOM:
        return handleEventCustom(data);
    case T::KEYBOARD_PRESSED:
    case T::KEYBOARD_RELEASED:
        return handleEventKeyboard(type, data);
    case T::TOUCH_BEGAN:
    case T::TOUCH_MOVED:
    case T::TOUCH_ENDED:
    case T::TOUCH_CANCELLED:
        return handleEventTouch(type, data);
    case T::TOUCHES_BEGAN:
    case T::TOUCHES_MOVED:
    case T::TOUCHES_ENDED:
    case T::TOUCHES_CANCELLED:
        return handleEventTouches(type, data);
    case T::MOUSE_DOWN:
    case T::MOUSE_UP:
    case T::MOUSE_MOVE:
    case T::MOUSE_SCROLL:
        return handleEventMouse(type, data);
    default:
        return 0;
    }
}

int LuaEngine::handleEvent(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                           const std::function<void(lua_State*, int)>& func)
{
    using T = ScriptHandlerMgr::HandlerType;
    // Only these three types ask the script for values, which func reads from the Lua stack. Other
    // types answer 0 here, even if the overload above accepts them.
    switch (type) {
    case T::TABLECELL_SIZE_FOR_INDEX:
    case T::TABLECELL_AT_INDEX:
    case T::TABLEVIEW_CELL_COUNT:
        return handleTableViewEvent(type, data, numResults, func);
    default:
        return 0;
    }
}

int LuaEngine::handleTableViewEvent(ScriptHandlerMgr::HandlerType type, void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) {
        return 0;
    }
    return callObjectHandler(_stack, basic->nativeObject, type, [&] {
        auto* record = static_cast<TableViewHandlerData*>(basic->value);
        Ref* view = asRef(basic->nativeObject);
        // Scroll and zoom concern the whole view, so record->value is not looked at for them. The
        // other types need a cell there, and its absence is noticed before anything is pushed, as
        // -1 requires.
        switch (type) {
        case ScriptHandlerMgr::HandlerType::SCROLLVIEW_SCROLL:
        case ScriptHandlerMgr::HandlerType::SCROLLVIEW_ZOOM:
            _stack->pushObject(view, "fw.TableView");
            return 1;
        default:
            if (!record->value) {
                return -1;
            }
            _stack->pushObject(view, "fw.TableView");
            _stack->pushObject(asRef(record->value), "fw.TableViewCell");
            return 2;
        }
    });
}

int LuaEngine::handleTableViewEvent(ScriptHandlerMgr::HandlerType type, void* data, int numResults,
                                    const std::function<void(lua_State*, int)>& func)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    // numResults only opens the way: it must be positive, but the number of results asked for is
    // set by the type below. A size request passed with 1 still asks for 2.
    if (numResults <= 0 || !basic || !basic->nativeObject || !basic->value) {
        return 0;
    }
    const int handler = handlerFor(basic->nativeObject, type);
    if (!handler) {
        return 0;
    }
    auto* record = static_cast<TableViewHandlerData*>(basic->value);
    Ref* view = asRef(basic->nativeObject);
    int numArgs = 1;
    int asked = 1;
    switch (type) {
    case ScriptHandlerMgr::HandlerType::TABLECELL_SIZE_FOR_INDEX:
    case ScriptHandlerMgr::HandlerType::TABLECELL_AT_INDEX:
        if (!record->value) {
            return 0;
        }
        _stack->pushObject(view, "fw.TableView");
        // The value must point to a long long, because the cell index is read at that width; the
        // address of an int would be read past its end.
        _stack->pushLong(*static_cast<long long*>(record->value));
        numArgs = 2;
        asked = type == ScriptHandlerMgr::HandlerType::TABLECELL_SIZE_FOR_INDEX ? 2 : 1;
        break;
    default:
        _stack->pushObject(view, "fw.TableView");
        break;
    }
    // callHandler does not fit here, as it has no way to pass a result count or the reader. The
    // return value is whatever executeFunction reports, while the script's results go to func.
    return _stack->executeFunction(handler, numArgs, asked, func);
}

int LuaEngine::handleAssetsManagerEvent(ScriptHandlerMgr::HandlerType type, void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) {
        return 0;
    }
    return callObjectHandler(_stack, basic->nativeObject, type, [&] {
        // Success has nothing to report, so its handler runs with no arguments; progress and error
        // handlers get the record's integer.
        if (type == ScriptHandlerMgr::HandlerType::ASSETS_SUCCESS) {
            return 0;
        }
        _stack->pushInt(static_cast<AssetsManagerHandlerData*>(basic->value)->value);
        return 1;
    });
}

int LuaEngine::handleArmatureWrapper(ScriptHandlerMgr::HandlerType type, void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) {
        return 0;
    }
    const int handler = handlerFor(basic->nativeObject, type);
    if (!handler) {
        return 0;
    }
    auto* wrapper = static_cast<ArmatureHandlerData*>(basic->value);
    callHandler(_stack, handler, [&] {
        if (!wrapper->eventData) {
            return -1;
        }
        // eventType alone tells what eventData points to, so the two must be set together: a
        // movement or frame structure, or for FILE_ASYNC a bare float. A type without a case calls
        // nothing.
        switch (wrapper->eventType) {
        case ArmatureHandlerData::MOVEMENT_EVENT: {
            auto* movement = static_cast<ArmatureMovementData*>(wrapper->eventData);
            _stack->pushObject(movement->objTarget, "atl.Armature");
            _stack->pushInt(movement->movementType);
            _stack->pushString(movement->movementID.c_str(), static_cast<int>(movement->movementID.size()));
            return 3;
        }
        case ArmatureHandlerData::FRAME_EVENT: {
            auto* frame = static_cast<ArmatureFrameData*>(wrapper->eventData);
            _stack->pushObject(frame->objTarget, "atl.Bone");
            _stack->pushString(frame->frameEventName.c_str(), static_cast<int>(frame->frameEventName.size()));
            _stack->pushInt(frame->originFrameIndex);
            _stack->pushInt(frame->currentFrameIndex);
            return 4;
        }
        case ArmatureHandlerData::FILE_ASYNC:
            _stack->pushFloat(*static_cast<float*>(wrapper->eventData));
            return 1;
        default:
            return -1;
        }
    });
    // Armature events answer nothing, and leave the stack empty either way.
    _stack->clean();
    return 0;
}

int LuaEngine::handleEventAcc(void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) {
        return 0;
    }
    auto* record = static_cast<AccelerationHandlerData*>(basic->value);
    if (!record->acc) {
        return 0;
    }
    return callObjectHandler(_stack, basic->nativeObject, ScriptHandlerMgr::HandlerType::LISTENER_ACCELERATION, [&] {
        lua_State* L = _stack->getLuaState();
        // The event comes first, then x, y, z and timestamp, which makes five arguments. The
        // numbers go straight to Lua without the cast to float that handleAccelerometerEvent
        // makes.
        _stack->pushObject(record->event, "fw.Event");
        lua_pushnumber(L, record->acc->x);
        lua_pushnumber(L, record->acc->y);
        lua_pushnumber(L, record->acc->z);
        lua_pushnumber(L, record->acc->timestamp);
        return 5;
    });
}

int LuaEngine::handleEventCustom(void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) {
        return 0;
    }
    return callObjectHandler(_stack, basic->nativeObject, ScriptHandlerMgr::HandlerType::LISTENER_CUSTOM, [&] {
        // Here the value is the event itself, not a record holding one. It is cast directly from
        // void*, so it must have been stored as an EventCustom address, not as its Ref part.
        _stack->pushObject(static_cast<EventCustom*>(basic->value), "fw.EventCustom");
        return 1;
    });
}

int LuaEngine::handleEventKeyboard(ScriptHandlerMgr::HandlerType type, void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) {
        return 0;
    }
    return callObjectHandler(_stack, basic->nativeObject, type, [&] {
        auto* record = static_cast<KeyboardHandlerData*>(basic->value);
        // The key code comes before the event. Pressed and released differ only in the type used
        // for the lookup, so a script tells them apart by the handler it registered.
        _stack->pushInt(record->keyCode);
        _stack->pushObject(record->event, "fw.Event");
        return 2;
    });
}

int LuaEngine::handleEventTouch(ScriptHandlerMgr::HandlerType type, void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) {
        return 0;
    }
    auto* record = static_cast<TouchHandlerData*>(basic->value);
    if (!record->touch || !record->event) {
        return 0;
    }
    // Each touch phase has a handler type of its own, so no action name is passed, unlike the
    // layer touches in handleTouchEvent where one handler serves all phases.
    return callObjectHandler(_stack, basic->nativeObject, type, [&] {
        _stack->pushObject(record->touch, "fw.Touch");
        _stack->pushObject(record->event, "fw.Event");
        return 2;
    });
}

int LuaEngine::handleEventTouches(ScriptHandlerMgr::HandlerType type, void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) {
        return 0;
    }
    auto* record = static_cast<TouchesHandlerData*>(basic->value);
    if (!record->event || record->touches.empty()) {
        return 0;
    }
    return callObjectHandler(_stack, basic->nativeObject, type, [&] {
        lua_State* L = _stack->getLuaState();
        lua_newtable(L);
        int index = 1;
        // Null touches are skipped without a gap: A, null, B arrives as {A, B} at indices 1 and 2.
        // The rawseti at -2 counts on pushObject leaving exactly one value above the table.
        for (Touch* touch : record->touches) {
            if (!touch) {
                continue;
            }
            _stack->pushObject(touch, "fw.Touch");
            lua_rawseti(L, -2, index++);
        }
        _stack->pushObject(record->event, "fw.Event");
        return 2;
    });
}

int LuaEngine::handleEventMouse(ScriptHandlerMgr::HandlerType type, void* data)
{
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) {
        return 0;
    }
    auto* record = static_cast<MouseHandlerData*>(basic->value);
    if (!record->event) {
        return 0;
    }
    // The mouse handler gets only the event; which action happened shows in the type it was
    // registered for.
    return callObjectHandler(_stack, basic->nativeObject, type, [&] {
        _stack->pushObject(record->event, "fw.Event");
        return 1;
    });
}

} // namespace fw
