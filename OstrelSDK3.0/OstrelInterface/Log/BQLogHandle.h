// Where the SDK's screens record what the player did (opened customer
// service, bound an account ...): one activity record per action, handed to
// the activity log. The log that keeps and uploads the records installs
// itself as the sink when the SDK starts; until one is installed, records
// are dropped. Any thread.
#pragma once

#include <functional>
#include <string>

#include "Log/BQLogMessage.h"

namespace cv {

class BQLogHandle {
public:
    using ActivitySink = std::function<void(const BQLogMessage& record)>;

    // Activity codes the SDK's screens record.
    static constexpr unsigned kActivitySDKLaunch = 1;
    static constexpr unsigned kActivityCustomerService = 15;
    static constexpr unsigned kActivityRoleCreated = 20;
    static constexpr unsigned kActivityLogout = 21;
    static constexpr unsigned kActivityRoleSaved = 23;
    static constexpr unsigned kActivityAppLaunch = 31;
    static constexpr unsigned kActivityBecameActive = 32;

    // A record whose actionType is the code in decimal.
    static void recordUserActivityType(unsigned code);
    // A record whose actionType is the game's own event name.
    static void recordUserActivity(const std::string& name);
    // A purchase of the price (a decimal text) in the currency ("USD" when
    // none is given), told to the outside clients only; no record.
    static void payEventWithPriceCurrency(const std::string& price, const Text& currency);
    static void setActivitySink(ActivitySink sink);
};

} // namespace cv
