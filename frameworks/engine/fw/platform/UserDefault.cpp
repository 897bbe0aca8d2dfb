#include "platform/UserDefault.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>

#include <tinyxml2.h>

#include "base/fwLog.h"
#include "plat/AtomicFile.h"
#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"
#include "plat/XmlScan.h"
#include "platform/FileUtils.h"
#include "platform/TextCodec.h"

namespace fw {

std::string UserDefault::s_filePath;

namespace {

LazyInstance<UserDefault> s_userDefault;

const char* const kLegacyFileName = "UserDefault.xml";

plat::DefaultsStore& store()
{
    return plat::DefaultsStore::standard();
}

// Moves the legacy file out of the way, in one line saying why.
void setLegacyFileAside(const std::string& path, const std::string& why)
{
    std::string aside;
    std::string error;
    bool replaced = false;
    if (plat::setAside(path, &aside, &error, &replaced)) {
        log("UserDefault: %s; moved to %s, its values are not read", why.c_str(),
            plat::asideWords(aside, replaced).c_str());
    } else {
        log("UserDefault: %s; its values are not read, and %s", why.c_str(), error.c_str());
    }
}

// The legacy file's element for the key, with the parsed document handed out
// through doc so the caller can drop the element and save. Null when there is
// no file, no such key or the file cannot be used.
tinyxml2::XMLElement* getXMLNodeForKey(const char* key, std::unique_ptr<tinyxml2::XMLDocument>* doc)
{
    const std::string& path = UserDefault::getXMLFilePath();
    if (key == nullptr || path.empty()) {
        return nullptr;
    }
    // Read by the system's reader, which looks before it reads: only a
    // regular file is opened (a FIFO would hold the game, a device never
    // end), and one past the store's bound is refused by its size, as its
    // values could not move into the store anyway and a file of gigabytes
    // would be read whole at every lookup. Either is set aside once, kept for
    // the player under another name, and the store answers from then on.
    std::string content;
    std::string why;
    plat::ReadFailure failure = plat::ReadFailure::None;
    if (!plat::readWholeFile(path, &content, &why, plat::DefaultsStore::kMaxFileBytes, &failure)) {
        if (failure == plat::ReadFailure::Missing) {
            return nullptr;
        }
        if (failure == plat::ReadFailure::NotAFile) {
            setLegacyFileAside(path, path + " is not a file (it is " + plat::describeWhatStandsAt(path) + ")");
            return nullptr;
        }
        if (failure == plat::ReadFailure::TooLarge) {
            setLegacyFileAside(path, why);
            return nullptr;
        }
        content.clear();
    }
    doc->reset(new (std::nothrow) tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE));
    if (!*doc) {
        return nullptr;
    }
    if (content.empty()) {
        log("can not read xml file");
        return nullptr;
    }
    if (plat::largestXmlAttributeCount(content.data(), content.size()) > plat::kMaxXmlAttributesPerElement) {
        // Too costly to parse, and no file this store ever wrote.
        log("read root node error");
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

bool saveLegacyDocument(tinyxml2::XMLDocument* doc)
{
    tinyxml2::XMLPrinter printer(nullptr, false);
    doc->Print(&printer);
    const std::string& path = UserDefault::getXMLFilePath();
    std::string text(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils == nullptr || !fileUtils->writeStringToFile(text, path)) {
        // The key would come back from the file on its next lookup.
        log("UserDefault: cannot update %s", path.c_str());
        return false;
    }
    return true;
}

void deleteNode(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* node)
{
    if (doc == nullptr || node == nullptr) {
        return;
    }
    node->Parent()->DeleteChild(node);
    saveLegacyDocument(doc);
}

// Keys set or deleted since the store was last written whose legacy node may
// still be in the file. The node goes only once the store holding the new
// state is on disk: dropped earlier, a kill before the next write would lose
// both the old value and the new one.
std::set<std::string>& supersededLegacyKeys()
{
    static std::set<std::string> keys;
    return keys;
}

void supersedeLegacyKey(const char* key)
{
    if (UserDefault::isXMLFileExist()) {
        supersededLegacyKeys().insert(key);
    }
}

// Drops the superseded keys from the legacy file in one pass; called once the
// store has been written.
void dropSupersededLegacyKeys()
{
    std::set<std::string>& keys = supersededLegacyKeys();
    if (keys.empty()) {
        return;
    }
    std::unique_ptr<tinyxml2::XMLDocument> doc;
    // Any key opens the document; the walk below finds all of them.
    getXMLNodeForKey(keys.begin()->c_str(), &doc);
    tinyxml2::XMLElement* root = doc ? doc->RootElement() : nullptr;
    if (root == nullptr) {
        keys.clear();
        return;
    }
    bool changed = false;
    for (tinyxml2::XMLElement* node = root->FirstChildElement(); node != nullptr;) {
        tinyxml2::XMLElement* next = node->NextSiblingElement();
        if (keys.count(node->Name()) > 0) {
            root->DeleteChild(node);
            changed = true;
        }
        node = next;
    }
    // Kept when the file cannot be saved: the store's state still wins.
    if (!changed || saveLegacyDocument(doc.get())) {
        keys.clear();
    }
}

// Moves the key's legacy value into the store: `migrate` converts the text,
// stores it and answers whether it could. A migrated key is flushed and
// removed from the file once the store holding it is written; a key without
// text is just removed. A key the store already holds was set after the file
// was written (or its migration was cut short), so the store's value stands.
template <typename Migrate>
bool migrateLegacyValue(const char* key, Migrate migrate)
{
    // While the store's own file cannot be read, whether it holds the key
    // is not known: the legacy value waits, or it would win over a newer one.
    if (supersededLegacyKeys().count(key) > 0 || !store().fileIsRead()) {
        return false;
    }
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
    if (store().has(key)) {
        supersededLegacyKeys().insert(key);
        return false;
    }
    if (!migrate(text->Value())) {
        return false;
    }
    if (store().synchronize()) {
        deleteNode(doc.get(), node);
    } else {
        supersededLegacyKeys().insert(key);
    }
    return true;
}

// A value of the store: first moved over, parsed, from the legacy file when
// the key is still there; the default when neither has it.
template <typename T, typename Parse, typename Arg>
T readStoredValue(const char* key, const T& defaultValue, void (plat::DefaultsStore::*set)(const std::string&, Arg),
                  bool (plat::DefaultsStore::*get)(const std::string&, T*) const, Parse parse)
{
    if (key == nullptr) {
        return defaultValue;
    }
    T value{};
    if (migrateLegacyValue(key, [&](const char* text) {
            value = parse(text);
            (store().*set)(key, value);
            return true;
        })) {
        return value;
    }
    return (store().*get)(key, &value) ? value : defaultValue;
}

template <typename T, typename Arg>
void writeStoredValue(const char* key, const T& value, void (plat::DefaultsStore::*set)(const std::string&, Arg))
{
    if (key == nullptr) {
        return;
    }
    supersedeLegacyKey(key);
    (store().*set)(key, value);
}

} // namespace

UserDefault::UserDefault() = default;

UserDefault::~UserDefault() = default;

UserDefault* UserDefault::getInstance()
{
    if (s_filePath.empty()) {
        s_filePath = plat::DeviceDirectories::getCachesDirectory() + "/" + kLegacyFileName;
    }
    return s_userDefault.get();
}

void UserDefault::destroyInstance()
{
    s_userDefault.destroy();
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
    return readStoredValue(key, defaultValue, &plat::DefaultsStore::setBool, &plat::DefaultsStore::getBool,
                           [](const char* text) { return std::strcmp(text, "true") == 0; });
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    return readStoredValue(key, defaultValue, &plat::DefaultsStore::setInt, &plat::DefaultsStore::getInt,
                           [](const char* text) { return std::atoi(text); });
}

float UserDefault::getFloatForKey(const char* key, float defaultValue)
{
    return readStoredValue(key, defaultValue, &plat::DefaultsStore::setFloat, &plat::DefaultsStore::getFloat,
                           [](const char* text) { return static_cast<float>(std::atof(text)); });
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    return readStoredValue(key, defaultValue, &plat::DefaultsStore::setDouble, &plat::DefaultsStore::getDouble,
                           [](const char* text) { return std::atof(text); });
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    return readStoredValue(key, defaultValue, &plat::DefaultsStore::setString, &plat::DefaultsStore::getString,
                           [](const char* text) { return std::string(text); });
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue)
{
    if (key == nullptr) {
        return defaultValue;
    }
    Data value;
    if (migrateLegacyValue(key, [&](const char* text) {
            std::string decoded;
            if (!codec::base64Decode(text, &decoded)) {
                // Undecodable: left in the file, nothing migrated.
                return false;
            }
            value.copy(reinterpret_cast<const unsigned char*>(decoded.data()), static_cast<ssize_t>(decoded.size()));
            store().setData(key, decoded);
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
// Setters only write the store in memory. The key's legacy node is dropped
// by the next flush, once the store holding the new value is on disk; until
// then, and after a restart, the store's value is the one read.

void UserDefault::setBoolForKey(const char* key, bool value)
{
    writeStoredValue(key, value, &plat::DefaultsStore::setBool);
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    writeStoredValue(key, value, &plat::DefaultsStore::setInt);
}

void UserDefault::setFloatForKey(const char* key, float value)
{
    writeStoredValue(key, value, &plat::DefaultsStore::setFloat);
}

void UserDefault::setDoubleForKey(const char* key, double value)
{
    writeStoredValue(key, value, &plat::DefaultsStore::setDouble);
}

void UserDefault::setStringForKey(const char* key, const std::string& value)
{
    writeStoredValue(key, value, &plat::DefaultsStore::setString);
}

void UserDefault::setDataForKey(const char* key, const Data& value)
{
    if (key == nullptr) {
        return;
    }
    supersedeLegacyKey(key);
    std::string bytes;
    if (value.getBytes() != nullptr && value.getSize() > 0) {
        bytes.assign(reinterpret_cast<const char*>(value.getBytes()), static_cast<size_t>(value.getSize()));
    }
    store().setData(key, bytes);
}

void UserDefault::flush()
{
    if (store().synchronize()) {
        dropSupersededLegacyKeys();
    }
}

void UserDefault::deleteValueForKey(const char* key)
{
    if (key == nullptr) {
        return;
    }
    store().remove(key);
    // Gone from the legacy file too once the store is written, or the old
    // value would return on the next lookup.
    supersedeLegacyKey(key);
    flush();
}

} // namespace fw
