#include "Debug/BQDebugHandle.h"

#include <ctime>

#include "plat/DefaultsStore.h"

namespace cv {

const char* const BQDebugHandle::kDebugDataKey = "DebugData";

namespace {

Value entry(const Text& info)
{
    Value call = Value::dict({{"time", BQDebugHandle::date()}});
    if (info) {
        call.set("info", *info);
    }
    return call;
}

void store(const std::string& name, Value history)
{
    Value data = BQDebugHandle::getDebugData();
    data.set(name, std::move(history));
    plat::DefaultsStore& defaults = plat::DefaultsStore::standard();
    defaults.set(BQDebugHandle::kDebugDataKey, data);
    defaults.synchronize();
}

} // namespace

void BQDebugHandle::apiRuningWithName(const std::string& name, const Text& info)
{
    const Value data = getDebugData();
    const Value* stored = data.find(name);
    Value history = stored != nullptr && stored->isArray() ? *stored : Value(Value::Array());
    auto& items = history.mutableArray();
    while (items.size() >= kMaxEntries) {
        items.erase(items.begin());
    }
    items.push_back(entry(info));
    store(name, std::move(history));
}

void BQDebugHandle::apiRuningOneWithName(const std::string& name, const Text& info)
{
    store(name, Value::array({entry(info)}));
}

Value BQDebugHandle::getDebugData()
{
    std::optional<Value> stored = plat::DefaultsStore::standard().get(kDebugDataKey);
    if (stored && stored->isDict()) {
        return *stored;
    }
    return Value(Value::Dict());
}

std::string BQDebugHandle::date()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d %I:%M:%S", &local);
    return text;
}

} // namespace cv
