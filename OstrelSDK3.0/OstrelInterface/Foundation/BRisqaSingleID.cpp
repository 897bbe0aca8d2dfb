/*
 * Answers the device identifier from the first place that has it: the user defaults, then the
 * secure store, then a fresh value from the platform. A value found in the secure store or made
 * fresh goes through setSingleID into both places, so the next call finds it in the defaults. The
 * secure store holds property-list archives, which saveData and load write and read by service
 * name.
 */
#include "Foundation/BRisqaSingleID.h"

#include "plat/DefaultsStore.h"
#include "plat/DeviceIdentifier.h"
#include "plat/Log.h"
#include "plat/PropertyList.h"

namespace cv {

const char* BRisqaSingleID::key_BrisqaIdKey()
{
    return "com.ostrel.singleId_key";
}

const char* BRisqaSingleID::key_BrisqaAppKey()
{
    return "com.ostrel.app_key";
}

BRisqaSingleID::KeychainQuery BRisqaSingleID::getKeychainQuery(const std::string& service)
{
    return KeychainQuery{{plat::SecureStore::ItemClass::GenericPassword, service, service},
                         plat::SecureStore::Accessibility::AfterFirstUnlock};
}

void BRisqaSingleID::saveData(const std::string& service, const Value& data)
{
    KeychainQuery item = getKeychainQuery(service);
    plat::SecureStore& keychain = plat::SecureStore::standard();
    keychain.remove(item.query);
    std::string archive;
    std::string error;
    if (!plat::writePropertyList(data, &archive, &error)) {
        plat::log("Archive of %s failed: %s", service.c_str(), error.c_str());
        return;
    }
    keychain.add(item.query, archive, item.accessible);
}

std::optional<Value> BRisqaSingleID::load(const std::string& service)
{
    std::string archive;
    // A missing item and any other failed status look the same to the caller, and neither is
    // logged.
    if (plat::SecureStore::standard().load(getKeychainQuery(service).query, &archive) !=
        plat::SecureStore::Status::Success) {
        return std::nullopt;
    }
    Value value;
    std::string error;
    if (!plat::readPropertyList(archive, &value, &error)) {
        plat::log("Unarchive of %s failed: %s", service.c_str(), error.c_str());
        return std::nullopt;
    }
    return value;
}

void BRisqaSingleID::delete_(const std::string& service)
{
    plat::SecureStore::standard().remove(getKeychainQuery(service).query);
}

std::string BRisqaSingleID::singleID()
{
    const std::optional<Value> keychain = load(key_BrisqaAppKey());
    auto stored = plat::DefaultsStore::standard().get(key_BrisqaIdKey());
    // A text in the defaults ends the search without writing anything, so the secure store's copy
    // is left as it is even when it differs.
    if (Text id = stored ? textOf(&*stored) : std::nullopt) {
        return *id;
    }
    if (Text id = keychain ? textOf(keychain->find(key_BrisqaIdKey())) : std::nullopt) {
        setSingleID(*id);
        return *id;
    }
    std::string fresh = plat::DeviceIdentifier::value();
    setSingleID(fresh);
    return fresh;
}

void BRisqaSingleID::setSingleID(const std::string& identifier)
{
    // singleID looks the identifier up under this same inner key, so the two must change together.
    saveData(key_BrisqaAppKey(), Value::dict({{key_BrisqaIdKey(), identifier}}));
    plat::DefaultsStore& defaults = plat::DefaultsStore::standard();
    defaults.set(key_BrisqaIdKey(), Value(identifier));
    defaults.synchronize();
}

} // namespace cv
