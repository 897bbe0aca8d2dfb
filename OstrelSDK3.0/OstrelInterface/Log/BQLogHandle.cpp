#include "Log/BQLogHandle.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "Foundation/BQParameters.h"
#include "plat/OutsideClients.h"

namespace cv {

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

BQLogHandle::ActivitySink& activitySink()
{
    static BQLogHandle::ActivitySink sink;
    return sink;
}

} // namespace

void BQLogHandle::recordUserActivityType(unsigned code)
{
    recordUserActivity(std::to_string(code));
}

void BQLogHandle::payEventWithPriceCurrency(const std::string& price, const Text& currency)
{
    const std::string code = currency && !currency->empty() ? *currency : std::string("USD");
    const double amount = std::strtod(price.c_str(), nullptr);
    plat::OutsideClients::record(plat::OutsideClient::Attribution, "trackEvent", "purchase",
                                 Value::dict({{"af_revenue", amount}, {"af_currency", code}}));
    plat::OutsideClients::record(plat::OutsideClient::SocialNetwork, "logPurchase", std::string(),
                                 Value::dict({{"amount", amount}, {"currency", code}}));
    if (BQParameters::useFirebase()) {
        plat::OutsideClients::record(plat::OutsideClient::AppAnalytics, "logEvent", "add_payment_info",
                                     Value::dict({{"currency", code}, {"price", price}}));
    }
}

void BQLogHandle::recordUserActivity(const std::string& name)
{
    BQLogMessage record;
    record.actionType = name;
    ActivitySink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = activitySink();
    }
    if (sink) {
        sink(record);
    }
}

void BQLogHandle::setActivitySink(ActivitySink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    activitySink() = std::move(sink);
}

} // namespace cv
