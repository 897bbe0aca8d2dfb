// Where the SDK's screens record what the player did (opened customer
// service, bound an account ...): one activity record per action, handed to
// the activity log. The log that keeps and uploads the records installs
// itself as the sink when the SDK starts; until one is installed, records
// are dropped. Any thread.
#pragma once

#include <functional>

#include "Log/BQLogMessage.h"

namespace cv {

class BQLogHandle {
public:
    using ActivitySink = std::function<void(const BQLogMessage& record)>;

    // Activity codes the SDK's screens record.
    static constexpr unsigned kActivityCustomerService = 15;

    // A record whose actionType is the code in decimal.
    static void recordUserActivityType(unsigned code);
    static void setActivitySink(ActivitySink sink);
};

} // namespace cv
