/*
 * Passes sign-in, sign-out and purchases down to the studio's SDK layer and turns its answers into
 * events for the scripts. A purchase runs from the order's JSON through payInfoFromOrder to
 * YKSDK::pay, and its outcome returns through onPaySuccess or onPayFailed. Those answers reach
 * this object only once onInitStartSDK has set it as delegate. Failures of init and sign-in end in
 * the log and send no event.
 */
#include "NV_Adapter.h"

#include "Core/CVJson.h"
#include "ZQHandlerHelper.h"
#include "base/fwLog.h"
#include "sdk/PublisherFacade.h"

namespace {

void takeText(const plat::Value& order, const char* key, YKText& field)
{
    if (const std::string* text = order.findString(key)) {
        field = *text;
    }
}

} // namespace

void NV_Adapter::onInitStartSDK()
{
    // The delegates are set before initSDK so that an answer given during that call finds them.
    // They are weak, so a shared_ptr must own this adapter and keep it alive.
    YKSDK::setInitDelegate(weak_from_this());
    YKSDK::setLoginDelegate(weak_from_this());
    YKSDK::setPayDelegate(weak_from_this());
    YKSDK::initSDK();
}

void NV_Adapter::login()
{
    YKSDK::login();
}

void NV_Adapter::logout()
{
    YKSDK::logout();
    PublisherFacade::shareInstance()->corvanelLogout();
    YKSDK::login();
}

std::optional<YKPayInfo> NV_Adapter::payInfoFromOrder(const std::string& order)
{
    std::optional<plat::Value> parsed = cv::parseJson(order);
    if (!parsed || !parsed->isDict()) {
        return std::nullopt;
    }
    // A missing ServerID is accepted and leaves info.serverID as constructed; one that is present
    // but not a number, such as the text "7", rejects the whole order.
    const plat::Value* serverId = parsed->find("ServerID");
    if (serverId && !(serverId->isInteger() || serverId->isReal())) {
        return std::nullopt;
    }
    YKPayInfo info;
    takeText(*parsed, "UserID", info.userID);
    takeText(*parsed, "PlayerID", info.roleID);
    takeText(*parsed, "OrderID", info.orderID);
    takeText(*parsed, "ProductID", info.productID);
    takeText(*parsed, "ProductName", info.productName);
    takeText(*parsed, "NotifyUrl", info.notifyURL);
    // Unlike ServerID, a Price of another type does not reject the order; the amount keeps its
    // initial value.
    if (const plat::Value* price = parsed->find("Price"); price && (price->isInteger() || price->isReal())) {
        // Read as the number it is: a float would send 0.99 as 0.9900000095.
        info.amount = price->doubleValue();
    }
    if (serverId) {
        // 7 gives "7", 7.5 "7.5": the shortest text of the number.
        info.serverID = serverId->description();
    }
    return info;
}

void NV_Adapter::recharge(const std::string& order, IPlatform::Callback)
{
    std::optional<YKPayInfo> info = payInfoFromOrder(order);
    if (!info) {
        fw::log("recharge: the order is not a JSON object with a numeric ServerID");
        // The scripts get the same event as for a purchase the layer refuses, sent before recharge
        // returns.
        onPayFailed(std::nullopt);
        return;
    }
    YKSDK::pay(*info);
}

void NV_Adapter::onInitSuccess(const plat::Value& info)
{
    fw::log("onInitSuccess:%s", info.description().c_str());
}

void NV_Adapter::onInitFail(const plat::Value& info)
{
    fw::log("onInitFail:%s", info.description().c_str());
}

void NV_Adapter::onLoginSuccess(const plat::Value& info)
{
    // The token is the player's session at the studio: kept out of the log.
    fw::log("onLoginSuccess:{UserId = %s}", info.findString("UserId") ? info.findString("UserId")->c_str() : "");
    const std::string* token = info.findString("Token");
    // The layer's UserId is only logged: uid and openid go out empty, and platformId is empty too
    // when PartnerID was never set.
    const plat::Value login = plat::Value::dict({{"uid", ""},
                                                 {"openid", ""},
                                                 {"token", token ? *token : std::string()},
                                                 {"platformId", IPlatform::getInstance()->getConfigItem("PartnerID")}});
    ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::LOGIN, cv::writeJson(login).value_or("{}"));
}

void NV_Adapter::onLoginFailed(const std::string& message)
{
    fw::log("onLoginFailed:%s", message.c_str());
}

void NV_Adapter::onLogout(const std::string& message)
{
    fw::log("onLogout:%s", message.c_str());
    // The data is empty here, while IPlatform::logout sends a JSON object with the same event, so
    // a handler serving both must accept either.
    ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::LOGOUT, "");
}

void NV_Adapter::onPaySuccess(const std::string&)
{
    ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::RECHARGEEND, "SUCCESS");
}

void NV_Adapter::onPayFailed(const std::optional<std::string>&)
{
    ZQHandlerHelper::getInstance()->sendEvent(ZQEvent::RECHARGEEND, "FAIL");
}
