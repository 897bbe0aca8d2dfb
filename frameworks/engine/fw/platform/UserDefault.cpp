#include "platform/UserDefault.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <tinyxml2.h>

#include "base/base64.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"
#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"

namespace fw {

UserDefault* UserDefault::s_userDefault = nullptr;
std::string UserDefault::s_filePath;

namespace {

const char* const kLegacyFileName = "UserDefault.xml";

plat::DefaultsStore& store()
{
    return plat::DefaultsStore::standard();
}

// The legacy file's element for the key, with the parsed document handed out
// through doc so the caller can drop the element and save. Null when there is
// no file, no such key or the file cannot be used.
tinyxml2::XMLElement* getXMLNodeForKey(const char* key, std::unique_ptr<tinyxml2::XMLDocument>* doc)
{
    const std::string& path = UserDefault::getXMLFilePath();
    FileUtils* fileUtils = FileUtils::getInstance();
    if (key == nullptr || fileUtils == nullptr || !fileUtils->isFileExist(path)) {
        return nullptr;
    }
    doc->reset(new (std::nothrow) tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE));
    if (!*doc) {
        return nullptr;
    }
    std::string content = fileUtils->getStringFromFile(path);
    if (content.empty()) {
        log("can not read xml file");
        return nullptr;
    }
    (*doc)->Parse(content.data(), content.size());
    tinyxml2::XMLElement* root = (*doc)->RootElement();
    if (root == nullptr) {
        log("read root node error");
        return nullptr;
    }
    tinyxml2::XMLElement* node = root->FirstChildElement();
    if (node == nullptr) {
        // Every key has moved to the store: the file has done its job.
        std::remove(path.c_str());
        return nullptr;
    }
    for (; node != nullptr; node = node->NextSiblingElement()) {
        if (std::strcmp(node->Name(), key) == 0) {
            return node;
        }
    }
    return nullptr;
}

void deleteNode(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* node)
{
    if (doc == nullptr || node == nullptr) {
        return;
    }
    node->Parent()->DeleteChild(node);
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc->Print(&printer);
    const std::string& path = UserDefault::getXMLFilePath();
    std::string text(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils == nullptr || !fileUtils->writeStringToFile(text, path)) {
        // The key would come back from the file on its next lookup.
        log("UserDefault: cannot update %s", path.c_str());
    }
}

// Moves the key's legacy value into the store: `migrate` converts the text,
// stores it and answers whether it could. A migrated key is flushed and
// removed from the file; a key without text is just removed.
template <typename Migrate>
bool migrateLegacyValue(UserDefault* self, const char* key, Migrate migrate)
{
    std::unique_ptr<tinyxml2::XMLDocument> doc;
    tinyxml2::XMLElement* node = getXMLNodeForKey(key, &doc);
    if (node == nullptr) {
        return false;
    }
    const tinyxml2::XMLNode* text = node->FirstChild();
    if (text == nullptr) {
        deleteNode(doc.get(), node);
        return false;
    }
    if (!migrate(text->Value())) {
        return false;
    }
    self->flush();
    deleteNode(doc.get(), node);
    return true;
}

void dropLegacyKey(const char* key)
{
    std::unique_ptr<tinyxml2::XMLDocument> doc;
    tinyxml2::XMLElement* node = getXMLNodeForKey(key, &doc);
    deleteNode(doc.get(), node);
}

} // namespace

UserDefault::UserDefault() = default;

UserDefault::~UserDefault() = default;

UserDefault* UserDefault::getInstance()
{
    if (s_filePath.empty()) {
        s_filePath = plat::DeviceDirectories::getCachesDirectory() + "/" + kLegacyFileName;
    }
    if (s_userDefault == nullptr) {
        s_userDefault = new (std::nothrow) UserDefault();
    }
    return s_userDefault;
}

void UserDefault::destroyInstance()
{
    delete s_userDefault;
    s_userDefault = nullptr;
}

const std::string& UserDefault::getXMLFilePath()
{
    return s_filePath;
}

bool UserDefault::isXMLFileExist()
{
    FileUtils* fileUtils = FileUtils::getInstance();
    return fileUtils != nullptr && !s_filePath.empty() && fileUtils->isFileExist(s_filePath);
}

// ------------------------------------------------------------------ getters

bool UserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    if (key == nullptr) {
        return defaultValue;
    }
    bool value = false;
    if (migrateLegacyValue(this, key, [&](const char* text) {
            value = std::strcmp(text, "true") == 0;
            store().setBool(key, value);
            return true;
        })) {
        return value;
    }
    return store().getBool(key, &value) ? value : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    if (key == nullptr) {
        return defaultValue;
    }
    int value = 0;
    if (migrateLegacyValue(this, key, [&](const char* text) {
            value = std::atoi(text);
            store().setInt(key, value);
            return true;
        })) {
        return value;
    }
    return store().getInt(key, &value) ? value : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue)
{
    if (key == nullptr) {
        return defaultValue;
    }
    float value = 0.0f;
    if (migrateLegacyValue(this, key, [&](const char* text) {
            value = static_cast<float>(std::atof(text));
            store().setFloat(key, value);
            return true;
        })) {
        return value;
    }
    return store().getFloat(key, &value) ? value : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    if (key == nullptr) {
        return defaultValue;
    }
    double value = 0.0;
    if (migrateLegacyValue(this, key, [&](const char* text) {
            value = std::atof(text);
            store().setDouble(key, value);
            return true;
        })) {
        return value;
    }
    return store().getDouble(key, &value) ? value : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    if (key == nullptr) {
        return defaultValue;
    }
    std::string value;
    if (migrateLegacyValue(this, key, [&](const char* text) {
            value = text;
            store().setString(key, value);
            return true;
        })) {
        return value;
    }
    return store().getString(key, &value) ? value : defaultValue;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue)
{
    if (key == nullptr) {
        return defaultValue;
    }
    Data value;
    if (migrateLegacyValue(this, key, [&](const char* text) {
            size_t length = std::strlen(text);
            unsigned char* decoded = nullptr;
            int n = length > UINT_MAX ? 0
                                      : base64Decode(reinterpret_cast<const unsigned char*>(text),
                                                     static_cast<unsigned>(length), &decoded);
            if (decoded == nullptr) {
                // Undecodable: left in the file, nothing migrated.
                return false;
            }
            value.fastSet(decoded, n);
            store().setData(key, std::string(reinterpret_cast<const char*>(decoded), static_cast<size_t>(n)));
            return true;
        })) {
        return value;
    }
    std::string bytes;
    if (!store().getData(key, &bytes)) {
        return defaultValue;
    }
    value.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
    return value;
}

bool UserDefault::getBoolForKey(const char* key)
{
    return getBoolForKey(key, false);
}

int UserDefault::getIntegerForKey(const char* key)
{
    return getIntegerForKey(key, 0);
}

float UserDefault::getFloatForKey(const char* key)
{
    return getFloatForKey(key, 0.0f);
}

double UserDefault::getDoubleForKey(const char* key)
{
    return getDoubleForKey(key, 0.0);
}

std::string UserDefault::getStringForKey(const char* key)
{
    return getStringForKey(key, std::string());
}

// ------------------------------------------------------------------ setters
// Each setter first drops the key from the legacy file so an old value can
// never come back over the new one.

void UserDefault::setBoolForKey(const char* key, bool value)
{
    if (key == nullptr) {
        return;
    }
    dropLegacyKey(key);
    store().setBool(key, value);
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    if (key == nullptr) {
        return;
    }
    dropLegacyKey(key);
    store().setInt(key, value);
}

void UserDefault::setFloatForKey(const char* key, float value)
{
    if (key == nullptr) {
        return;
    }
    dropLegacyKey(key);
    store().setFloat(key, value);
}

void UserDefault::setDoubleForKey(const char* key, double value)
{
    if (key == nullptr) {
        return;
    }
    dropLegacyKey(key);
    store().setDouble(key, value);
}

void UserDefault::setStringForKey(const char* key, const std::string& value)
{
    if (key == nullptr) {
        return;
    }
    dropLegacyKey(key);
    store().setString(key, value);
}

void UserDefault::setDataForKey(const char* key, const Data& value)
{
    if (key == nullptr) {
        return;
    }
    dropLegacyKey(key);
    std::string bytes;
    if (value.getBytes() != nullptr && value.getSize() > 0) {
        bytes.assign(reinterpret_cast<const char*>(value.getBytes()), static_cast<size_t>(value.getSize()));
    }
    store().setData(key, bytes);
}

void UserDefault::flush()
{
    store().synchronize();
}

void UserDefault::deleteValueForKey(const char* key)
{
    if (key == nullptr) {
        return;
    }
    // Gone from the legacy file too, or the old value would return on the
    // next lookup.
    dropLegacyKey(key);
    store().remove(key);
    flush();
}

} // namespace fw
