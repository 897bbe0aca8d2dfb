// Guarded reads of the editor's JSON documents: a missing key, a value of
// another type or an index past the end gives the caller's default.
#pragma once

#include <rapidjson/document.h>

namespace atelier {

class DictionaryHelper {
public:
    static DictionaryHelper* getInstance();
    static void destroyInstance();

    int getIntValue_json(const rapidjson::Value& root, const char* key, int def = 0) const;
    float getFloatValue_json(const rapidjson::Value& root, const char* key, float def = 0.0f) const;
    bool getBooleanValue_json(const rapidjson::Value& root, const char* key, bool def = false) const;
    const char* getStringValue_json(const rapidjson::Value& root, const char* key, const char* def = nullptr) const;
    int getArrayCount_json(const rapidjson::Value& root, const char* key, int def = 0) const;
    // The idx-th element of the array under key; a null value when there is
    // none.
    const rapidjson::Value& getSubDictionary_json(const rapidjson::Value& root, const char* key, int idx) const;
    const rapidjson::Value& getDictionaryFromArray_json(const rapidjson::Value& root, const char* key, int idx) const;

private:
    const rapidjson::Value* member(const rapidjson::Value& root, const char* key) const;
};

} // namespace atelier
