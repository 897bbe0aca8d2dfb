// A hot update's version file or project manifest in memory: the version
// with its named groups, where the remote files lie, and (for a project
// manifest) every updatable file with its MD5, size and server folder. Two
// manifests are compared by version text and diffed by MD5; a manifest puts
// its search paths in front of the engine's, and writes itself back with the
// per-file progress the hot-update manager marks in it.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace fw {
class FileUtils;
}

namespace fw::extension {

class Manifest : public Ref {
public:
    // A file's progress in an update, kept in the manifest being installed.
    enum DownloadState : int32_t {
        NOT_STARTED = 0,
        IN_PROGRESS = 1, // the file's first progress report arrived
        DONE = 2,        // the file was downloaded and verified
    };

    struct Asset {
        std::string md5;     // 32 lower-case hexadecimal characters
        std::string path;    // below the package URL and the storage folder
        std::string version; // the server folder; empty: the version installed
        uint64_t size = 0;
        bool compressed = false; // a zip archive, unpacked into its folder
        int32_t downloadState = NOT_STARTED;
    };

    enum class ChangeType { NEW, CHANGED };
    struct AssetChange {
        Asset asset; // as the newer manifest has it
        ChangeType type = ChangeType::NEW;
    };

    // Reads the project manifest at the path when one is given.
    explicit Manifest(const std::string& manifestUrl = "");
    ~Manifest() override;

    // Both resolve the path through the search paths. A missing or empty file
    // takes the fields of what was read before again; an unreadable one, or
    // a top level other than an object, leaves the manifest not loaded.
    void readManifestFile(const std::string& path);
    // The version fields alone.
    void readVersionFile(const std::string& path);

    bool isVersionLoaded() const { return _versionLoaded; }
    bool isLoaded() const { return _loaded; }

    const std::string& getVersion() const { return _version; }
    const std::string& getPackageUrl() const { return _packageUrl; }
    const std::string& getManifestFileUrl() const { return _remoteManifestUrl; }
    const std::string& getZipManifestFileUrl() const { return _zipRemoteManifestUrl; }
    const std::string& getVersionFileUrl() const { return _remoteVersionUrl; }
    const std::string& getDate() const { return _date; }
    const std::string& getEngineVersion() const { return _engineVersion; }
    // The folder of the last manifest file read, with its separator.
    const std::string& getManifestRoot() const { return _manifestRoot; }

    // The root, then the root joined with each search path, last first.
    std::vector<std::string> getSearchPaths() const;
    const std::unordered_map<std::string, Asset>& getAssetMap() const { return _assets; }

    // Same version text and the same groups, in the same order, at the same
    // versions. Versions have no order: any difference is another version.
    bool sameVersionAs(const Manifest* other) const;
    // What the newer manifest has that this one lacks or holds with another
    // MD5 (compared on its first 16 characters). Files the newer one drops
    // give no entry.
    std::unordered_map<std::string, AssetChange> genDiff(const Manifest* newer) const;
    // Puts the search paths, then the root, in front of the engine's.
    // Entries already there stay, so applying twice puts them in twice.
    void applySearchPaths() const;

    // Records a file's progress, in the asset and in the document that save
    // writes; an unknown name changes nothing.
    void markAssetState(const std::string& name, DownloadState state);
    // Writes the document as read, with the progress marked since, in
    // four-space indented JSON and a final line feed, replacing the file in
    // one step through the file utilities (a run stopped mid-write leaves
    // the earlier file whole; what is no regular file is never replaced).
    // False, with the file as it was, when it cannot be written.
    bool save(const std::string& path) const;

private:
    void readDocument(const std::string& path);
    void reset();
    void takeVersionFields();
    void takeManifestFields();
    static Asset readAsset(const std::string& name, const rapidjson::Value& value);

    bool _versionLoaded = false;
    bool _loaded = false;
    FileUtils* _fileUtils = nullptr;
    std::string _manifestRoot;
    std::string _packageUrl;
    std::string _remoteManifestUrl;
    std::string _zipRemoteManifestUrl;
    std::string _remoteVersionUrl;
    std::string _date;
    std::string _version;
    std::string _engineVersion;
    // Group names in document order, repeats kept; a name's first version wins.
    std::vector<std::string> _groups;
    std::unordered_map<std::string, std::string> _groupVer;
    // An asset's first occurrence wins.
    std::unordered_map<std::string, Asset> _assets;
    std::vector<std::string> _searchPaths;
    rapidjson::Document _json;
};

} // namespace fw::extension
