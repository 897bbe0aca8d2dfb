// Translations loaded from a binary language file (a list of key and text
// pairs): a key without a translation comes back unchanged.
#pragma once

#include <string>
#include <unordered_map>

#include "editor-support/atelier/localization/ILocalizationManager.h"

namespace atelier {

class BinLocalizationManager : public ILocalizationManager {
public:
    // Made on first use with an empty table.
    static BinLocalizationManager* getInstance();

    // Replaces every translation with the file's; a file that cannot be read,
    // is not a language file or has no entries gives false and an empty table.
    bool loadLanguageFile(const std::string& fileName) override;
    // The key's translation, or the key itself.
    std::string localizedText(const std::string& key) override;

    // From bytes already in memory, as loadLanguageFile does with a file's.
    bool loadLanguageData(const unsigned char* bytes, size_t size);

private:
    BinLocalizationManager();
    std::unordered_map<std::string, std::string> _texts;
};

} // namespace atelier
