/*
 * Records calls by name in the standard user defaults and answers questions about a fixed table of
 * names. Both recorders build an entry stamped with the current time and hand the name's new
 * history to storeHistory, which reads the whole dictionary back, replaces that one name and
 * writes the result out. No copy is held between calls, so the defaults are the only state. The
 * table decides row order, detail text and the required mark, but recording does not check names
 * against it.
 */
#include "Debug/BQDebugHandle.h"

#include <ctime>

#include "plat/DefaultsStore.h"

namespace cv {

const char* const BQDebugHandle::kDebugDataKey = "DebugData";

namespace {

struct EntryPoint {
    const char* name;
    const char* detail; // null: none
    bool required;
};

// The window's rows, in order.
const EntryPoint kEntryPoints[] = {
    {"BQ_UserInfo_Debug", "SDK 本地数据", true},
    {"BQ_Start", "SKD初始化接口", true},
    {"BQ_CheckServer", "校验接口 原厂传入伺服器ID", true},
    {"BQ_NewRoleName", "新建角色接口", false},
    {"BQ_SaveRoleName", "保存角色接口", true},
    {"BQ_store", "点击购买", false},
    {"BQ_logout", "登出委托实现", true},
    {"BQ_Attribution1", "归因统计参数已配置", true},
    {"BQ_Attribution2", "归因启动回调已调用", true},
    {"BQ_AttributionEvent", "归因统计埋点已触发", false},
    {"BQ_DeviceToken", "推送Token调用", false},
    {"BQ_handleOpenURL", nullptr, false},
    {"BQ_openURL", nullptr, false},
    {"BQ_openURL2", nullptr, false},
};

const EntryPoint* entryPoint(const std::string& name)
{
    for (const EntryPoint& e : kEntryPoints) {
        if (name == e.name) {
            return &e;
        }
    }
    return nullptr;
}

Value entry(const Text& info)
{
    // A missing info leaves the "info" key out altogether, which is how the debug window tells a
    // call without values from one with them.
    Value call = Value::dict({{"time", BQDebugHandle::date()}});
    if (info) {
        call.set("info", *info);
    }
    return call;
}

void storeHistory(const std::string& name, Value history)
{
    // The write below replaces everything under the key, so the other names' histories have to be
    // read back first or they would be lost.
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
    // A stored value that is not an array counts as no history and is overwritten by the new one.
    Value history = stored != nullptr && stored->isArray() ? *stored : Value(Value::Array());
    auto& items = history.mutableArray();
    // Room is made before the append: six stored entries drop to five, and the new one makes six
    // again. The loop also trims a stored history that is longer than the limit.
    while (items.size() >= kMaxEntries) {
        items.erase(items.begin());
    }
    items.push_back(entry(info));
    storeHistory(name, std::move(history));
}

void BQDebugHandle::apiRuningOneWithName(const std::string& name, const Text& info)
{
    storeHistory(name, Value::array({entry(info)}));
}

Value BQDebugHandle::getDebugData()
{
    // Anything but a dictionary under the key reads as empty, and the next recorded call replaces
    // it.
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
    // The clock carries no morning or afternoon mark: 5 March at 15:04:05 gives "03/05 03:04:05".
    std::strftime(text, sizeof text, "%m/%d %I:%M:%S", &local);
    return text;
}

const std::vector<std::string>& BQDebugHandle::apiArray()
{
    // Built on the first call and kept, so the returned reference stays valid for callers.
    static const std::vector<std::string> names = []() {
        std::vector<std::string> out;
        for (const EntryPoint& e : kEntryPoints) {
            out.emplace_back(e.name);
        }
        return out;
    }();
    return names;
}

Text BQDebugHandle::getDetailWithName(const std::string& name)
{
    const EntryPoint* e = entryPoint(name);
    // An unknown name and a known one without a detail give the same answer.
    if (e == nullptr || e->detail == nullptr) {
        return std::nullopt;
    }
    return std::string(e->detail);
}

bool BQDebugHandle::isApiRequiredWithName(const std::string& name)
{
    const EntryPoint* e = entryPoint(name);
    return e != nullptr && e->required;
}

} // namespace cv
