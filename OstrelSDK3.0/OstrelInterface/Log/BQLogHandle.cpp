#include "Log/BQLogHandle.h"

#include <mutex>
#include <string>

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
    BQLogMessage record;
    record.actionType = std::to_string(code);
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
