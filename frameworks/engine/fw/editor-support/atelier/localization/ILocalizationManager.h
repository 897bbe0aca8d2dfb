// What the text-bearing widget readers ask of a translation table: the text
// shown for a key of a layout that marks its text as localized.
#pragma once

#include <string>

namespace atelier {

class ILocalizationManager {
public:
    virtual ~ILocalizationManager() = default;
    virtual bool loadLanguageFile(const std::string& fileName) = 0;
    virtual std::string localizedText(const std::string& key) = 0;
};

// The manager the readers translate through: the binary-file manager's
// singleton until another has been chosen.
ILocalizationManager* currentLocalizationManager();
// Chooses the manager the readers use (not owned); null returns to the default.
void setCurrentLocalizationManager(ILocalizationManager* manager);

} // namespace atelier
