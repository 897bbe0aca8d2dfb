/*
 * Writes small JSON manifests into a temporary folder, lets Manifest read them and checks what it
 * makes of them: versions, assets, diffs, search paths and saved text. The fixture supplies the
 * folder, the helpers that write and read files there, and an owner that releases a manifest at
 * the end of its scope. Most checks run over tables whose rows hold the JSON and the expected
 * result. Search paths belong to the one FileUtils of the process, so the fixture notes them
 * before a test and puts them back after it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "extensions/assets-manager/Manifest.h"
#include "platform/FileUtils.h"

namespace fw::extension {
namespace {

// The folder name in root ends with a slash, so the tests append file and folder names to it
// directly.
class ManifestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so the name has to sit in a buffer of its own
        // that can be written to; afterwards pattern holds the name of the folder made.
        std::string pattern = (std::filesystem::temp_directory_path() / "fw-manifest-XXXXXX").string();
        // A fatal failure in SetUp keeps gtest from running the test body, which would otherwise
        // write to a folder that was never made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern + "/";
        // Taken before the test body runs, since some tests replace the whole list.
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
    }
    void TearDown() override
    {
        // Without this the next test would search folders of this one, which are removed just
        // below.
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        // With an error code remove_all reports a failure instead of throwing, so a failed
        // clean-up does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Writes the text to root + name and returns that path.
    std::string file(const std::string& name, const std::string& text)
    {
        std::string path = root + name;
        // Lets a name carry folders, as "update/project.manifest" does. A folder that is there
        // already is no error.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before a manifest opens it. A name used again replaces the earlier text, which the
        // tables rely on.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    static std::string read(const std::string& path)
    {
        // Binary mode keeps line ends as they are, since the saved text is compared byte for byte.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A manifest that the test owns.
    struct Held {
        // Takes over the reference that comes with new; the destructor gives it back, also when a
        // failed ASSERT leaves the test early.
        explicit Held(Manifest* m) : manifest(m) {}
        // A copy would release the same manifest a second time.
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held() { manifest->release(); }
        Manifest* operator->() const { return manifest; }
        Manifest* get() const { return manifest; }
        Manifest* manifest;
    };
    // The constructor reads the file at once, so a later call may overwrite the same name. Tests
    // that compare two manifests still give them different names.
    Held manifestOf(const std::string& text, const std::string& name = "project.manifest")
    {
        // Held can be neither copied nor moved; it leaves this function only because C++17 builds
        // the returned object directly in the caller's variable.
        return Held(new Manifest(file(name, text)));
    }

    std::string root;
    std::vector<std::string> savedSearchPaths;
};

TEST_F(ManifestTest, VersionsCompareAsExactTextsWithTheirGroupsInOrder)
{
    struct Case {
        const char* one;
        const char* other;
        bool same;
    };
    // Values of another type fall back to a default: the group version 5 equals "0", and the
    // version 7 equals no version at all. Group order counts, so a,b differs from b,a although the
    // pairs are the same.
    const Case cases[] = {
        {R"({"version":"1.0"})", R"({"version":"1.0"})", true},
        {R"({"version":"1.0"})", R"({"version":"1.0.0"})", false},
        {R"({"version":"1.0"})", R"({"version":"1.0 "})", false},
        {R"({"version":"2","groupVersions":{"a":"1","b":"2"}})", R"({"version":"2","groupVersions":{"a":"1","b":"2"}})",
         true},
        {R"({"version":"2","groupVersions":{"a":"1","b":"2"}})", R"({"version":"2","groupVersions":{"b":"2","a":"1"}})",
         false},
        {R"({"version":"2","groupVersions":{"a":"1"}})", R"({"version":"2","groupVersions":{"a":"2"}})", false},
        {R"({"version":"2","groupVersions":{"a":"1"}})", R"({"version":"2","groupVersions":{"a":"1","b":"1"}})", false},
        {R"({"version":"2","groupVersions":{"a":5}})", R"({"version":"2","groupVersions":{"a":"0"}})", true},
        // A group named twice keeps both names and its first version.
        {R"({"groupVersions":{"a":"1","a":"2"}})", R"({"groupVersions":{"a":"1","a":"9"}})", true},
        {R"({"groupVersions":{"a":"1","a":"2"}})", R"({"groupVersions":{"a":"1"}})", false},
        {R"({"groupVersions":{"a":"1","a":"2"}})", R"({"groupVersions":{"a":"2","a":"1"}})", false},
        {R"({"version":7})", R"({})", true},
    };
    for (const Case& c : cases) {
        Held one = manifestOf(c.one, "one.manifest");
        Held other = manifestOf(c.other, "other.manifest");
        EXPECT_EQ(one->sameVersionAs(other.get()), c.same) << c.one << " / " << c.other;
        // Asked from both sides, because a comparison that walked only its own groups would find
        // {"a"} equal to {"a","b"} from one side and different from the other.
        EXPECT_EQ(other->sameVersionAs(one.get()), c.same) << c.other << " / " << c.one;
    }
}

TEST_F(ManifestTest, AssetValuesOfAnotherTypeCountAsAbsent)
{
    // One bad entry must not spoil the rest, so good and bad ones share a document. It lists
    // eleven entries, but "plain" comes twice and the first one stays, which leaves ten assets.
    Held manifest = manifestOf(R"({"assets":{
        "plain": {"md5":"0123456789abcdef0123456789abcdef","path":"res/a.png","version":"v2","size":7,
                  "compressed":true,"downloadState":2},
        "bare": {},
        "not an object": 5,
        "largest size": {"size":4294967295},
        "fractional size": {"size":5.0},
        "negative size": {"size":-1},
        "size too large": {"size":5000000000},
        "state as text": {"downloadState":"2"},
        "state as fraction": {"downloadState":2.5},
        "wrong types": {"md5":5,"path":["x"],"version":false,"compressed":"true"},
        "plain": {"path":"the second one loses"}
    }})");
    struct Case {
        const char* name;
        Manifest::Asset expected;
    };
    // The expected values stand in the order md5, path, version, size, compressed, downloadState.
    // An asset without a usable path takes its own name as the path. The size 4294967295 is the
    // largest that 32 unsigned bits hold; 5000000000 becomes 0 and not the 705032704 that cutting
    // it to 32 bits would give.
    const Case cases[] = {
        {"plain", {"0123456789abcdef0123456789abcdef", "res/a.png", "v2", 7, true, 2}},
        {"bare", {"", "bare", "", 0, false, 0}},
        {"not an object", {"", "not an object", "", 0, false, 0}},
        {"largest size", {"", "largest size", "", 4294967295u, false, 0}},
        {"fractional size", {"", "fractional size", "", 0, false, 0}},
        {"negative size", {"", "negative size", "", 0, false, 0}},
        {"size too large", {"", "size too large", "", 0, false, 0}},
        {"state as text", {"", "state as text", "", 0, false, 0}},
        {"state as fraction", {"", "state as fraction", "", 0, false, 0}},
        {"wrong types", {"", "wrong types", "", 0, false, 0}},
    };
    ASSERT_TRUE(manifest->isLoaded());
    const auto& assets = manifest->getAssetMap();
    EXPECT_EQ(assets.size(), std::size(cases));
    for (const Case& c : cases) {
        auto found = assets.find(c.name);
        // Has to stop the test here, since the next line reads through the iterator.
        ASSERT_NE(found, assets.end()) << c.name;
        const Manifest::Asset& asset = found->second;
        EXPECT_EQ(asset.md5, c.expected.md5) << c.name;
        EXPECT_EQ(asset.path, c.expected.path) << c.name;
        EXPECT_EQ(asset.version, c.expected.version) << c.name;
        EXPECT_EQ(asset.size, c.expected.size) << c.name;
        EXPECT_EQ(asset.compressed, c.expected.compressed) << c.name;
        EXPECT_EQ(asset.downloadState, c.expected.downloadState) << c.name;
    }
}

TEST_F(ManifestTest, FieldsAreTakenAsTextsAndThePackageUrlEndsWithASlash)
{
    struct Case {
        const char* json;
        const char* packageUrl;
    };
    // The slash is added only where one is missing, and an empty URL stays empty instead of
    // turning into "/".
    const Case cases[] = {
        {R"({"packageUrl":"http://h/p"})", "http://h/p/"},
        {R"({"packageUrl":"http://h/p/"})", "http://h/p/"},
        {R"({"packageUrl":""})", ""},
    };
    for (const Case& c : cases) {
        // The unnamed Held lives until the end of the whole statement, so the manifest is still
        // there while its URL is compared.
        EXPECT_EQ(manifestOf(c.json)->getPackageUrl(), c.packageUrl) << c.json;
    }

    Held manifest = manifestOf(R"({"version":"3","remoteManifestUrl":"m","zipRemoteManifestUrl":"z",
        "remoteVersionUrl":"v","date":"today","engineVersion":"e","packageUrl":"http://h/p"})");
    EXPECT_TRUE(manifest->isVersionLoaded());
    EXPECT_EQ(manifest->getVersion(), "3");
    EXPECT_EQ(manifest->getManifestFileUrl(), "m");
    EXPECT_EQ(manifest->getZipManifestFileUrl(), "z");
    EXPECT_EQ(manifest->getVersionFileUrl(), "v");
    EXPECT_EQ(manifest->getDate(), "today");
    EXPECT_EQ(manifest->getEngineVersion(), "e");
    // A later read resets the version fields but keeps the package URL and
    // the date when the new file has none.
    manifest->readManifestFile(file("next.manifest", R"({"version":"4","remoteManifestUrl":5})"));
    EXPECT_EQ(manifest->getVersion(), "4");
    // The new file does name remoteManifestUrl, but as a number. That counts as absent and still
    // clears the earlier "m", just as the fields that the file leaves out are cleared.
    EXPECT_EQ(manifest->getManifestFileUrl(), "");
    EXPECT_EQ(manifest->getZipManifestFileUrl(), "");
    EXPECT_EQ(manifest->getEngineVersion(), "");
    EXPECT_EQ(manifest->getDate(), "today");
    EXPECT_EQ(manifest->getPackageUrl(), "http://h/p/");
}

TEST_F(ManifestTest, WhatAReadLeavesBehind)
{
    const std::string project = file("project.manifest", R"({"version":"1","assets":{"a":{}},"searchPaths":["s"]})");
    const std::string version = file("version.manifest", R"({"version":"2"})");
    // With exists false the text is never written. The last four members are what the manifest
    // must report after the second read.
    struct Case {
        const char* name;
        std::string text;
        bool exists;
        bool versionLoaded;
        bool loaded;
        const char* version;
        size_t assets;
    };
    const Case cases[] = {
        {"a missing file takes the earlier document again", "", false, true, true, "1", 1},
        {"an empty file takes the earlier document again", "", true, true, true, "1", 1},
        {"text that is not JSON", "{\"version\":", true, false, false, "", 0},
        {"a top level that is not an object", "[1,2]", true, false, false, "", 0},
        {"nesting deeper than a manifest needs", std::string(100, '[') + std::string(100, ']'), true, false, false, "",
         0},
        {"trailing bytes after the object", "{\"version\":\"9\"} x", true, false, false, "", 0},
    };
    for (const Case& c : cases) {
        // A fresh manifest for each row, so every one starts from version "1" with one asset and
        // shows what the second read alone did.
        Manifest* manifest = new Manifest(project);
        std::string path = root + "case.manifest";
        // Clears the file of the row before, so that a missing file is really missing. Removing a
        // name that does not exist is no error.
        std::filesystem::remove(path);
        if (c.exists) {
            file("case.manifest", c.text);
        }
        manifest->readManifestFile(path);
        // The checks in this loop are EXPECTs, so a failure still reaches the release at the end.
        EXPECT_EQ(manifest->isVersionLoaded(), c.versionLoaded) << c.name;
        EXPECT_EQ(manifest->isLoaded(), c.loaded) << c.name;
        EXPECT_EQ(manifest->getVersion(), c.version) << c.name;
        EXPECT_EQ(manifest->getAssetMap().size(), c.assets) << c.name;
        manifest->release();
    }

    // A version file read into a manifest that held a project manifest drops
    // its files.
    Held manifest(new Manifest(project));
    manifest->readVersionFile(version);
    EXPECT_TRUE(manifest->isVersionLoaded());
    // The two flags differ here: the version fields are filled, but no full manifest is held any
    // more.
    EXPECT_FALSE(manifest->isLoaded());
    EXPECT_EQ(manifest->getVersion(), "2");
    EXPECT_TRUE(manifest->getAssetMap().empty());
}

TEST_F(ManifestTest, TheDiffHoldsNewFilesAndFilesWhoseMd5StartsOtherwise)
{
    // The first half of the md5 decides. "tail changed" differs only in its second half and so
    // counts as the same, while "head changed" differs within the first. A text shorter than that
    // is compared whole: "abc" and "abcd" differ.
    Held installed = manifestOf(R"({"assets":{
        "same": {"md5":"aaaaaaaaaaaaaaaa0000000000000000"},
        "tail changed": {"md5":"bbbbbbbbbbbbbbbb0000000000000000"},
        "head changed": {"md5":"cccccccccccccccc0000000000000000"},
        "short": {"md5":"abc"},
        "dropped": {"md5":"dddddddddddddddd0000000000000000"}
    }})",
                                "installed.manifest");
    Held newer = manifestOf(R"({"assets":{
        "same": {"md5":"aaaaaaaaaaaaaaaa0000000000000000"},
        "tail changed": {"md5":"bbbbbbbbbbbbbbbb1111111111111111"},
        "head changed": {"md5":"ccccccccccccccc10000000000000000","size":3},
        "short": {"md5":"abcd"},
        "added": {"md5":"eeeeeeeeeeeeeeee0000000000000000","path":"x/added.png"}
    }})",
                            "newer.manifest");
    // Asked of the installed manifest with the newer one as argument; the other way round
    // "dropped" would be the new file. A file that only the installed manifest has is not
    // reported.
    auto diff = installed->genDiff(newer.get());
    ASSERT_EQ(diff.size(), 3u);
    EXPECT_EQ(diff.at("head changed").type, Manifest::ChangeType::CHANGED);
    // The size 3 stands only in the newer manifest, so a changed entry carries the newer asset,
    // the one to download.
    EXPECT_EQ(diff.at("head changed").asset.size, 3u);
    EXPECT_EQ(diff.at("short").type, Manifest::ChangeType::CHANGED);
    EXPECT_EQ(diff.at("added").type, Manifest::ChangeType::NEW);
    EXPECT_EQ(diff.at("added").asset.path, "x/added.png");
}

TEST_F(ManifestTest, SearchPathsGoInFrontOfTheEnginesFromTheManifestsFolder)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    fileUtils->setSearchPaths({root + "engine/"});
    // Read back instead of assumed, so the comparison holds in whatever form FileUtils keeps the
    // path.
    std::vector<std::string> engine = fileUtils->getSearchPaths();
    Held manifest = manifestOf(R"({"searchPaths":["a", 5, "b/"]})", "update/project.manifest");
    const std::string r = root + "update/";
    EXPECT_EQ(manifest->getManifestRoot(), r);
    // The manifest's folder comes first, then its search paths from last to first. The number 5 is
    // skipped, and "a" gets the slash it lacks.
    EXPECT_EQ(manifest->getSearchPaths(), (std::vector<std::string>{r, r + "b/", r + "a/"}));

    // In FileUtils the same three stand in the opposite order, a/, b/ and then the folder, so the
    // manifest's own order is kept there.
    manifest->applySearchPaths();
    std::vector<std::string> once{r + "a/", r + "b/", r};
    once.insert(once.end(), engine.begin(), engine.end());
    EXPECT_EQ(fileUtils->getSearchPaths(), once);
    // Applying is not idempotent: a second call puts the same three in front again and removes
    // none of the earlier ones.
    manifest->applySearchPaths();
    std::vector<std::string> twice{r + "a/", r + "b/", r};
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(fileUtils->getSearchPaths(), twice);

    // Found through the search paths, a manifest named without a folder has
    // an empty root: its search paths stay relative.
    fileUtils->setSearchPaths({r});
    Held relative(new Manifest("project.manifest"));
    // Shows that the bare name was found through the search path set above; the file was written
    // to update/ earlier in this test.
    ASSERT_TRUE(relative->isLoaded());
    EXPECT_EQ(relative->getSearchPaths(), (std::vector<std::string>{"", "b/", "a/"}));
}

TEST_F(ManifestTest, SearchPathsThatLeaveTheManifestsFolderAreRefused)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    fileUtils->setSearchPaths({root + "engine/"});
    std::vector<std::string> engine = fileUtils->getSearchPaths();
    // Eight of the nine are refused, among them the drive and backslash forms, which count as
    // leaving on every platform. "b/.." is refused too, although it only leads back to the folder
    // itself.
    Held manifest = manifestOf(
        R"({"searchPaths":["../../../../etc", "/etc", "kept", "a/../../x", "..", "C:/win", "a\\..\\..", "\\etc", "b/.."]})",
        "update/project.manifest");
    const std::string r = root + "update/";
    EXPECT_EQ(manifest->getSearchPaths(), (std::vector<std::string>{r, r + "kept/"}));
    // What is refused must not reach FileUtils either, so the applied list is checked as well as
    // the returned one.
    manifest->applySearchPaths();
    std::vector<std::string> expected{r + "kept/", r};
    expected.insert(expected.end(), engine.begin(), engine.end());
    EXPECT_EQ(fileUtils->getSearchPaths(), expected);
}

TEST_F(ManifestTest, MarkedStatesAreSavedAsIndentedJsonAndReadBack)
{
    // The three assets start differently: "a" has no state, "b" has a number and "c" has a text,
    // which reads as 0.
    Held manifest = manifestOf(
        R"({"version":"1.0","assets":{"a":{"md5":"x"},"b":{"downloadState":0,"size":1},"c":{"downloadState":"1"}}})");
    manifest->markAssetState("a", Manifest::DONE);
    manifest->markAssetState("b", Manifest::IN_PROGRESS);
    manifest->markAssetState("c", Manifest::DONE);
    // Marking a name that the manifest does not list adds nothing; the saved text below has no
    // such entry.
    manifest->markAssetState("unknown", Manifest::DONE);
    EXPECT_EQ(manifest->getAssetMap().at("a").downloadState, Manifest::DONE);
    const std::string saved = root + "saved.manifest";
    EXPECT_TRUE(manifest->save(saved));
    // A state that is there already is replaced where it stands, before "size" in "b", and its
    // text in "c" becomes a number. A missing one is added at the end, as in "a". The text is
    // indented by four spaces and ends with a line end.
    EXPECT_EQ(read(saved), R"({
    "version": "1.0",
    "assets": {
        "a": {
            "md5": "x",
            "downloadState": 2
        },
        "b": {
            "downloadState": 1,
            "size": 1
        },
        "c": {
            "downloadState": 2
        }
    }
}
)");
    Held reread(new Manifest(saved));
    EXPECT_EQ(reread->getAssetMap().at("a").downloadState, Manifest::DONE);
    EXPECT_EQ(reread->getAssetMap().at("b").downloadState, Manifest::IN_PROGRESS);
    EXPECT_EQ(reread->getAssetMap().at("c").downloadState, Manifest::DONE);

    // A folder that does not exist, or a link to a FIFO: nothing is
    // written, and what stands there stays.
    EXPECT_FALSE(manifest->save(root + "absent/saved.manifest"));
    EXPECT_FALSE(std::filesystem::exists(root + "absent"));
    const std::string fifo = root + "fifo.manifest";
    const std::string link = root + "linked.manifest";
    // Opening a FIFO for writing waits until someone reads from it, so a save that opened this one
    // would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_symlink(fifo, link);
    EXPECT_FALSE(manifest->save(link));
    // The link must still be a link, not a plain file put in its place, and no file with ".part"
    // added to its name may be left over.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_FALSE(std::filesystem::exists(link + ".part"));
}

} // namespace
} // namespace fw::extension
