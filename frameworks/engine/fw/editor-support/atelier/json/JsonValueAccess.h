// Guarded reads of JSON values for the editor-file readers: every accessor
// gives the caller's default when the document, the member or the value is
// missing or null, or when the value is of another type than the accessor's.
#pragma once

#include "base/SharedInstance.h"
#include <rapidjson/document.h>

namespace atelier {

class JsonValueAccess {
    friend class fw::LazyInstance<JsonValueAccess>;

public:
    static JsonValueAccess* getInstance();
    static void destroyInstance();

    // A null value when root is not an object or has no such member.
    const rapidjson::Value& objectMember(const rapidjson::Value& root, const char* key) const;
    // Element index of the array member key; a null value when there is none.
    const rapidjson::Value& objectMember(const rapidjson::Value& root, const char* key, int index) const;
    // Element index of root, an array; a null value when there is none.
    const rapidjson::Value& objectMember(const rapidjson::Value& root, int index) const;

    // Any number, converted and clamped to the int32 range.
    int intMember(const rapidjson::Value& root, const char* key, int defaultValue = 0) const;
    float floatMember(const rapidjson::Value& root, const char* key, float defaultValue = 0.0f) const;
    // True only for the JSON value true; false for any other non-null value.
    bool boolMember(const rapidjson::Value& root, const char* key, bool defaultValue = false) const;
    // The member's characters, owned by the document.
    const char* textMember(const rapidjson::Value& root, const char* key, const char* defaultValue = nullptr) const;
    int arrayLength(const rapidjson::Value& root, const char* key, int defaultValue = 0) const;
    float floatElement(const rapidjson::Value& root, const char* key, int index, float defaultValue = 0.0f) const;
    const char* textElement(const rapidjson::Value& root, const char* key, int index,
                            const char* defaultValue = nullptr) const;
    const rapidjson::Value& objectElement(const rapidjson::Value& root, const char* key, int index) const;

    bool isPresent(const rapidjson::Value& root) const;
    // A member whose value is null counts.
    bool isPresent(const rapidjson::Value& root, const char* key) const;
    bool isPresent(const rapidjson::Value& root, int index) const;

private:
    JsonValueAccess() = default;
    // The member's value, or null when root is not an object or lacks it.
    static const rapidjson::Value* member(const rapidjson::Value& root, const char* key);
    static const rapidjson::Value* element(const rapidjson::Value& array, int index);
};

} // namespace atelier
