/*
 * Looks up members of RapidJSON objects by key and gives the caller's default, or a shared null
 * value, when the lookup finds nothing usable. The reads all go through member(), which treats a
 * null key, a root that is not an object, a missing key and a JSON null alike, so an accessor only
 * has to check the type. The shared instance holds no data of its own.
 */
#include "editor-support/atelier/json/DictionaryHelper.h"

#include <climits>

#include "base/SharedInstance.h"

namespace atelier {

namespace {
fw::LazyInstance<DictionaryHelper> s_helper;
// getSubDictionary_json returns a reference, so its "nothing there" answer has to outlive the
// call. Reading a key from it gives the defaults again, so lookups can be chained.
const rapidjson::Value s_null;
} // namespace

DictionaryHelper* DictionaryHelper::getInstance()
{
    return s_helper.get();
}

void DictionaryHelper::destroyInstance()
{
    s_helper.destroy();
}

const rapidjson::Value* DictionaryHelper::member(const rapidjson::Value& root, const char* key) const
{
    if (!key || !root.IsObject()) {
        return nullptr;
    }
    auto it = root.FindMember(key);
    return it == root.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
}

int DictionaryHelper::getIntValue_json(const rapidjson::Value& root, const char* key, int def) const
{
    const rapidjson::Value* v = member(root, key);
    if (!v || !v->IsNumber()) {
        return def;
    }
    if (v->IsInt()) {
        return v->GetInt();
    }
    // Large or fractional numbers: truncated and held to the range of int.
    const double d = v->GetDouble();
    // Only NaN differs from itself; converting it to int would be undefined.
    if (!(d == d)) {
        return def;
    }
    // The limits are tested before the cast: 3e10 gives INT_MAX, and -2.7 is cut to -2.
    return d >= double(INT_MAX) ? INT_MAX : d <= double(INT_MIN) ? INT_MIN : static_cast<int>(d);
}

float DictionaryHelper::getFloatValue_json(const rapidjson::Value& root, const char* key, float def) const
{
    const rapidjson::Value* v = member(root, key);
    return v && v->IsNumber() ? static_cast<float>(v->GetDouble()) : def;
}

bool DictionaryHelper::getBooleanValue_json(const rapidjson::Value& root, const char* key, bool def) const
{
    const rapidjson::Value* v = member(root, key);
    if (!v) {
        return def;
    }
    if (v->IsBool()) {
        return v->GetBool();
    }
    // Numbers count as booleans here: 0 is false, 0.5 is true, while a string gives the default.
    return v->IsNumber() ? v->GetDouble() != 0.0 : def;
}

const char* DictionaryHelper::getStringValue_json(const rapidjson::Value& root, const char* key, const char* def) const
{
    const rapidjson::Value* v = member(root, key);
    return v && v->IsString() ? v->GetString() : def;
}

int DictionaryHelper::getArrayCount_json(const rapidjson::Value& root, const char* key, int def) const
{
    const rapidjson::Value* v = member(root, key);
    if (!v || !v->IsArray()) {
        return def;
    }
    return v->Size() > unsigned(INT_MAX) ? INT_MAX : static_cast<int>(v->Size());
}

const rapidjson::Value& DictionaryHelper::getSubDictionary_json(const rapidjson::Value& root, const char* key,
                                                                int idx) const
{
    const rapidjson::Value* v = member(root, key);
    // The sign is tested first, since -1 as unsigned would be 4294967295.
    if (!v || !v->IsArray() || idx < 0 || unsigned(idx) >= v->Size()) {
        return s_null;
    }
    return (*v)[unsigned(idx)];
}

const rapidjson::Value& DictionaryHelper::getDictionaryFromArray_json(const rapidjson::Value& root, const char* key,
                                                                      int idx) const
{
    return getSubDictionary_json(root, key, idx);
}

} // namespace atelier
