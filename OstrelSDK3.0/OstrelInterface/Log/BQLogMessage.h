// One record of the SDK's error and activity logs: plain fields that the log
// handle turns into a dictionary for its files and uploads. A missing text is
// not written. Failed server calls fill the fields below (type "3").
#pragma once

#include <optional>

#include "Core/CVValue.h"

namespace cv {

struct BQLogMessage {
    Text modelIDFA;      // the device's single id
    Text modelOSVersion; // the system's version
    Text url;            // the request's address
    Text postContent;    // the request body, secrets masked
    std::optional<Value> resultContent; // the reply, or {"code", "description"} of a transport error; secrets masked
    Text urlid;          // the call's URL id
    Text steps;          // the purchase step trail
    Text errorid;        // URL id and the reply's code, or the transport error's absolute code
    Text type;           // "1" crash, "2" purchase step trail, "3" failed request
    Text actionType;     // of an activity record: what the player did, as decimal text
};

} // namespace cv
