/*
 * Fills the launch settings from a JSON text, starting from defaults that stay wherever the text
 * gives nothing usable. The first getInstance creates the reader and runs load, which finds the
 * file and passes its text to loadText; that parses it and hands two members to readStartSettings
 * and readScreenSizes. Each value is checked for its type on its own, so one bad member does not
 * spoil the others. The parsed document is kept next to the values taken from it.
 */
#include "LaunchConfigReader.h"

#include <climits>
#include <cstdint>

#include "DebugFileStore.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"

namespace {

LaunchConfigReader* s_reader = nullptr;

// `object` must be a JSON object, which callers check first; an absent name gives null, so each
// use tests the pointer before the type.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name)
{
    auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// An unsigned integer that fits an int; JSON holds the values as unsigned.
bool readCount(const rapidjson::Value* value, int* out)
{
    // Negative numbers and fractions fail IsUint, and 2147483648 is one past INT_MAX; in each case
    // `out` keeps its value.
    if (!value || !value->IsUint() || value->GetUint() > static_cast<unsigned>(INT_MAX)) {
        return false;
    }
    *out = static_cast<int>(value->GetUint());
    return true;
}

} // namespace

LaunchConfigReader* LaunchConfigReader::getInstance()
{
    if (!s_reader) {
        s_reader = new LaunchConfigReader();
        s_reader->load(std::string());
    }
    return s_reader;
}

void LaunchConfigReader::destroyInstance()
{
    delete s_reader;
    s_reader = nullptr;
}

LaunchConfigReader::LaunchConfigReader() : _viewSize(960.0f, 640.0f)
{
}

void LaunchConfigReader::load(const std::string& path)
{
    // The write folder is searched first for as long as the file is looked
    // up and read, so a copy put there by the debug runtime wins.
    fw::FileUtils* files = fw::FileUtils::getInstance();
    std::vector<std::string> searchPaths = files->getSearchPaths();
    // Only this local copy is changed; erasing its first entry after the read gives the earlier
    // list to set back.
    searchPaths.insert(searchPaths.begin(), DebugFileStore::getInstance()->getWriteFolder());
    files->setSearchPaths(searchPaths);
    // A given path is used as it stands; only the default name goes through the lookup. When
    // nothing is found, `text` stays empty and loadText returns at once.
    const std::string file = path.empty() ? files->fullPathForFilename("config.json") : path;
    std::string text;
    if (!file.empty()) {
        files->getSettingsFileText(file, &text);
    }
    searchPaths.erase(searchPaths.begin());
    files->setSearchPaths(searchPaths);
    loadText(text, file);
}

void LaunchConfigReader::loadText(const std::string& text, const std::string& file)
{
    if (text.empty()) {
        return;
    }
    rapidjson::Document document;
    // Parsing goes into a local document, so a syntax error leaves the one read before in place.
    document.Parse<rapidjson::kParseDefaultFlags>(text.c_str(), text.size());
    if (document.HasParseError()) {
        fw::log("read json file %s failed because of %d", file.c_str(), static_cast<int>(document.GetParseError()));
        return;
    }
    // Valid JSON that is no object, such as [1], still replaces the kept document, though no
    // setting is read from it.
    _document.Swap(document);
    if (!_document.IsObject()) {
        return;
    }
    if (const rapidjson::Value* settings = member(_document, "init_cfg"); settings && settings->IsObject()) {
        readStartSettings(*settings);
    }
    if (const rapidjson::Value* sizes = member(_document, "simulator_screen_size"); sizes && sizes->IsArray()) {
        readScreenSizes(*sizes);
    }
}

void LaunchConfigReader::readStartSettings(const rapidjson::Value& settings)
{
    int width = 0;
    int height = 0;
    // Both numbers must be readable or the size stays as it was. A file with 640 x 960 is swapped
    // and gives a view of 960 x 640.
    if (readCount(member(settings, "width"), &width) && readCount(member(settings, "height"), &height)) {
        // The view is as wide as it is high at least.
        if (height > width) {
            std::swap(width, height);
        }
        _viewSize = fw::Size(static_cast<float>(width), static_cast<float>(height));
    }
    if (const rapidjson::Value* name = member(settings, "name"); name && name->IsString()) {
        _viewName.assign(name->GetString(), name->GetStringLength());
    }
    if (const rapidjson::Value* landscape = member(settings, "isLandscape"); landscape && landscape->IsBool()) {
        _landscape = landscape->GetBool();
    }
    if (const rapidjson::Value* entry = member(settings, "entry"); entry && entry->IsString()) {
        _entryFile.assign(entry->GetString(), entry->GetStringLength());
    }
    int port = 0;
    // Zero counts as not given and keeps the port already set.
    if (readCount(member(settings, "consolePort"), &port) && port > 0) {
        _consolePort = port;
    }
    if (readCount(member(settings, "uploadPort"), &port) && port > 0) {
        _uploadPort = port;
    }
    if (readCount(member(settings, "debugPort"), &port) && port > 0) {
        _debugPort = port;
    }
    if (const rapidjson::Value* top = member(settings, "isWindowTop"); top && top->IsBool()) {
        _windowTop = top->GetBool();
    }
}

void LaunchConfigReader::readScreenSizes(const rapidjson::Value& sizes)
{
    for (const rapidjson::Value& element : sizes.GetArray()) {
        if (!element.IsObject()) {
            continue;
        }
        const rapidjson::Value* title = member(element, "title");
        ScreenSizeItem item;
        // The title is tested before the numbers, and a failure in any of the three skips the
        // whole element, so no half-filled item reaches the list.
        if (!title || !title->IsString() || !readCount(member(element, "width"), &item.width) ||
            !readCount(member(element, "height"), &item.height)) {
            continue;
        }
        item.title.assign(title->GetString(), title->GetStringLength());
        _screenSizes.push_back(std::move(item));
    }
}
