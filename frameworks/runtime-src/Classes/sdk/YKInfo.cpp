#include "YKInfo.h"

namespace {

void setWhenSet(plat::Value& dict, const char* key, const YKText& text)
{
    if (text) {
        dict.set(key, *text);
    }
}

} // namespace

plat::Value YKRoleEventInfo::toDictionary() const
{
    plat::Value dict = plat::Value::dict({});
    setWhenSet(dict, "roleID", roleID);
    setWhenSet(dict, "roleName", roleName);
    setWhenSet(dict, "roleLevel", roleLevel);
    setWhenSet(dict, "roleVIPLevel", roleVIPLevel);
    setWhenSet(dict, "serverID", serverID);
    setWhenSet(dict, "serverName", serverName);
    setWhenSet(dict, "sociaty", sociaty);
    return dict;
}

plat::Value YKPayEventInfo::toDictionary() const
{
    plat::Value dict = plat::Value::dict({});
    setWhenSet(dict, "roleID", roleID);
    setWhenSet(dict, "orderID", orderID);
    setWhenSet(dict, "productID", productID);
    setWhenSet(dict, "currencyType", currencyType);
    setWhenSet(dict, "paymentType", paymentType);
    dict.set("currencyAmount", static_cast<double>(currencyAmount));
    return dict;
}
