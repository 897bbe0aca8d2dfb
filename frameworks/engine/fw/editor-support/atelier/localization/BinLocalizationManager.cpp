/*
 * Fills a string table from a FlatBuffers language file and answers lookups from it, and keeps the
 * process-wide choice of manager that the readers translate through. A load empties the table,
 * verifies the buffer and copies the pairs into strings of its own, so the bytes can be released
 * once it returns. After a failed load, lookups give back their keys.
 */
#include "editor-support/atelier/localization/BinLocalizationManager.h"

#include <new>

#include "base/Data.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "platform/FileUtils.h"

namespace atelier {

namespace {

BinLocalizationManager* s_binLocalizationManager = nullptr;
// Borrowed: whoever chose the manager sets null again before destroying it, or later calls get a
// dangling pointer.
ILocalizationManager* s_current = nullptr;

} // namespace

ILocalizationManager* currentLocalizationManager()
{
    if (s_current) {
        return s_current;
    }
    return BinLocalizationManager::getInstance();
}

void setCurrentLocalizationManager(ILocalizationManager* manager)
{
    s_current = manager;
}

BinLocalizationManager::BinLocalizationManager()
{
    _texts.max_load_factor(1.0f);
}

BinLocalizationManager* BinLocalizationManager::getInstance()
{
    if (!s_binLocalizationManager) {
        s_binLocalizationManager = new (std::nothrow) BinLocalizationManager();
    }
    return s_binLocalizationManager;
}

bool BinLocalizationManager::loadLanguageFile(const std::string& fileName)
{
    // Cleared here too, since an unreadable file returns before loadLanguageData gets to do it.
    _texts.clear();
    fw::Data data = fw::FileUtils::getInstance()->getDataFromFile(fileName);
    if (data.isNull()) {
        return false;
    }
    return loadLanguageData(data.getBytes(), static_cast<size_t>(data.getSize()));
}

bool BinLocalizationManager::loadLanguageData(const unsigned char* bytes, size_t size)
{
    _texts.clear();
    if (!bytes || size == 0) {
        return false;
    }
    // Language files come with content updates: the whole buffer is checked
    // before any offset in it is followed.
    flatbuffers::Verifier verifier(bytes, size);
    if (!verifier.VerifyBuffer<LanguageTable>(nullptr)) {
        return false;
    }
    const LanguageTable* root = flatbuffers::GetRoot<LanguageTable>(bytes);
    const auto* items = root->language_items();
    if (!items || items->size() == 0) {
        return false;
    }
    for (const LanguageItemTable* item : *items) {
        if (!item || !item->key() || item->key()->size() == 0) {
            continue;
        }
        // A repeated key keeps its last text. An entry with no value is stored as an empty string,
        // so looking it up gives "" and not the key.
        _texts[item->key()->str()] = item->value() ? item->value()->str() : std::string();
    }
    return true;
}

std::string BinLocalizationManager::localizedText(const std::string& key)
{
    auto it = _texts.find(key);
    return it == _texts.end() ? key : it->second;
}

} // namespace atelier
