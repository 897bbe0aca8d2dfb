// The edition's adapter between the platform bridge and the studio's SDK
// layer: it starts the layer, signs in and out and buys through it, and turns
// its answers into the scripts' events: LOGIN with the studio's token,
// LOGOUT with an empty text, RECHARGEEND with "SUCCESS" or "FAIL". It keeps
// no state between calls. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "IPlatform.h"
#include "sdk/YKInfo.h"
#include "sdk/YKSDK.h"

class NV_Adapter : public YKSDKDelegate, public std::enable_shared_from_this<NV_Adapter> {
public:
    // Becomes the layer's init, login and pay delegate and starts it.
    void onInitStartSDK();
    void login();
    // Signs out of the layer and the publisher, then opens the publisher's
    // sign-in again at once.
    void logout();
    // The order's JSON as a purchase; an order that is not a JSON object, or
    // whose "ServerID" is not a number, fails at once with RECHARGEEND "FAIL".
    void recharge(const std::string& order, IPlatform::Callback callback);

    // The order's JSON as a purchase request; nothing when it cannot be one.
    static std::optional<YKPayInfo> payInfoFromOrder(const std::string& order);

    void onInitSuccess(const plat::Value& info) override;
    void onInitFail(const plat::Value& info) override;
    void onLoginSuccess(const plat::Value& info) override;
    void onLoginFailed(const std::string& message) override;
    void onLogout(const std::string& message) override;
    void onPaySuccess(const std::string& message) override;
    void onPayFailed(const std::optional<std::string>& message) override;
};
