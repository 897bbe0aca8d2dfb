/*
 * Turns JSON text into manifest fields and keeps the parsed document beside them. Both read
 * methods go through readDocument, which resets loaded fields and swaps in the new document, and
 * then copy values out of it; a project manifest takes the version fields first, then the package
 * URL, assets and search paths. Asset progress lives twice, in the asset map and in the document:
 * save writes only the document, so markAssetState has to change both. A member of an unexpected
 * type is passed over or replaced by a default rather than failing the read.
 */
#include "extensions/assets-manager/Manifest.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>

#include <unistd.h>

#include <cstdio>

#include "base/fwLog.h"
#include "extensions/assets-manager/ZipEntryPath.h"
#include "platform/FileUtils.h"

namespace fw::extension {

namespace {

// Manifests come from a server. Nesting deeper than any manifest needs is
// refused, so neither reading nor writing the document can run out of stack.
constexpr unsigned kMaxNesting = 64;

// The document's own SAX handler, counting how deep the text nests.
class NestingLimit {
public:
    using Ch = char;
    explicit NestingLimit(rapidjson::Document& document) : _document(document) {}

    bool Null() { return _document.Null(); }
    bool Bool(bool b) { return _document.Bool(b); }
    bool Int(int i) { return _document.Int(i); }
    bool Uint(unsigned u) { return _document.Uint(u); }
    bool Int64(int64_t i) { return _document.Int64(i); }
    bool Uint64(uint64_t u) { return _document.Uint64(u); }
    bool Double(double d) { return _document.Double(d); }
    // The reader calls this only when it is told to keep numbers as text, which parseJson does not
    // ask for, but its code needs the method to compile.
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy)
    {
        return _document.RawNumber(text, length, copy);
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool copy) { return _document.String(text, length, copy); }
    bool Key(const Ch* text, rapidjson::SizeType length, bool copy) { return _document.Key(text, length, copy); }
    // Counts before forwarding: the 64th open object or array is accepted, the 65th returns false,
    // which makes the reader stop with an error. Objects and arrays share the one count.
    bool StartObject() { return ++_depth <= kMaxNesting && _document.StartObject(); }
    bool EndObject(rapidjson::SizeType count)
    {
        --_depth;
        return _document.EndObject(count);
    }
    bool StartArray() { return ++_depth <= kMaxNesting && _document.StartArray(); }
    bool EndArray(rapidjson::SizeType count)
    {
        --_depth;
        return _document.EndArray(count);
    }

private:
    rapidjson::Document& _document;
    unsigned _depth = 0;
};

// Null for text that is not JSON (or nests too deep).
rapidjson::Document parseJson(const std::string& text)
{
    rapidjson::Document document;
    bool parsed = false;
    auto generate = [&](rapidjson::Document& target) {
        // The stream is given the length, so parsing does not rely on a terminating zero; the
        // encoded stream around it skips a UTF-8 byte order mark.
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        NestingLimit handler(target);
        rapidjson::Reader reader;
        // The iterative parser keeps its state on the heap instead of recursing. The nesting limit
        // is still needed for Accept in save, which does recurse through the document.
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(input, handler).IsError();
        return parsed;
    };
    // Populate takes over the built value only if the generator returns true, so a parse that
    // fails halfway leaves no partial tree behind.
    document.Populate(generate);
    if (!parsed) {
        document.SetNull();
    }
    return document;
}

// Points into the document, so the result is good only until that document changes. The value
// passed in must be an object; of repeated names the first is found.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name)
{
    auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Sets text to the member's string; a member of another type counts as absent.
void takeString(const rapidjson::Value& object, const char* name, std::string& text)
{
    // When nothing is taken, text keeps what it held, which lets callers set a default beforehand,
    // as readAsset does with the path.
    const rapidjson::Value* value = member(object, name);
    if (value && value->IsString()) {
        text.assign(value->GetString(), value->GetStringLength());
    }
}

std::string textOf(const rapidjson::Value& value)
{
    return std::string(value.GetString(), value.GetStringLength());
}

// "path" + "/" unless it is empty or already ends with one.
std::string asFolder(const std::string& root, const std::string& path)
{
    // The root is joined as it stands, so it must be empty or end with its separator, as the
    // manifest root does. An empty path gives the root itself.
    std::string folder = root + path;
    if (!path.empty() && path.back() != '/') {
        folder += '/';
    }
    return folder;
}

} // namespace

Manifest::Manifest(const std::string& manifestUrl) : _fileUtils(FileUtils::getInstance())
{
    if (!manifestUrl.empty()) {
        readManifestFile(manifestUrl);
    }
}

Manifest::~Manifest() = default;

// Returning early, or finding no text, keeps the earlier document in place, and the callers then
// take their fields from it again. Text that does not parse swaps in a null document, which fails
// their IsObject test.
void Manifest::readDocument(const std::string& path)
{
    reset();
    if (!_fileUtils->isFileExist(path)) {
        return;
    }
    std::string text = _fileUtils->getStringFromFile(path);
    if (!text.empty()) {
        // The old document goes with its memory.
        rapidjson::Document parsed = parseJson(text);
        _json.Swap(parsed);
    }
}

// The groups must be emptied before another read, because takeVersionFields appends to them; the
// assets and search paths likewise, since the first asset of a name is kept and paths are
// appended.
void Manifest::reset()
{
    if (_versionLoaded || _loaded) {
        _groups.clear();
        _groupVer.clear();
        _remoteManifestUrl.clear();
        _zipRemoteManifestUrl.clear();
        _remoteVersionUrl.clear();
        _version.clear();
        _engineVersion.clear();
        _versionLoaded = false;
    }
    if (_loaded) {
        _assets.clear();
        _searchPaths.clear();
        _loaded = false;
    }
}

void Manifest::readVersionFile(const std::string& path)
{
    readDocument(path);
    if (_json.IsObject()) {
        takeVersionFields();
    }
}

void Manifest::readManifestFile(const std::string& path)
{
    readDocument(path);
    if (_json.IsObject()) {
        // "a/b/project.manifest" gives the root "a/b/". A path without a separator leaves the root
        // as it was.
        size_t separator = path.find_last_of("/\\");
        if (separator != std::string::npos) {
            _manifestRoot = path.substr(0, separator + 1);
        }
        takeManifestFields();
    }
}

void Manifest::takeVersionFields()
{
    takeString(_json, "remoteManifestUrl", _remoteManifestUrl);
    takeString(_json, "zipRemoteManifestUrl", _zipRemoteManifestUrl);
    takeString(_json, "remoteVersionUrl", _remoteVersionUrl);
    takeString(_json, "date", _date);
    takeString(_json, "version", _version);
    const rapidjson::Value* groups = member(_json, "groupVersions");
    // With "a": "1", "b": 3, "a": "2" the group list becomes a, b, a and the versions a = "1", b =
    // "0": emplace ignores the repeat, and a version that is not a string counts as "0".
    if (groups && groups->IsObject()) {
        for (auto it = groups->MemberBegin(); it != groups->MemberEnd(); ++it) {
            std::string name = textOf(it->name);
            _groups.push_back(name);
            _groupVer.emplace(name, it->value.IsString() ? textOf(it->value) : std::string("0"));
        }
    }
    takeString(_json, "engineVersion", _engineVersion);
    _versionLoaded = true;
}

void Manifest::takeManifestFields()
{
    takeVersionFields();
    const rapidjson::Value* packageUrl = member(_json, "packageUrl");
    if (packageUrl && packageUrl->IsString()) {
        _packageUrl = textOf(*packageUrl);
        // An empty URL stays empty, as a lone "/" would name a different place.
        if (!_packageUrl.empty() && _packageUrl.back() != '/') {
            _packageUrl += '/';
        }
    }
    const rapidjson::Value* assets = member(_json, "assets");
    if (assets && assets->IsObject()) {
        for (auto it = assets->MemberBegin(); it != assets->MemberEnd(); ++it) {
            std::string name = textOf(it->name);
            if (_assets.find(name) == _assets.end()) {
                _assets.emplace(name, readAsset(name, it->value));
            }
        }
    }
    const rapidjson::Value* searchPaths = member(_json, "searchPaths");
    if (searchPaths && searchPaths->IsArray()) {
        for (const rapidjson::Value& path : searchPaths->GetArray()) {
            if (!path.IsString()) {
                continue;
            }
            // A search path is confined below the manifest's folder like an
            // asset's path: one that climbs out or is absolute would put
            // folders the update does not own ahead of the game's own.
            std::string text = textOf(path);
            // The empty root makes the result the path itself, so an empty result means refusal:
            // "res" is kept, ".." is skipped. An empty path is let through first, since it stands
            // for the manifest's own folder.
            if (!text.empty() && zipEntryDestination("", text).empty()) {
                log("Manifest: the search path \"%s\" leaves the manifest's folder and is skipped", text.c_str());
                continue;
            }
            _searchPaths.push_back(std::move(text));
        }
    }
    _loaded = true;
}

Manifest::Asset Manifest::readAsset(const std::string& name, const rapidjson::Value& value)
{
    Asset asset;
    // The asset's key serves as its path unless the entry has a "path" string, so even an entry
    // that is no object yields a usable path.
    asset.path = name;
    if (!value.IsObject()) {
        return asset;
    }
    takeString(value, "md5", asset.md5);
    takeString(value, "path", asset.path);
    takeString(value, "version", asset.version);
    // Only a whole number that fits in 32 unsigned bits is a size.
    const rapidjson::Value* size = member(value, "size");
    if (size && size->IsUint()) {
        asset.size = size->GetUint();
    }
    const rapidjson::Value* compressed = member(value, "compressed");
    if (compressed && compressed->IsBool()) {
        asset.compressed = compressed->GetBool();
    }
    const rapidjson::Value* state = member(value, "downloadState");
    // Marks written by an earlier save come back here, which is how progress outlasts a run.
    if (state && state->IsInt()) {
        asset.downloadState = state->GetInt();
    }
    return asset;
}

std::vector<std::string> Manifest::getSearchPaths() const
{
    std::vector<std::string> paths{_manifestRoot};
    // With the root "r/" and the search paths a, b the result is "r/", "r/b/", "r/a/".
    for (auto it = _searchPaths.rbegin(); it != _searchPaths.rend(); ++it) {
        paths.push_back(asFolder(_manifestRoot, *it));
    }
    return paths;
}

bool Manifest::sameVersionAs(const Manifest* other) const
{
    if (!other || _version != other->_version || _groups.size() != other->_groups.size()) {
        return false;
    }
    // Equal sizes were checked above, so the index fits both lists.
    for (size_t i = 0; i < _groups.size(); ++i) {
        const std::string& name = _groups[i];
        if (name != other->_groups[i]) {
            return false;
        }
        auto mine = _groupVer.find(name);
        auto theirs = other->_groupVer.find(name);
        if (mine == _groupVer.end() || theirs == other->_groupVer.end() || mine->second != theirs->second) {
            return false;
        }
    }
    return true;
}

// Walks the newer manifest only and copies its assets into the result. A null argument gives an
// empty diff, the same answer as when nothing changed.
std::unordered_map<std::string, Manifest::AssetChange> Manifest::genDiff(const Manifest* newer) const
{
    std::unordered_map<std::string, AssetChange> diff;
    if (!newer) {
        return diff;
    }
    for (const auto& entry : newer->_assets) {
        auto installed = _assets.find(entry.first);
        if (installed == _assets.end()) {
            diff.emplace(entry.first, AssetChange{entry.second, ChangeType::NEW});
        } else if (installed->second.md5.compare(0, 16, entry.second.md5, 0, 16) != 0) {
            diff.emplace(entry.first, AssetChange{entry.second, ChangeType::CHANGED});
        }
    }
    return diff;
}

void Manifest::applySearchPaths() const
{
    std::vector<std::string> paths = _fileUtils->getSearchPaths();
    paths.insert(paths.begin(), _manifestRoot);
    // Each insert goes to the very front, so walking backwards leaves the first listed path first:
    // root "r/", paths a, b and an engine path e end as "r/a/", "r/b/", "r/", e.
    for (auto it = _searchPaths.rbegin(); it != _searchPaths.rend(); ++it) {
        paths.insert(paths.begin(), asFolder(_manifestRoot, *it));
    }
    _fileUtils->setSearchPaths(paths);
}

void Manifest::markAssetState(const std::string& name, DownloadState state)
{
    auto found = _assets.find(name);
    if (found == _assets.end()) {
        return;
    }
    found->second.downloadState = state;
    if (!_json.IsObject()) {
        return;
    }
    auto assets = _json.FindMember("assets");
    if (assets == _json.MemberEnd() || !assets->value.IsObject()) {
        return;
    }
    // Goes on after a match, so a repeated asset name is marked at each occurrence that is an
    // object; FindMember would reach only the first.
    for (auto it = assets->value.MemberBegin(); it != assets->value.MemberEnd(); ++it) {
        if (textOf(it->name) != name || !it->value.IsObject()) {
            continue;
        }
        auto current = it->value.FindMember("downloadState");
        if (current != it->value.MemberEnd()) {
            // Replaced whatever it held: a second member of the same name
            // would be hidden by the first on the next read.
            current->value.SetInt(state);
        } else {
            // The member's name is a literal the document refers to without copying; the allocator
            // must be the document's own, as the object's storage grows from it.
            it->value.AddMember("downloadState", rapidjson::Value(static_cast<int>(state)), _json.GetAllocator());
        }
    }
}

bool Manifest::save(const std::string& path) const
{
    rapidjson::StringBuffer text;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
    // The whole document is written, so members this class never reads survive a save. With
    // nothing parsed the document is null and the text is "null".
    _json.Accept(writer);
    text.Put('\n');
    return _fileUtils->writeStringToFile(std::string(text.GetString(), text.GetSize()), path);
}

} // namespace fw::extension
