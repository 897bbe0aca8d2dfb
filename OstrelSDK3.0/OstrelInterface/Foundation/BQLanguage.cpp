/*
 * Chooses the UI language, finds texts in it and sizes fonts for it. A text request settles the
 * language area, then the bundle, then looks up the joined key in a table that TableCache keeps
 * parsed. The area lives in the user defaults, and the first request for it may write it there.
 * Font sizes are picked by the same area and multiplied by the layout scale.
 */
#include "Foundation/BQLanguage.h"

#include <map>
#include <mutex>

#include <sys/stat.h>

#include "Foundation/BQPublicFunction.h"
#include "Start/BQStartHandle.h"
#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/PropertyList.h"

namespace cv {

namespace {

const char* const kAreaKey = "language";
const char* const kTableFile = "/LanguageKit.strings";

bool isDirectory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The string tables read so far, each kept until its file changes (the
// start-up replaces the downloaded bundle while the game runs).
class TableCache {
public:
    // The file's time and size are checked on each call, but it is parsed again only when one of
    // them differs. The lock is held during parsing, so two threads cannot fill the same entry at
    // once.
    Text lookup(const std::string& path, const std::string& key)
    {
        struct stat st;
        const bool exists = ::stat(path.c_str(), &st) == 0;
        std::lock_guard<std::mutex> lock(_mutex);
        Entry& entry = _tables[path];
        if (!exists) {
            // Forgetting the table here means a file that comes back is read anew, even with the
            // same time and size.
            entry = Entry{};
            return std::nullopt;
        }
        if (!entry.loaded || entry.mtime.tv_sec != st.st_mtim.tv_sec || entry.mtime.tv_nsec != st.st_mtim.tv_nsec ||
            entry.size != st.st_size) {
            entry = Entry{};
            // Set before the file is read, so a broken file is parsed and logged once and then
            // serves as an empty table until its time or size changes.
            entry.loaded = true;
            entry.mtime = st.st_mtim;
            entry.size = st.st_size;
            std::string error;
            if (!plat::readPropertyListFile(path, &entry.table, &error, plat::kMaxSettingsFileBytes) ||
                !entry.table.isDict()) {
                plat::log("BQLanguage: %s is not a string table: %s", path.c_str(), error.c_str());
                entry.table = Value(Value::Dict());
            }
        }
        const Value* text = entry.table.find(key);
        return text != nullptr && text->isString() ? Text(text->string()) : std::nullopt;
    }

private:
    struct Entry {
        bool loaded = false;
        struct timespec mtime {};
        off_t size = 0;
        Value table;
    };
    std::mutex _mutex;
    std::map<std::string, Entry> _tables;
};

TableCache& tables()
{
    static TableCache cache;
    return cache;
}

// Both Chinese areas, and a stored area that is not named here, end at ch.
double sizeForArea(double ch, double en, double in, double th, double ko)
{
    const std::string area = BQLanguage::languageArea();
    if (area == "en") {
        return en;
    }
    if (area == "id") {
        return in;
    }
    if (area == "th") {
        return th;
    }
    if (area == "ko") {
        return ko;
    }
    return ch;
}

} // namespace

void BQLanguage::setLanguageArea(const Text& area)
{
    plat::DefaultsStore& defaults = plat::DefaultsStore::standard();
    defaults.set(kAreaKey, area ? std::optional<Value>(Value(*area)) : std::nullopt);
    defaults.synchronize();
}

std::string BQLanguage::languageArea()
{
    auto stored = plat::DefaultsStore::standard().get(kAreaKey);
    if (stored && stored->isString()) {
        return stored->string();
    }
    // From here on the stored area counts, so a later change of the device's language has no
    // effect while it is there.
    std::string area = localSystemLanguage();
    setLanguageArea(area);
    return area;
}

std::string BQLanguage::localSystemLanguage()
{
    auto languages = plat::DefaultsStore::standard().get("AppleLanguages");
    const std::string first =
        languages && !languages->arrayItems().empty() ? languages->arrayItems().front().string() : std::string();
    // A tag may carry a region after the area, so the area is searched for inside it: "zh-Hans-CN"
    // gives "zh-Hans". A tag with none of these, or an empty list, gives "en".
    for (const char* area : {"zh-Hans", "zh-Hant", "id", "th", "ko"}) {
        if (first.find(area) != std::string::npos) {
            return area;
        }
    }
    return "en";
}

std::string BQLanguage::languageBundle()
{
    Text downloaded = newLanguageBundle();
    return downloaded ? *downloaded : localLanguageBundle();
}

Text BQLanguage::newLanguageBundle()
{
    std::string path = BQStartHandle::downloadedBundlePath();
    return isDirectory(path) ? Text(path) : std::nullopt;
}

std::string BQLanguage::localLanguageBundle()
{
    return plat::DeviceDirectories::getResourceRoot() + "/CorvanelResources.bundle";
}

std::string BQLanguage::languageStringWithKey(const std::string& key)
{
    // With the key "visitorIcon" and the area "th" the table is asked for "visitorIcon_th", which
    // is also what appears on screen when the entry is missing.
    const std::string tableKey = key + "_" + languageArea();
    Text text = tables().lookup(languageBundle() + kTableFile, tableKey);
    return text ? *text : tableKey;
}

plat::ui::Font BQLanguage::fontSizeCHENINTHKO(double ch, double en, double in, double th, double ko)
{
    // A size of 16 stays 16 on a phone 375 points wide and becomes about 17.7 on one 414 wide.
    return plat::ui::Font::system(sizeForArea(ch, en, in, th, ko) * BQPublicFunction::proportion());
}

plat::ui::Font BQLanguage::font_boldSizeCHENINTHKO(double ch, double en, double in, double th, double ko)
{
    return plat::ui::Font::boldSystem(sizeForArea(ch, en, in, th, ko) * BQPublicFunction::proportion());
}

} // namespace cv
