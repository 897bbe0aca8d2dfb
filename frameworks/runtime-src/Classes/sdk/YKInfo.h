// The studio SDK layer's value objects: a purchase request, a role event and
// a payment event, as the edition fills them from the scripts' JSON. A text
// field may be unset (nothing), which differs from an empty text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plat/Value.h"

using YKText = std::optional<std::string>;

struct YKPayInfo {
    YKText userID;
    YKText orderID;
    YKText productID;
    YKText productName;
    int32_t productCount = 0;
    double amount = 0;
    YKText productDes;
    YKText roleID;
    YKText roleName;
    YKText channelType;
    YKText extraInfo;
    YKText serverID;
    YKText serverName;
    YKText notifyURL;
};

struct YKRoleEventInfo {
    YKText userID;
    YKText roleID;
    YKText roleName;
    YKText roleLevel;
    YKText roleVIPLevel;
    YKText serverID;
    YKText serverName;
    YKText sociaty; // the role's union

    // "roleID", "roleName", "roleLevel", "roleVIPLevel", "serverID",
    // "serverName" and "sociaty", each only when set; never the user id.
    plat::Value toDictionary() const;
};

struct YKPayEventInfo {
    YKText roleID;
    YKText orderID;
    YKText productID;
    YKText currencyType;
    YKText paymentType;
    float currencyAmount = 0;

    // The five texts, each only when set, and always "currencyAmount".
    plat::Value toDictionary() const;
};
