// The SDK's UI language (the language area: "en", "id", "th", "ko",
// "zh-Hans" or "zh-Hant"), the texts it shows, looked up in the string table
// "LanguageKit" of the resource bundle as key, underscore and area, and font
// sizes chosen by language.
#pragma once

#include <string>

#include "Core/CVValue.h"
#include "plat/ui/Font.h"

namespace cv {

class BQLanguage {
public:
    // Stored under "language" in the user defaults; nothing removes it.
    static void setLanguageArea(const Text& area);
    // The stored area; without one, the system's, which is then stored.
    static std::string languageArea();
    // From the first of the device's preferred languages ("AppleLanguages").
    static std::string localSystemLanguage();

    // The bundle texts come from: the downloaded one when it can be opened,
    // else the shipped one.
    static std::string languageBundle();
    static Text newLanguageBundle();
    static std::string localLanguageBundle();

    // The text of the key in the current area; a missing entry shows the
    // looked-up table key ("key_area"). No other language or bundle is tried.
    static std::string languageStringWithKey(const std::string& key);

    // The size for the current area (Chinese for anything but en, id, th, ko)
    // times the layout scale.
    static plat::ui::Font fontSizeCHENINTHKO(double ch, double en, double in, double th, double ko);
    static plat::ui::Font font_boldSizeCHENINTHKO(double ch, double en, double in, double th, double ko);
    // One size for every area, times the layout scale.
    static plat::ui::Font fontOfSize(double size) { return fontSizeCHENINTHKO(size, size, size, size, size); }
    static plat::ui::Font boldFontOfSize(double size) { return font_boldSizeCHENINTHKO(size, size, size, size, size); }
};

// The text of a key in the current area (BQLanguage::languageStringWithKey).
inline std::string localized(const std::string& key)
{
    return BQLanguage::languageStringWithKey(key);
}

} // namespace cv
