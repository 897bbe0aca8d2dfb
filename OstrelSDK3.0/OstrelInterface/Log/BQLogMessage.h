// One record of the SDK's activity, error and crash logs: plain fields that
// the log handle turns into a dictionary for its files and uploads, walking
// them in the order below. A missing text (or the text "(null)") and an
// empty stack are not written; an empty text is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/CVValue.h"

namespace cv {

struct BQLogMessage {
    Text actionType;     // of an activity record: a code in decimal or the game's event name
    Text noticeToken;    // the push token, empty when none
    Text bundleId;       // the application's bundle id, empty when none
    Text machineid;      // no writer: the common field of the same name wins in files
    Text idfa;           // the advertising id, empty when none
    Text modelIDFA;      // the device's single id
    Text deviceName;     // the device's visible name
    Text model;          // no writer: the common field of the same name wins in files
    Text systemName;     // the system's name
    Text systemVersion;  // the system's version
    Text modelOSVersion; // the system's version, of crash and failure records
    Text rect;           // the screen in points, "375x667"
    Text scale;          // the screen's scale, "2"
    Text widthdpi;       // the screen's width in pixels
    Text heigthdpi;      // the screen's height in pixels
    Text carrier;        // the mobile carrier, empty when none
    Text networkType;    // "WiFi", the radio's name, missing offline
    Text userPayMoney;
    Text userStoreOrders;
    Text url;                           // the request's address
    Text postContent;                   // the request body, secrets masked
    std::optional<Value> resultContent; // the reply, or {"code", "description"} of a transport error; secrets masked
    Text urlid;                         // the call's URL id
    Text steps;                         // the purchase step trail
    Text position;
    Text name;                      // the exception's name
    Text reason;                    // the exception's reason
    std::vector<std::string> stack; // call-stack lines
    Text errorid;                   // "80000" for crashes; for failed calls the URL id and the reply's or error's code
    Text type;                      // "1" crash, "2" purchase step trail, "3" failed request
    Text productID;
    Text price; // as the store gave it
    Text currency;
    Text receipt;
    Text cvOrderid; // the publisher's order number
    Text comeform;  // the configuration's Comefrom
    Text roleid;
    Text rolename;
    Text roleLevle;
    Text channel; // "Apple" for purchases
    Text attributionKey;
    Text appleid;
};

} // namespace cv
