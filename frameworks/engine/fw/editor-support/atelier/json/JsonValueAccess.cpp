/*
 * Reads members and array elements of RapidJSON values and falls back to a default or to one
 * shared null value. The lookups rest on member() and element(), which give a null pointer when
 * there is nothing at that key or index; the accessors then check the type and convert. A JSON
 * null still counts as found in these two helpers, and the presence tests rely on that.
 */
#include "editor-support/atelier/json/JsonValueAccess.h"

#include "base/NumberCast.h"
#include <cmath>
#include <cstdint>
#include <limits>

namespace atelier {

namespace {

fw::LazyInstance<JsonValueAccess> s_jsonValueAccess;

// A local static is built on first use, so a lookup made during another file's static
// initialization still gets a finished value.
const rapidjson::Value& nullValue()
{
    static const rapidjson::Value value;
    return value;
}

} // namespace

JsonValueAccess* JsonValueAccess::getInstance()
{
    return s_jsonValueAccess.get();
}

void JsonValueAccess::destroyInstance()
{
    s_jsonValueAccess.destroy();
}

const rapidjson::Value* JsonValueAccess::member(const rapidjson::Value& root, const char* key)
{
    if (!key || !root.IsObject()) {
        return nullptr;
    }
    auto it = root.FindMember(key);
    // A member holding JSON null gives a real pointer, not a null one; boolMember has to test for
    // it separately.
    return it == root.MemberEnd() ? nullptr : &it->value;
}

const rapidjson::Value* JsonValueAccess::element(const rapidjson::Value& array, int index)
{
    // The sign test comes before the cast, which would turn -1 into 4294967295.
    if (!array.IsArray() || index < 0 || static_cast<rapidjson::SizeType>(index) >= array.Size()) {
        return nullptr;
    }
    return &array[static_cast<rapidjson::SizeType>(index)];
}

const rapidjson::Value& JsonValueAccess::objectMember(const rapidjson::Value& root, const char* key) const
{
    const rapidjson::Value* value = member(root, key);
    // The null value is itself no object and no array, so a further lookup on the result gives its
    // default and calls can be chained without checks between them.
    return value ? *value : nullValue();
}

const rapidjson::Value& JsonValueAccess::objectMember(const rapidjson::Value& root, const char* key, int index) const
{
    const rapidjson::Value* array = member(root, key);
    const rapidjson::Value* value = array ? element(*array, index) : nullptr;
    return value ? *value : nullValue();
}

const rapidjson::Value& JsonValueAccess::objectMember(const rapidjson::Value& root, int index) const
{
    const rapidjson::Value* value = element(root, index);
    return value ? *value : nullValue();
}

int JsonValueAccess::intMember(const rapidjson::Value& root, const char* key, int defaultValue) const
{
    const rapidjson::Value* value = member(root, key);
    if (!value || !value->IsNumber()) {
        return defaultValue;
    }
    // A number outside int, such as 3000000000, fails IsInt, goes through double and ends at
    // 2147483647.
    return value->IsInt() ? value->GetInt() : fw::saturatingCast<int>(value->GetDouble());
}

float JsonValueAccess::floatMember(const rapidjson::Value& root, const char* key, float defaultValue) const
{
    const rapidjson::Value* value = member(root, key);
    return value && value->IsNumber() ? static_cast<float>(value->GetDouble()) : defaultValue;
}

bool JsonValueAccess::boolMember(const rapidjson::Value& root, const char* key, bool defaultValue) const
{
    const rapidjson::Value* value = member(root, key);
    // Missing and null give the default, but a value of another type does not: the number 1 reads
    // as false even when the default is true.
    if (!value || value->IsNull()) {
        return defaultValue;
    }
    return value->IsTrue();
}

const char* JsonValueAccess::textMember(const rapidjson::Value& root, const char* key, const char* defaultValue) const
{
    const rapidjson::Value* value = member(root, key);
    return value && value->IsString() ? value->GetString() : defaultValue;
}

int JsonValueAccess::arrayLength(const rapidjson::Value& root, const char* key, int defaultValue) const
{
    const rapidjson::Value* value = member(root, key);
    if (!value || !value->IsArray()) {
        return defaultValue;
    }
    // A double holds every 32-bit size exactly, so the conversion loses nothing before the clamp.
    return fw::saturatingCast<int>(static_cast<double>(value->Size()));
}

float JsonValueAccess::floatElement(const rapidjson::Value& root, const char* key, int index, float defaultValue) const
{
    const rapidjson::Value* array = member(root, key);
    const rapidjson::Value* value = array ? element(*array, index) : nullptr;
    return value && value->IsNumber() ? static_cast<float>(value->GetDouble()) : defaultValue;
}

const char* JsonValueAccess::textElement(const rapidjson::Value& root, const char* key, int index,
                                         const char* defaultValue) const
{
    const rapidjson::Value* array = member(root, key);
    const rapidjson::Value* value = array ? element(*array, index) : nullptr;
    return value && value->IsString() ? value->GetString() : defaultValue;
}

const rapidjson::Value& JsonValueAccess::objectElement(const rapidjson::Value& root, const char* key, int index) const
{
    return objectMember(root, key, index);
}

// Also tells whether an objectMember lookup found something, since that gives a null value for a
// miss; a member stored as null looks the same here.
bool JsonValueAccess::isPresent(const rapidjson::Value& root) const
{
    return !root.IsNull();
}

bool JsonValueAccess::isPresent(const rapidjson::Value& root, const char* key) const
{
    return member(root, key) != nullptr;
}

bool JsonValueAccess::isPresent(const rapidjson::Value& root, int index) const
{
    // Any index inside the array counts, even when the element there is null.
    return element(root, index) != nullptr;
}

} // namespace atelier
