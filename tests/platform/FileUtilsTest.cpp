/*
 * Exercises name resolution, reading, zip members, property lists, writing and directory handling
 * on real files. The fixture gives each test a temporary root with a bundle folder, set as the
 * resource root, and a folder outside it, then rebuilds the FileUtils singleton so that search
 * paths and cache start fresh. Results are checked by return value and by what is left on disk.
 * Log sink, read limit, popup flag and current folder belong to the whole process, so a test that
 * changes one must put it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "BinaryPlistBuilder.h"
#include "FileCallCounts.h"
#include "LogCapture.h"
#include "SettingsFileStandIns.h"
#include "TestFiles.h"
#include "base/fwLog.h"
#include "plat/DeviceDirectories.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "platform/ios/FileUtils-ios.h"

using fw::Data;
using fw::FileUtils;
using fw::Value;
using fw::ValueMap;
using fw::ValueVector;

namespace {

// The sink is a plain function without a context argument, so its lines land in a global, which
// has to be cleared before each thing measured.
std::vector<std::string> g_logLines;
void captureFileUtilsLog(const char* line, size_t length)
{
    // Copies by the given length and so does not depend on a terminator.
    g_logLines.emplace_back(line, length);
}

// The device file utilities with every existence probe counted.
class CountingFileUtils : public fw::FileUtilsApple {
public:
    // Built directly and not through getInstance, so it has to initialise itself.
    CountingFileUtils() { init(); }
    bool isFileExistInternal(const std::string& path) const override
    {
        ++probes;
        return FileUtilsApple::isFileExistInternal(path);
    }
    // Mutable because the probe that counts is a const method.
    mutable int probes = 0;
};

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _root = fwtest::makeTempDir();
        // Set before the singleton is rebuilt, so that the new instance is created with this
        // test's bundle in place.
        plat::DeviceDirectories::setResourceRoot(_root + "/bundle");
        std::filesystem::create_directories(_root + "/outside");
        FileUtils::destroyInstance();
        fu = FileUtils::getInstance();
        ASSERT_NE(fu, nullptr);
        g_logLines.clear();
    }
    void TearDown() override
    {
        // An ASSERT that fails while a test is capturing leaves the sink installed; it is unhooked
        // here in any case.
        fw::setLogSink(nullptr);
        FileUtils::destroyInstance();
        fwtest::removeTree(_root);
    }
    // A file inside the bundle; answers its full path.
    std::string bundleFile(const std::string& relative, const std::string& content = "x")
    {
        // Tests pass nested names without making the folders first, so writeFile has to create the
        // missing levels, the bundle folder included.
        std::string path = _root + "/bundle/" + relative;
        fwtest::writeFile(path, content);
        return path;
    }
    // A file outside the bundle, by absolute path.
    std::string outsideFile(const std::string& relative, const std::string& content = "x")
    {
        std::string path = _root + "/outside/" + relative;
        fwtest::writeFile(path, content);
        return path;
    }
    std::string outside(const std::string& relative = "") { return _root + "/outside/" + relative; }

    FileUtils* fu = nullptr;
    std::string _root;
};

// ------------------------------------------------------------ resolving names

TEST_F(FileUtilsTest, EmptyAndAbsoluteNamesNeedNoSearch)
{
    EXPECT_EQ(fu->fullPathForFilename(""), "");
    // An absolute name comes back as it is even when no such file exists, so a non-empty answer is
    // no proof of existence. It is not cached either.
    EXPECT_EQ(fu->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
    EXPECT_TRUE(fu->getFullPathCache().empty());
}

// A name read from a file may climb with ".." while, resolved as its reader
// resolves it (from a folder, or along the search paths) and folded, it
// stays inside the game's folders. One log line for each name refused.
TEST_F(FileUtilsTest, ReferencedNamesMayClimbButNotLeaveTheGameFolders)
{
    bundleFile("tilesets/a.tsx");
    outsideFile("a.tsx");
    const std::string maps = _root + "/bundle/maps/";
    // Lets a case climb out of the bundle and re-enter it by its own name; folded, that path is
    // inside again and is accepted.
    const std::string bundleName = std::filesystem::path(_root + "/bundle").filename().string();
    // Acceptance is about place, not existence: maps/a.tsx is never created, yet the first case
    // passes. From maps, "sub/../../tilesets/a.tsx" folds to the bundle's tilesets folder, while
    // "../../outside/a.tsx" leaves the bundle. Backslashes, drive names, absolute and empty names
    // are refused outright. The name with a zero byte has length 10, but a C call would stop at
    // "a.tsx", so it is refused too.
    const struct {
        std::string name;
        // An empty folder means the name is resolved along the search paths.
        std::string folder;
        bool accepted;
    } cases[] = {
        {"a.tsx", maps, true},
        {"../tilesets/a.tsx", maps, true},
        {"sub/../../tilesets/a.tsx", maps, true},
        {"../../outside/a.tsx", maps, false},
        {"../../../a.tsx", maps, false},
        {"..\\tilesets\\a.tsx", maps, false},
        {"../" + bundleName + "/tilesets/a.tsx", "", true},
        {"../outside/a.tsx", "", false},
        {"../nowhere.tsx", "", false},
        {"maps/../tilesets/a.tsx", "", true},
        {"/etc/passwd", "", false},
        {"C:\\a.tsx", "", false},
        {std::string("a.tsx\0.png", 10), "", false},
        {"", "", false},
    };
    fw::setLogSink(captureFileUtilsLog);
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.name + "' from '" + c.folder + "'");
        g_logLines.clear();
        EXPECT_EQ(fw::acceptReferencedName("Test", c.name, c.folder), c.accepted);
        EXPECT_EQ(g_logLines.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_NE(g_logLines.front().find("is refused"), std::string::npos);
        }
    }
    // The path a reader opens is the folded one it checked.
    EXPECT_EQ(fw::referencedPath("Test", "../tilesets/a.tsx", maps), _root + "/bundle/tilesets/a.tsx");
    EXPECT_EQ(fw::referencedPath("Test", "a.tsx", maps), maps + "a.tsx");
    // A refused name gives an empty path, so the caller has nothing to open.
    EXPECT_EQ(fw::referencedPath("Test", "../../outside/a.tsx", maps), "");
}

TEST(AssetNameTest, PathsFoldTheirDotParts)
{
    // A relative path keeps the climbs it cannot cancel, as "a/../../b" becomes "../b", whereas an
    // absolute one stops at the root and gives "/b". Backslashes are ordinary characters and are
    // not folded.
    const std::pair<const char*, const char*> cases[] = {
        {"a/./b//c/", "a/b/c"}, {"a/../../b", "../b"},    {"/a/../../b", "/b"}, {"./", ""},
        {"../a/..", ".."},      {"a\\..\\b", "a\\..\\b"},
    };
    for (const auto& [path, folded] : cases) {
        EXPECT_EQ(fw::normalisedPath(path), folded) << path;
    }
}

TEST_F(FileUtilsTest, RelativeNamesAreFoundInTheBundleAndCached)
{
    std::string path = bundleFile("ui/btn.png");
    EXPECT_EQ(fu->fullPathForFilename("ui/btn.png"), path);
    // The cache key is the name as requested, and the value is the full path.
    EXPECT_EQ(fu->getFullPathCache().at("ui/btn.png"), path);
    EXPECT_TRUE(fu->isFileExist("ui/btn.png"));
    EXPECT_FALSE(fu->isFileExist("ui/none.png"));
}

TEST_F(FileUtilsTest, FoundNamesComeFromTheCacheUntilPurged)
{
    std::string inBundle = bundleFile("a.png");
    std::string inFront = outsideFile("a.png");
    EXPECT_EQ(fu->fullPathForFilename("a.png"), inBundle);

    fu->addSearchPath(outside(), true);
    // A new path in front does not disturb names already found; the cached bundle path still wins
    // although the outer file would now come first.
    EXPECT_EQ(fu->fullPathForFilename("a.png"), inBundle);

    fu->purgeCachedEntries();
    // With the cache emptied, the search runs again and meets the front path first.
    EXPECT_EQ(fu->fullPathForFilename("a.png"), inFront);
}

TEST_F(FileUtilsTest, MissingNamesAreSearchedAgainEveryTime)
{
    CountingFileUtils counting;
    EXPECT_EQ(counting.fullPathForFilename("later.png"), "");
    // Kept as the price of one complete failed search; the same price must be paid again below.
    int firstProbes = counting.probes;
    EXPECT_GT(firstProbes, 0);
    EXPECT_EQ(counting.fullPathForFilename("later.png"), "");
    // Exactly double, so the miss was not remembered.
    EXPECT_EQ(counting.probes, 2 * firstProbes);
    EXPECT_TRUE(counting.getFullPathCache().empty());

    std::string path = bundleFile("later.png");
    // This is why misses are not cached: a file that appears later is found without a purge.
    EXPECT_EQ(counting.fullPathForFilename("later.png"), path);
}

TEST_F(FileUtilsTest, CachedNamesAreResolvedWithoutProbing)
{
    CountingFileUtils counting;
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i) {
        // Spreads the files over 50 folders: 0 goes to n0/f0.png, 1 to n1/f1.png and 50 to
        // n0/f50.png.
        names.push_back("n" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".png");
        bundleFile(names.back());
    }
    for (const auto& n : names) {
        ASSERT_FALSE(counting.fullPathForFilename(n).empty());
    }
    // The first pass has filled the cache; from here on a single probe would mean that a hit still
    // touches the disk.
    counting.probes = 0;
    for (const auto& n : names) {
        ASSERT_FALSE(counting.fullPathForFilename(n).empty());
    }
    EXPECT_EQ(counting.probes, 0);
}

// --------------------------------------------------------------- search order

TEST_F(FileUtilsTest, SearchPathsAreTheOuterLoopAndResolutionsTheInner)
{
    struct Case {
        std::vector<std::string> files;
        std::string expected;
    };
    // With paths res and alt and resolution hd, the order tried is res/ui/hd, res/ui, alt/ui/hd,
    // alt/ui, and then the same two under the bundle itself. A plain file in res therefore beats
    // an hd file in alt.
    const Case cases[] = {
        {{"res/ui/hd/btn.png", "res/ui/btn.png", "alt/ui/hd/btn.png"}, "res/ui/hd/btn.png"},
        {{"res/ui/btn.png", "alt/ui/hd/btn.png"}, "res/ui/btn.png"},
        {{"alt/ui/hd/btn.png", "alt/ui/btn.png"}, "alt/ui/hd/btn.png"},
        {{"ui/hd/btn.png"}, "ui/hd/btn.png"}, // the default root comes last
        {{"res/hd/ui/btn.png"}, ""},          // the resolution sits next to the file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Clears the files of the previous case, which would otherwise be found first.
        fwtest::removeTree(_root + "/bundle");
        for (const auto& f : c.files) {
            bundleFile(f);
        }
        // Every case asks for the same name, so the setters have to drop the cache; otherwise the
        // second case would get the first one's path, whose file is gone.
        fu->setSearchPaths({"res", "alt"});
        fu->setSearchResolutionsOrder({"hd"});
        std::string expected = c.expected.empty() ? "" : _root + "/bundle/" + c.expected;
        EXPECT_EQ(fu->fullPathForFilename("ui/btn.png"), expected);
    }
}

TEST_F(FileUtilsTest, SetSearchPathsKeepsTheDefaultRootOnce)
{
    struct Case {
        std::string root;
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    // Relative entries get the root in front and a slash behind, absolute ones only the slash. The
    // root is added last unless an entry already equals it: with root "base/", an empty entry
    // becomes "base/" and no second one follows. Repeated entries are kept as given.
    const Case cases[] = {
        {"", {"res", "alt/"}, {"res/", "alt/", ""}},
        {"", {"res", ""}, {"res/", ""}},
        {"", {"", "res", "res"}, {"", "res/", "res/"}},
        {"", {"/abs/dir"}, {"/abs/dir/", ""}},
        {"base/", {"res", "/abs"}, {"base/res/", "/abs/", "base/"}},
        {"base/", {"", "res"}, {"base/", "base/res/"}},
    };
    for (const auto& c : cases) {
        // The root goes in first because the paths are prefixed at the moment they are set.
        fu->setDefaultResourceRootPath(c.root);
        fu->setSearchPaths(c.given);
        EXPECT_EQ(fu->getSearchPaths(), c.expected);
    }
}

TEST_F(FileUtilsTest, AddSearchPathPrefixesAndKeepsTheCache)
{
    bundleFile("a.png");
    fu->fullPathForFilename("a.png");
    fu->setDefaultResourceRootPath("base/");
    fu->addSearchPath("front", true);
    fu->addSearchPath("/abs");
    // Only entries added after the root changed carry the prefix. The empty default entry from
    // before stays as it was, between the path added in front and the one added at the end.
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"base/front/", "", "/abs/"}));
    // Adding a path leaves the earlier result in the cache, unlike setting the whole list.
    EXPECT_EQ(fu->getFullPathCache().size(), 1u);
}

TEST_F(FileUtilsTest, ResolutionOrdersEndWithTheEmptyEntry)
{
    fu->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));
    // An empty entry given by the caller keeps its place and none is appended; "sd/" already ends
    // in a slash and gets no second one.
    fu->setSearchResolutionsOrder({"", "sd/"});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{"", "sd/"}));
    fu->addSearchResolutionsOrder("xhd", true);
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{"xhd/", "", "sd/"}));
}

TEST_F(FileUtilsTest, DirectoriesResolveThroughSearchPathsAndAreCached)
{
    bundleFile("res/ui/btn.png");
    fu->setSearchPaths({"res"});
    EXPECT_TRUE(fu->isDirectoryExist("ui"));
    // Directories share the cache with files and are stored without a trailing slash.
    EXPECT_EQ(fu->getFullPathCache().at("ui"), _root + "/bundle/res/ui");
    // The path exists, but it is a file, so the directory query must say no.
    EXPECT_FALSE(fu->isDirectoryExist("ui/btn.png"));
    EXPECT_FALSE(fu->isDirectoryExist("nothing"));
    EXPECT_TRUE(fu->isDirectoryExist(_root));
}

// ---------------------------------------------------------- lookup dictionary

TEST_F(FileUtilsTest, LookupDictionaryMapsRequestedNames)
{
    std::string target = bundleFile("b.png");
    ValueMap filenames{{"a.png", Value("b.png")}};
    // The dictionary is used only with a metadata map of version 1 beside the filenames map.
    ValueMap metadata{{"version", Value(1)}};
    ValueMap dict{{"metadata", Value(metadata)}, {"filenames", Value(filenames)}};
    ASSERT_TRUE(fu->writeToFile(dict, _root + "/bundle/lookup.plist"));

    fu->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(fu->fullPathForFilename("a.png"), target);
    // Cached under the name asked for, not the name it was mapped to.
    EXPECT_EQ(fu->getFullPathCache().at("a.png"), target);
    // The mapping applies here too, but without a search: the folder of the second argument is
    // joined to the mapped name, and dir/sub need not exist.
    EXPECT_EQ(fu->fullPathFromRelativeFile("a.png", "dir/sub/file.txt"), "dir/sub/b.png");
}

TEST_F(FileUtilsTest, LookupDictionaryOfAnotherShapeChangesNothing)
{
    bundleFile("b.png");
    ValueMap filenames{{"a.png", Value("b.png")}};
    // Each entry breaks one thing: a version of 2, metadata that is not a map, filenames that is
    // not a map, and no metadata at all.
    const ValueMap files[] = {
        {{"metadata", Value(ValueMap{{"version", Value(2)}})}, {"filenames", Value(filenames)}},
        {{"metadata", Value(1)}, {"filenames", Value(filenames)}},
        {{"metadata", Value(ValueMap{{"version", Value(1)}})}, {"filenames", Value("b.png")}},
        {{"filenames", Value(filenames)}},
    };
    for (ValueMap file : files) {
        ASSERT_TRUE(fu->writeToFile(file, _root + "/bundle/lookup.plist"));
        fu->loadFilenameLookupDictionaryFromFile("lookup.plist");
        // The bundle holds b.png but no a.png, so any non-empty answer would mean that the mapping
        // had been taken.
        EXPECT_EQ(fu->fullPathForFilename("a.png"), "");
    }
    fu->loadFilenameLookupDictionaryFromFile("missing.plist");
    EXPECT_EQ(fu->fullPathForFilename("a.png"), "");
}

// --------------------------------------------------------------- path helpers

TEST_F(FileUtilsTest, PathHelpers)
{
    // The extension starts at the last dot, includes it and comes back in lower case:
    // "archive.tar.GZ" gives ".gz".
    const std::pair<const char*, const char*> extensions[] = {
        {"Dir/Image.PNG", ".png"}, {"noext", ""}, {"a.b/c", ".b/c"}, {"archive.tar.GZ", ".gz"}, {"", ""},
    };
    for (const auto& e : extensions) {
        EXPECT_EQ(fu->getFileExtension(e.first), e.second) << e.first;
    }
    // Despite the name, basename returns what stands in front of the last slash or backslash, and
    // the whole name if there is neither.
    const std::pair<const char*, const char*> basenames[] = {
        {"a/b/c.png", "a/b"},
        {"c.png", "c.png"},
        {"a\\b.png", "a"},
        {"/top", ""},
    };
    for (const auto& b : basenames) {
        EXPECT_EQ(FileUtils::basename(b.first), b.second) << b.first;
    }
    EXPECT_TRUE(fu->isAbsolutePath("/x"));
    EXPECT_FALSE(fu->isAbsolutePath("x/y"));
    EXPECT_FALSE(fu->isAbsolutePath(""));
    // Without a slash in the second argument there is no folder to take over, so the name stands
    // alone.
    EXPECT_EQ(fu->fullPathFromRelativeFile("n.png", "plain.txt"), "n.png");
}

TEST_F(FileUtilsTest, RenameJoinsPathAndNamesAsGiven)
{
    // No separator is put in when joining: "dir/" and "a" give dir/a, while "dir" and "a" give the
    // sibling file dira.
    outsideFile("dir/a");
    outsideFile("dira");
    EXPECT_TRUE(fu->renameFile(outside("dir/"), "a", "b"));
    EXPECT_TRUE(fwtest::pathExists(outside("dir/b")));
    EXPECT_TRUE(fu->renameFile(outside("dir"), "a", "b"));
    EXPECT_TRUE(fwtest::pathExists(outside("dirb")));
    // The form with two arguments takes complete paths and fails when the source is missing.
    EXPECT_FALSE(fu->renameFile(outside("nothing"), outside("else")));
}

TEST_F(FileUtilsTest, FileSizes)
{
    bundleFile("five.bin", "12345");
    EXPECT_EQ(fu->getFileSize("five.bin"), 5);
    // An unresolved relative name reports 0. An absolute name passes through resolution unchecked,
    // so its missing file shows up as -1 in the next check.
    EXPECT_EQ(fu->getFileSize("missing.bin"), 0);
    EXPECT_EQ(fu->getFileSize(outside("missing.bin")), -1);
}

TEST_F(FileUtilsTest, WritablePathDefaultsToTheDocumentsFolder)
{
    std::string docs = plat::DeviceDirectories::getDocumentsDirectory();
    EXPECT_EQ(fu->getWritablePath(), docs + "/");
    struct stat st;
    // Asking for the path is enough to have a folder that exists on disk.
    EXPECT_EQ(::stat(docs.c_str(), &st), 0);
    fu->setWritablePath("/some/where");
    // A path set by the caller is returned exactly as given, with no slash added.
    EXPECT_EQ(fu->getWritablePath(), "/some/where");
}

TEST_F(FileUtilsTest, PopupNotifyBelongsToTheProcess)
{
    EXPECT_TRUE(fu->isPopupNotify());
    fu->setPopupNotify(false);
    FileUtils::destroyInstance();
    // A new instance still sees the value, so the flag is not part of the object.
    EXPECT_FALSE(FileUtils::getInstance()->isPopupNotify());
    // Put back because the setting outlives this test and its instance.
    FileUtils::getInstance()->setPopupNotify(true);
}

// -------------------------------------------------------------------- reading

TEST_F(FileUtilsTest, ReadsWholeFiles)
{
    // The explicit length keeps the zero byte in the content; a reader that stopped at it would
    // return only "a".
    std::string bytes("a\0b\xff", 4);
    bundleFile("bin.dat", bytes);
    EXPECT_EQ(fu->getStringFromFile("bin.dat"), bytes);
    Data d = fu->getDataFromFile("bin.dat");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.getBytes()), d.getSize()), bytes);

    ssize_t size = -1;
    // Mode "r" must still give the raw bytes, zero byte included.
    unsigned char* block = fu->getFileData("bin.dat", "r", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), bytes);
    // The block belongs to the caller and is released with free, not delete.
    std::free(block);
}

TEST_F(FileUtilsTest, ReadStatusForEachFailure)
{
    bundleFile("empty.txt", "");
    std::string data;
    fw::ResizableBufferAdapter<std::string> buffer(&data);
    // An empty name and a missing file share one status, while an empty file is a success with no
    // bytes.
    EXPECT_EQ(fu->getContents("", &buffer), FileUtils::Status::NotExists);
    EXPECT_EQ(fu->getContents("missing.txt", &buffer), FileUtils::Status::NotExists);
    EXPECT_EQ(fu->getContents("empty.txt", &buffer), FileUtils::Status::OK);
    EXPECT_TRUE(data.empty());

    if (::geteuid() != 0) { // root opens anything
        std::string locked = bundleFile("locked.txt", "secret");
        ::chmod(locked.c_str(), 0);
        EXPECT_EQ(fu->getContents("locked.txt", &buffer), FileUtils::Status::OpenFailed);
    }
    // Nothing but a regular file is opened: a folder, a FIFO (which would
    // wait for a writer) and a device (which would never end) are refused
    // in one line each.
    bundleFile("folder/inside.txt");
    ASSERT_EQ(::mkfifo((_root + "/bundle/fifo.lua").c_str(), 0644), 0);
    // Reached by a link with an ordinary script name, so the name gives no hint of what would be
    // opened.
    ASSERT_EQ(::symlink("/dev/zero", (_root + "/bundle/zero.lua").c_str()), 0);
    fw::setLogSink(captureFileUtilsLog);
    // Guards against the test hanging if the read does block on the FIFO; it is asked at the end
    // whether it had to step in.
    fwtest::FifoWaitBreaker breaker(_root + "/bundle/fifo.lua");
    for (const char* name : {"folder", "fifo.lua", "zero.lua"}) {
        SCOPED_TRACE(name);
        g_logLines.clear();
        // A marker that shows the caller's buffer is not even resized when the file is refused.
        data = "untouched";
        EXPECT_EQ(fu->getContents(name, &buffer), FileUtils::Status::ReadFailed);
        EXPECT_EQ(data, "untouched");
        ASSERT_EQ(g_logLines.size(), 1u);
        EXPECT_NE(g_logLines[0].find(std::string(name) + " is not a file"), std::string::npos) << g_logLines[0];
    }
    fw::setLogSink(nullptr);
    EXPECT_FALSE(breaker.released()) << "the read waited on the FIFO";
}

TEST_F(FileUtilsTest, EmptyFileGivesEmptyDataAndNoBlock)
{
    bundleFile("empty.txt", "");
    Data d = fu->getDataFromFile("empty.txt");
    EXPECT_TRUE(d.isNull());
    // Starts at -1 so that the 0 seen afterwards must have been written by the call.
    ssize_t size = -1;
    EXPECT_EQ(fu->getFileData("empty.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
    // By pointer and size a missing file looks the same as an empty one; getContents is the call
    // that tells them apart.
    EXPECT_EQ(fu->getFileData("missing.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(FileUtilsTest, ShortReadKeepsTheBytesRead)
{
    bundleFile("ten.txt", "0123456789");
    // fread now returns 4 of the 10 bytes the file size promised, as on a device that fails
    // midway.
    fwtest::FileCallCounts::limitRead(4);
    std::string s;
    fw::ResizableBufferAdapter<std::string> buffer(&s);
    FileUtils::Status status = fu->getContents("ten.txt", &buffer);
    // Lifted before the first check, because the limit holds for every fread in the process.
    fwtest::FileCallCounts::limitRead(0);
    EXPECT_EQ(status, FileUtils::Status::ReadFailed);
    // The status reports the failure, and the sink has been shrunk to the 4 bytes that did arrive.
    EXPECT_EQ(s, "0123");

    fwtest::FileCallCounts::limitRead(4);
    ssize_t size = -1;
    unsigned char* block = fu->getFileData("ten.txt", "rb", &size);
    fwtest::FileCallCounts::limitRead(0);
    // Unlike getContents, this call gives up the partial data, so the caller has no block to free.
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0);
}

TEST_F(FileUtilsTest, LargeFileTakesOneSizeQueryAndOneRead)
{
    std::string big(10 * 1024 * 1024, 'z');
    bundleFile("big.bin", big);
    // Reset after the file is written, so that only the engine's calls are counted.
    fwtest::FileCallCounts::reset();
    Data d = fu->getDataFromFile("big.bin");
    // The size is asked once and the buffer made to fit, so 10 MiB needs neither a second query
    // nor a loop of small reads.
    EXPECT_EQ(fwtest::FileCallCounts::fstats(), 1);
    EXPECT_EQ(fwtest::FileCallCounts::freads(), 1);
    EXPECT_EQ(d.getSize(), static_cast<ssize_t>(big.size()));
}

// A sink that cannot grow: the reader must not write past it.
class FixedSink : public fw::ResizableBuffer {
public:
    // Ignores the request, so after asking for 10 bytes the reader still finds a size of 4 and has
    // to check it.
    void resize(size_t) override {}
    // The interface hands out writable memory from a const method, hence the cast; the sink object
    // itself is not const.
    void* buffer() const override { return const_cast<char*>(_bytes); }
    size_t size() const override { return sizeof _bytes; }

private:
    char _bytes[4] = {};
};

TEST_F(FileUtilsTest, SinkThatCannotGrowFailsTheRead)
{
    bundleFile("ten.txt", "0123456789");
    FixedSink sink;
    EXPECT_EQ(fu->getContents("ten.txt", &sink), FileUtils::Status::ReadFailed);
}

// ------------------------------------------------------------------------ zip

std::string makeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
                    int method = Z_DEFLATED)
{
    // Starts a new archive each time, so a test may rebuild the same path with another method.
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& m : members) {
        // Method 0 stores the bytes as they are, and its level is set to 0 to match.
        zipOpenNewFileInZip(zf, m.first.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, method,
                            method == 0 ? 0 : Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zf, m.second.data(), static_cast<unsigned>(m.second.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    return path;
}

TEST_F(FileUtilsTest, ZipMembersAreReadByExactName)
{
    // Large enough to need the block grown while it is read.
    std::string payload;
    for (int i = 0; payload.size() < 200000; ++i) {
        // Yields varied numbers, 0, 7919, 5831 and so on, so that the deflated member does not
        // shrink to a few bytes.
        payload += std::to_string(i * 7919 % 10007) + ' ';
    }
    for (int method : {Z_DEFLATED, 0}) {
        SCOPED_TRACE(method == 0 ? "stored" : "deflated");
        std::string zip = makeZip(outside("pack.zip"), {{"Dir/File.txt", payload}, {"empty.txt", ""}}, method);
        ssize_t size = -1;
        unsigned char* block = fu->getFileDataFromZip(zip, "Dir/File.txt", &size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), payload);
        std::free(block);
        block = fu->getFileDataFromZip(zip, "empty.txt", &size);
        // An empty member still gives a block, so null is left to mean that the member could not
        // be read. The block has to be freed as well.
        EXPECT_NE(block, nullptr);
        EXPECT_EQ(size, 0);
        std::free(block);
    }
    // The archive of the last round is still on disk and serves the misses.
    std::string zip = outside("pack.zip");
    ssize_t size = -1;

    // Covers a name that differs only in case, an absent member, an absent archive and an empty
    // archive path.
    const std::pair<std::string, std::string> misses[] = {
        {zip, "dir/file.txt"},
        {zip, "nothing"},
        {outside("none.zip"), "Dir/File.txt"},
        {"", "Dir/File.txt"},
    };
    for (const auto& m : misses) {
        size = -1;
        EXPECT_EQ(fu->getFileDataFromZip(m.first, m.second, &size), nullptr) << m.second;
        EXPECT_EQ(size, 0);
    }
}

TEST_F(FileUtilsTest, DamagedZipMembersAreRefused)
{
    std::string payload(4000, 'p');
    std::string zip = makeZip(outside("pack.zip"), {{"m.txt", payload}});
    std::string bytes = fwtest::readFile(zip);
    // Stored deflated: change a byte of the compressed stream, after the
    // 30-byte local header and the 5-byte name.
    std::string corrupt = bytes;
    // Index 38 is the fourth byte of the compressed data; XOR with a non-zero value is sure to
    // change it.
    corrupt[30 + 5 + 3] ^= 0x55;
    fwtest::writeFile(outside("corrupt.zip"), corrupt);
    ssize_t size = -1;
    EXPECT_EQ(fu->getFileDataFromZip(outside("corrupt.zip"), "m.txt", &size), nullptr);
    EXPECT_EQ(size, 0);

    // A zip keeps its directory and end record at the end of the file, so the first half has lost
    // them.
    fwtest::writeFile(outside("cut.zip"), bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(fu->getFileDataFromZip(outside("cut.zip"), "m.txt", &size), nullptr);
    EXPECT_EQ(size, 0);
}

// A zip whose one member's header claims `declared` bytes (and the CRC of
// `claimedContent`) while its data holds `content`.
std::string makeLyingZip(const std::string& path, const std::string& content, uint32_t declared,
                         const std::string& claimedContent)
{
    std::string bytes = fwtest::readFile(makeZip(path, {{"m.bin", content}}));
    // Taken over the claimed content, so that a matching checksum cannot be what gives the member
    // away.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(claimedContent.data()), static_cast<uInt>(claimedContent.size())));
    // Zip fields are little-endian: 5 is written as the bytes 05 00 00 00.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
        }
    };
    // The two signatures mark the member's local header and its entry in the central directory.
    const size_t local = bytes.find("PK\x03\x04");
    const size_t central = bytes.find("PK\x01\x02");
    // Checksum and uncompressed size are patched in both headers, at 14 and 22 in the local one
    // and 16 and 24 in the central one, so the two agree and only the data contradicts them.
    put32(local + 14, crc);
    put32(local + 22, declared);
    put32(central + 16, crc);
    put32(central + 24, declared);
    fwtest::writeFile(path, bytes);
    return path;
}

// The header's size is outside input: a few bytes may claim gigabytes. A
// claim past the cap is refused before anything is allocated for it, and a
// member is only handed out when it holds exactly what its header says.
TEST_F(FileUtilsTest, ZipMembersMustHoldWhatTheirHeaderClaims)
{
    const std::string content = "hello, packed world";
    struct Case {
        const char* name;
        uint32_t declared;
        std::string claimedContent;
    };
    // The content has 19 bytes. The first two claims fail on size alone; 200 MiB is under the cap
    // and fails only when the data runs out. The last claims 5 bytes with the right checksum for
    // "hello", so only the data left over shows that it is false.
    const Case cases[] = {
        {"nearly 4 GiB", 0xF0000000u, content},
        {"one byte past the cap", static_cast<uint32_t>(FileUtils::kMaxZipMemberBytes + 1), content},
        {"under the cap, more than it holds", 200u << 20, content},
        {"less than it holds, checksum of that part", 5, content.substr(0, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string zip = makeLyingZip(outside("lying.zip"), content, c.declared, c.claimedContent);
        ssize_t size = -1;
        // Cleared after the zip is built, so the largest block seen belongs to the read.
        fwtest::FileCallCounts::reset();
        unsigned char* block = fu->getFileDataFromZip(zip, "m.bin", &size);
        EXPECT_EQ(block, nullptr);
        // Does nothing for the expected null, and avoids a leak should the check above fail.
        std::free(block);
        EXPECT_EQ(size, 0);
        // Holds for the 200 MiB claim as well: memory grows with the data that arrives, not with
        // the header.
        EXPECT_LT(fwtest::FileCallCounts::largestAllocation(), size_t(1) << 20);
    }
}

// ------------------------------------------------------------- property lists

TEST_F(FileUtilsTest, WritingAMapDropsItsNullEntries)
{
    ValueMap nested{{"keep", Value(1)}, {"drop", Value()}};
    ValueMap dict{
        {"a", Value(true)}, {"b", Value()}, {"n", Value(nested)}, {"v", Value(ValueVector{Value(), Value(2)})}};
    std::string path = outside("out.plist");
    EXPECT_TRUE(fu->writeValueMapToFile(dict, path));
    // The caller's own map is pruned, not a copy, and so are the maps and vectors nested in it.
    EXPECT_EQ(dict.count("b"), 0u);
    EXPECT_EQ(dict.at("n").asValueMap().count("drop"), 0u);
    EXPECT_EQ(dict.at("v").asValueVector().size(), 1u);

    ValueMap back = fu->getValueMapFromFile(path);
    EXPECT_EQ(back.size(), 3u);
    // With the null in front gone, the 2 has moved from index 1 to index 0.
    EXPECT_EQ(back.at("v").asValueVector()[0].asInt(), 2);
}

TEST_F(FileUtilsTest, WritingAVectorWithANullFailsAndKeepsTheOldFile)
{
    std::string path = outsideFile("list.plist", "old");
    // A null directly in a vector written on its own makes the whole write fail, unlike one in a
    // vector inside a map, which is dropped.
    EXPECT_FALSE(fu->writeValueVectorToFile(ValueVector{Value(1), Value()}, path));
    // The failure comes before the target is touched, so the earlier content survives.
    EXPECT_EQ(fwtest::readFile(path), "old");

    EXPECT_TRUE(fu->writeValueVectorToFile(ValueVector{Value(1), Value("two")}, path));
    ValueVector back = fu->getValueVectorFromFile(path);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].asString(), "two");
}

TEST_F(FileUtilsTest, PropertyListTypesReadBack)
{
    ValueMap dict{{"t", Value(true)}, {"r", Value(1.5)}, {"i", Value(7)}, {"f", Value(2.5f)}};
    std::string path = outsideFile("types.plist", "");
    ASSERT_TRUE(fu->writeToFile(dict, path));
    ValueMap back = fu->getValueMapFromFile(path);
    EXPECT_EQ(back.at("t").getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(back.at("r").getType(), Value::Type::DOUBLE);
    // The text form has a single kind of real number, so a float comes back as a double.
    EXPECT_EQ(back.at("f").getType(), Value::Type::DOUBLE);
    EXPECT_EQ(back.at("i").getType(), Value::Type::INTEGER);
    EXPECT_EQ(back.at("i").asInt(), 7);
}

TEST_F(FileUtilsTest, BinaryPropertyListsAreReadToo)
{
    fwtest::BinaryPlistBuilder b;
    // The builder's add calls return object numbers; the dictionary pairs them up, and build takes
    // the number of the top object.
    int top = b.addDict({{b.addAscii("scale"), b.addFloat(0.5f)}});
    bundleFile("bin.plist", b.build(top));
    ValueMap map = fu->getValueMapFromFile("bin.plist");
    ASSERT_EQ(map.count("scale"), 1u);
    // Here the single-precision type survives, unlike in the text form.
    EXPECT_EQ(map.at("scale").getType(), Value::Type::FLOAT);
}

TEST_F(FileUtilsTest, AnIntegerPast64BitsCostsOnlyItsOwnEntry)
{
    // 18446744073709551615 is 2^64 - 1, the largest value that fits 64 bits; the next integer is
    // one more and is dropped alone.
    bundleFile("ids.plist", "<plist><array><integer>18446744073709551615</integer><string>a</string>"
                            "<integer>18446744073709551616</integer><integer>3</integer></array></plist>");
    // The value of "past" is one below the smallest signed 64-bit integer, so its key is left out
    // of the map.
    bundleFile("ids-map.plist", "<plist><dict><key>max</key><integer>18446744073709551615</integer>"
                                "<key>past</key><integer>-9223372036854775809</integer><key>a</key><true/></dict>"
                                "</plist>");
    fw::test::LogCapture logs;
    const ValueVector list = fu->getValueVectorFromFile("ids.plist");
    ASSERT_EQ(list.size(), 3u);
    // All 64 bits are set, which reads as -1 in a signed int.
    EXPECT_EQ(list[0].asInt(), -1);
    EXPECT_EQ(list[1].asString(), "a");
    EXPECT_EQ(list[2].asInt(), 3);
    const ValueMap map = fu->getValueMapFromFile("ids-map.plist");
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("max").asInt(), -1);
    // The log names the position in the file, 2, although the entry that ends up at index 2 of the
    // list is the following one.
    EXPECT_EQ(logs.countContaining("ids.plist: at \"[2]\""), 1u);
    EXPECT_EQ(logs.countContaining("ids-map.plist: at \"past\""), 1u);
}

TEST_F(FileUtilsTest, UnusablePropertyListsGiveEmptyResults)
{
    // The key has no value and the plist is never closed.
    bundleFile("bad.plist", "<plist><dict><key>a</key></dict>");
    bundleFile("array.plist", "<plist><array><integer>1</integer></array></plist>");
    bundleFile("dict.plist", "<plist><dict/></plist>");
    EXPECT_TRUE(fu->getValueMapFromFile("bad.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile("array.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile("missing.plist").empty());
    EXPECT_TRUE(fu->getValueVectorFromFile("dict.plist").empty());
    EXPECT_TRUE(fu->getValueVectorFromFile("bad.plist").empty());
    // The same file that gave an empty map above is a good vector, so there it was only the top
    // type that did not fit.
    EXPECT_EQ(fu->getValueVectorFromFile("array.plist").size(), 1u);
    // A negative size is turned down before any byte is looked at, as is a null pointer in the
    // next check.
    EXPECT_TRUE(fu->getValueMapFromData("<plist><dict/>", -5).empty());
    EXPECT_TRUE(fu->getValueMapFromData(nullptr, 10).empty());
}

// -------------------------------------------------------------------- writing

TEST_F(FileUtilsTest, WritesReplaceFilesWhole)
{
    std::string path = outsideFile("save.txt", "old content");
    ::chmod(path.c_str(), 0600);
    EXPECT_TRUE(fu->writeStringToFile("new", path));
    EXPECT_EQ(fwtest::readFile(path), "new");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file is replaced, but its permission bits carry over.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Data d;
    d.copy(reinterpret_cast<const unsigned char*>("\x01\x02"), 2);
    EXPECT_TRUE(fu->writeDataToFile(d, path));
    EXPECT_EQ(fwtest::readFile(path), std::string("\x01\x02"));

    // Writing does not create missing parent folders.
    EXPECT_FALSE(fu->writeStringToFile("x", outside("no/such/dir/file.txt")));
    EXPECT_FALSE(fu->writeStringToFile("x", outside())); // a folder stays a folder
    // No temporary file is left beside the target.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(outside())) {
        left.push_back(entry.path().filename().string());
    }
    // Lists the folder after the failed writes too, so these must also have cleaned up behind
    // them.
    EXPECT_EQ(left, std::vector<std::string>{"save.txt"});
}

TEST_F(FileUtilsTest, WritingThroughALinkKeepsTheLink)
{
    std::string target = outsideFile("real.txt", "old");
    std::string link = outside("link.txt");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(fu->writeStringToFile("new", link));
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the target.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // The new content has to land in the target, since replacing the file at the link's own path
    // would have turned the link into a plain file.
    EXPECT_EQ(fwtest::readFile(target), "new");
}

// ---------------------------------------------------------------- directories

TEST_F(FileUtilsTest, CreateDirectoryMakesEveryLevel)
{
    EXPECT_TRUE(fu->createDirectory(outside("a/b/c")));
    EXPECT_TRUE(fu->isDirectoryExist(outside("a/b/c")));
    // A folder that already exists counts as success.
    EXPECT_TRUE(fu->createDirectory(outside("a/b/c")));
    outsideFile("file");
    // A plain file stands where a folder is needed, so the level below cannot be made.
    EXPECT_FALSE(fu->createDirectory(outside("file/sub")));
}

TEST_F(FileUtilsTest, RemoveDirectoryLeavesLinkedFoldersAlone)
{
    outsideFile("tree/a/b/leaf.txt");
    outsideFile("tree/top.txt");
    std::string kept = outsideFile("kept/precious.txt");
    // The link sits inside the tree and points out of it; removal has to delete the link and not
    // walk through it.
    ASSERT_EQ(::symlink(outside("kept").c_str(), outside("tree/a/link").c_str()), 0);

    EXPECT_TRUE(fu->removeDirectory(outside("tree")));
    EXPECT_FALSE(fwtest::pathExists(outside("tree")));
    EXPECT_TRUE(fwtest::pathExists(kept));
    // The tree is gone by now, so a second removal has nothing to do and reports failure.
    EXPECT_FALSE(fu->removeDirectory(outside("tree")));
    EXPECT_FALSE(fu->removeDirectory(""));
}

TEST_F(FileUtilsTest, RemoveDirectoryTakesThePathLiterally)
{
    // A shell would run these in the current folder; none may appear there.
    const std::string names[] = {"q\"; touch pwned1; \"", "$(touch pwned2)", "`touch pwned3`"};
    std::string previous = std::filesystem::current_path().string();
    // Anything the names could start would work in the current folder, so it is moved to where the
    // check below looks.
    std::filesystem::current_path(outside());
    for (const auto& n : names) {
        outsideFile(n + "/inner.txt");
        EXPECT_TRUE(fu->removeDirectory(outside(n))) << n;
        EXPECT_FALSE(fwtest::pathExists(outside(n)));
    }
    for (const char* p : {"pwned1", "pwned2", "pwned3"}) {
        EXPECT_FALSE(fwtest::pathExists(outside(p)));
    }
    // Restored before TearDown deletes the folder. Only EXPECT checks stand in between, so a
    // failed one does not skip this line.
    std::filesystem::current_path(previous);
}

TEST_F(FileUtilsTest, RemoveDirectoryReportsTheEntryItCouldNotRemove)
{
    fw::setLogSink(captureFileUtilsLog);
    // Entries of the process file system can never be removed.
    EXPECT_FALSE(fu->removeDirectory("/proc/self/fdinfo"));
    // One line, although the folder holds an entry for each open descriptor: the removal stops at
    // the first entry it cannot delete.
    ASSERT_EQ(g_logLines.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test; the entry's own
    // name varies and is left out.
    EXPECT_EQ(g_logLines[0].rfind("Fail to remove: /proc/self/fdinfo/", 0), 0u);
    EXPECT_EQ(g_logLines[0].substr(g_logLines[0].size() - 2), " \n");
}

TEST_F(FileUtilsTest, RemoveFileAndExistence)
{
    std::string path = outsideFile("gone.txt");
    EXPECT_TRUE(fu->isFileExist(path));
    EXPECT_TRUE(fu->removeFile(path));
    EXPECT_FALSE(fu->isFileExist(path));
    // Removing a file that is no longer there is reported as a failure.
    EXPECT_FALSE(fu->removeFile(path));
}

TEST(FileUtilsSingleton, DestroyGivesAFreshInstance)
{
    FileUtils* first = FileUtils::getInstance();
    first->addSearchPath("extra");
    FileUtils::destroyInstance();
    FileUtils* second = FileUtils::getInstance();
    ASSERT_NE(second, nullptr);
    // Compares state and not addresses, because the new object may be placed where the old one
    // was. The added path is gone and only the default entry is left.
    EXPECT_EQ(second->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(second->getSearchResolutionsOrder(), std::vector<std::string>{""});
    // This test has no fixture to clean up after it, so it drops the instance itself.
    FileUtils::destroyInstance();
}

} // namespace
