// The device's single identifier, sent with every signed request and log. It
// is kept both in the user defaults and in the secure store, so that it
// survives the loss of either; the defaults' copy wins when they differ.
#pragma once

#include <optional>
#include <string>

#include "Core/CVValue.h"
#include "plat/SecureStore.h"

namespace cv {

class BRisqaSingleID {
public:
    struct KeychainQuery {
        plat::SecureStore::Query query;
        plat::SecureStore::Accessibility accessible;
    };

    static std::string singleID();
    // Into the secure store and the user defaults.
    static void setSingleID(const std::string& identifier);

    static const char* key_BrisqaIdKey();  // "com.ostrel.singleId_key"
    static const char* key_BrisqaAppKey(); // "com.ostrel.app_key"

    // A generic password whose service and account are both the name,
    // readable after the first unlock.
    static KeychainQuery getKeychainQuery(const std::string& service);
    // Replaces the item with the archived value.
    static void saveData(const std::string& service, const Value& data);
    // The unarchived value, or nothing (logged when the value cannot be read).
    static std::optional<Value> load(const std::string& service);
    static void delete_(const std::string& service);
};

} // namespace cv
