/*
 * Holds one adapter for the whole process and turns the scripts' calls into calls on it, on the
 * publisher's facade and on YKSDK. The first onEnter fills the slot, and login, logout and
 * recharge pass through it afterwards. Named commands do not need the adapter: invoke parses the
 * JSON arguments, compares the command's name and calls the facade, YKSDK or both. Sharing to
 * Facebook and the server check answer later through ZQHandlerHelper, under the command's own
 * name.
 */
#include "RQPlatform.h"

#include <memory>
#include <new>

#include "NV_Adapter.h"
#include "ZQHandlerHelper.h"
#include "base/fwLog.h"
#include "editor-support/sinew/Json.h"
#include "plat/Value.h"
#include "sdk/PublisherFacade.h"
#include "sdk/YKSDK.h"

namespace {

// A function-local static is built on first use, so the slot does not depend on the order in which
// globals are initialised.
std::shared_ptr<NV_Adapter>& adapterSlot()
{
    static std::shared_ptr<NV_Adapter> adapter;
    return adapter;
}

// The parsed arguments, freed when it goes.
class Arguments {
public:
    explicit Arguments(const std::string& text) : _json(sinew::Json_create(text.c_str())) {}
    ~Arguments() { sinew::Json_dispose(_json); }
    // A copy would hold the same tree, and the second destructor would dispose of it again.
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    // A text that is not JSON, or not an object, has no members; a member
    // that is no string reads as absent.
    std::string text(const char* name, const char* fallback) const
    {
        const bool object = _json && _json->type == sinew::Json_Object;
        const char* value = object ? sinew::Json_getString(_json, name, fallback) : fallback;
        // Building a std::string from a null pointer is undefined, so a null value falls back as
        // well; fallback itself must therefore not be null.
        return value ? value : fallback;
    }

private:
    sinew::Json* _json;
};

YKRoleEventInfo roleInfo(const Arguments& arguments)
{
    YKRoleEventInfo info;
    info.userID = arguments.text("UserID", "");
    info.roleID = arguments.text("RoleID", "");
    info.roleName = arguments.text("PlayerName", "");
    // The defaults are text, as the fields are: {"RoleID":"7"} gives roleID "7", level "1", VIP
    // level "0" and empty names. invoke uses the same "1" for the level it gives the facade, so
    // both receivers agree.
    info.roleLevel = arguments.text("PlayerLevel", "1");
    info.sociaty = arguments.text("Union", "");
    info.roleVIPLevel = arguments.text("PlayerVipLevel", "0");
    info.serverName = arguments.text("ServerName", "");
    info.serverID = arguments.text("ServerID", "");
    return info;
}

// Sends {"ret":"0"} or {"ret":"1"}; ret goes into the JSON unescaped, so it must hold no quotes or
// backslashes. The event name has to equal the command, because the Lua binding registers its
// handler under that name.
void answer(const std::string& command, const char* ret)
{
    ZQHandlerHelper::getInstance()->sendEvent(command, std::string("{\"ret\":\"") + ret + "\"}");
}

} // namespace

// The reference is to the slot itself, so it turns null after resetAdapter; copy the shared_ptr to
// keep the adapter alive.
const std::shared_ptr<NV_Adapter>& RQPlatform::adapter()
{
    return adapterSlot();
}

void RQPlatform::resetAdapter()
{
    adapterSlot().reset();
}

void RQPlatform::onEnter()
{
    // A filled slot also skips the base class's onEnter, so both set-ups run once until
    // resetAdapter empties the slot.
    if (adapterSlot()) {
        return;
    }
    IOSPlatform::onEnter();
    // The slot is filled before the SDK starts, so code that asks for the adapter during the start
    // already finds it.
    adapterSlot() = std::make_shared<NV_Adapter>();
    adapterSlot()->onInitStartSDK();
}

void RQPlatform::login()
{
    if (adapterSlot()) {
        adapterSlot()->login();
    }
}

void RQPlatform::logout()
{
    if (adapterSlot()) {
        adapterSlot()->logout();
    }
}

// Without an adapter the callback is dropped uncalled, so no purchase result is sent.
void RQPlatform::recharge(const std::string& order, Callback callback)
{
    if (adapterSlot()) {
        adapterSlot()->recharge(order, std::move(callback));
    }
}

void RQPlatform::invoke(const std::string& command, const std::string& arguments, Callback)
{
    const Arguments json(arguments);
    PublisherFacade* facade = PublisherFacade::shareInstance();
    if (command == "LevelChanged") {
        const std::string level = json.text("PlayerLevel", "1");
        facade->corvanelLogEventWithName("af_level_achieved", plat::Value::dict({{"af_key", level}}));
        YKSDK::onLevelChangedEvent(roleInfo(json));
    } else if (command == "EnterGame") {
        facade->corvanelSaveRoleName(json.text("PlayerName", ""), json.text("RoleID", ""),
                                     json.text("PlayerLevel", "1"));
        YKSDK::onLoginEvent(roleInfo(json));
    } else if (command == "UserNameChanged") {
        YKSDK::onNameChangedEvent(roleInfo(json));
    } else if (command == "CreateRole") {
        facade->corvanelNewRoleName(json.text("PlayerName", ""), json.text("RoleID", ""));
        YKSDK::onCreateRoleEvent(roleInfo(json));
    } else if (command == "ShareToFB") {
        // The completion may run after invoke has returned, so it captures nothing from this call.
        facade->corvanelFacebookShareLink(json.text("url", ""), [](bool shared) {
            fw::log("%s", shared ? "success" : "fail");
            answer("ShareToFB", shared ? "0" : "1");
        });
    } else if (command == "ShareToLine") {
        facade->LineShareWithContentMessage(json.text("message", ""));
    } else if (command == "OpenCVCustomerService") {
        facade->corvanelCsWithSuperView(nullptr);
    } else if (command == "AppStoreScore") {
        facade->corvanelAPPScore();
    } else if (command == "OpenCVMemberCenter") {
        facade->corvanelMemberCenterWithSuperView(nullptr);
    } else if (command == "ServerIDVerify") {
        facade->corvanelCheckServerWithServerId(json.text("ServerID", ""),
                                                [](const plat::Value&, const plat::Value& error) {
                                                    if (!error.isNull()) {
                                                        answer("ServerIDVerify", "1");
                                                        ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::LOGOUT, "");
                                                    } else {
                                                        answer("ServerIDVerify", "0");
                                                    }
                                                });
    }
    // "FBInviteFriends" and every other command: nothing.
}

void installEditionPlatform()
{
    // With nothrow, running out of memory makes the maker return null instead of throwing.
    IPlatform::setMaker([]() -> IPlatform* { return new (std::nothrow) RQPlatform(); });
}
