// Unpacking downloaded archives: everything lands below the archive's
// folder, and a damaged entry leaves no half-written file behind.
#include "extensions/assets-manager/ZipArchive.h"
#include "HotUpdateTestSupport.h"

namespace fw::extension::test {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Unpacking happens in root, one level below the temporary folder outside. An entry that climbs
// one level therefore still lands where everything() lists it and TearDown removes it.
class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fw-unzip-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        outside = pattern + "/";
        root = outside + "update/";
        std::filesystem::create_directories(root);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(outside, ignored);
    }
    // Every file and folder below the test's folder, relative to it.
    std::vector<std::string> everything() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(outside)) {
            // outside ends in a slash, so cutting its length leaves "update/pack.zip" with no
            // leading separator.
            found.push_back(entry.path().string().substr(outside.size()));
        }
        // Directory iteration has no fixed order; sorting lets the tests compare against literal
        // lists, which must be written in sorted order too.
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string outside;
    std::string root;
};

// Covers folders that have entries of their own, folders known only from a file's path, and a file
// of no bytes, with both deflated and stored data.
TEST_F(ZipArchiveTest, EntriesLandBelowTheArchivesFolder)
{
    struct Case {
        const char* name;
        Entries entries;
        bool deflate;
    };
    const Case cases[] = {
        {"folders listed first", {{"res/", ""}, {"res/a.txt", "alpha"}, {"top.lua", "return 1"}}, true},
        {"folders not listed", {{"res/deep/b.bin", std::string(20000, 'b')}, {"top.lua", "return 1"}}, false},
        {"an empty file", {{"empty", ""}}, true},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty slate, so a file from the case before can't satisfy a
        // check. The folder itself goes too, and writeFile has to bring it back.
        std::filesystem::remove_all(root);
        writeFile(root + "pack.zip", zipOf(c.entries, c.deflate));
        EXPECT_TRUE(unzipArchive(root + "pack.zip")) << c.name;
        for (const auto& entry : c.entries) {
            // A name ending in a slash stands for a folder. back() needs a non-empty name, which
            // every case here has.
            if (entry.first.back() == '/') {
                EXPECT_TRUE(std::filesystem::is_directory(root + entry.first)) << c.name;
            } else {
                EXPECT_EQ(readFile(root + entry.first), entry.second) << c.name << " " << entry.first;
            }
        }
        // The archive is left to its caller; no part file or staging folder
        // is left.
        EXPECT_TRUE(exists(root + "pack.zip")) << c.name;
        for (const std::string& path : everything()) {
            EXPECT_EQ(path.find(".unzip-part"), std::string::npos) << c.name << " " << path;
            EXPECT_EQ(path.find(".unpacking"), std::string::npos) << c.name << " " << path;
        }
    }
}

TEST_F(ZipArchiveTest, AnEntryNamedToLeaveTheFolderFailsTheUnpack)
{
    // A direct climb, a climb hidden behind a descent (one level down, two up), a backslash climb,
    // an absolute path and a drive letter.
    const std::string names[] = {"../evil.txt", "res/../../evil.txt", "..\\evil.txt", "/tmp/fw-unzip-evil.txt",
                                 "C:/evil.txt"};
    for (const std::string& name : names) {
        // Entries before the refused one are not written either.
        writeFile(root + "pack.zip", zipOf({{"res/", ""}, {"res/first.txt", "first"}, {name, "evil"}}));
        EXPECT_FALSE(unzipArchive(root + "pack.zip")) << name;
        // The full listing proves two things at once: nothing appeared beside "update", and
        // neither "res" nor "res/first.txt" was left from the entries ahead of the refused one.
        EXPECT_EQ(everything(), (std::vector<std::string>{"update", "update/pack.zip"})) << name;
    }
    // The absolute name points outside the test's folder, where everything() does not look, so it
    // is checked by itself.
    EXPECT_FALSE(exists("/tmp/fw-unzip-evil.txt"));
}

TEST_F(ZipArchiveTest, AnEntryWithAnEmptyNameFailsOrIsSkippedAsAsked)
{
    // The nameless entry sits between two good ones, so the skipping run also shows that unpacking
    // goes on after it. The failed first run must leave the archive in place, as the second call
    // reads the same file.
    writeFile(root + "pack.zip", zipOf({{"res/a.txt", "alpha"}, {"", "nameless"}, {"top.lua", "return 1"}}));
    EXPECT_FALSE(unzipArchive(root + "pack.zip"));
    EXPECT_EQ(everything(), (std::vector<std::string>{"update", "update/pack.zip"}));

    EXPECT_TRUE(unzipArchive(root + "pack.zip", EmptyEntryNames::Skip));
    EXPECT_EQ(everything(), (std::vector<std::string>{"update", "update/pack.zip", "update/res", "update/res/a.txt",
                                                      "update/top.lua"}));
}

TEST_F(ZipArchiveTest, ADamagedArchiveFailsWithoutAHalfWrittenFile)
{
    // Stored without compression, so the run of 5000 d's stands in the archive as it is and can be
    // found and damaged below.
    std::string stored = zipOf({{"good.txt", "kept"}, {"data.bin", std::string(5000, 'd')}}, false);
    // The second entry's stored bytes no longer match its checksum.
    std::string corrupt = stored;
    // The search for 100 d's in a row skips the single d's in names and finds the start of the
    // data. Fifty bytes further is still data, so the headers stay intact and only the checksum
    // disagrees.
    corrupt[corrupt.find(std::string(100, 'd')) + 50] = 'X';
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> left;
    };
    // Cutting the archive in half also drops the central directory, which a zip file keeps at its
    // end.
    const Case cases[] = {
        // Nothing is written until every entry unpacked whole.
        {"checksum mismatch", corrupt, {"update", "update/pack.zip"}},
        {"not an archive", "PK but nothing else", {"update", "update/pack.zip"}},
        {"cut short", stored.substr(0, stored.size() / 2), {"update", "update/pack.zip"}},
        {"empty file", "", {"update", "update/pack.zip"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(root);
        writeFile(root + "pack.zip", c.bytes);
        EXPECT_FALSE(unzipArchive(root + "pack.zip")) << c.name;
        EXPECT_EQ(everything(), c.left) << c.name;
    }
    // A bare file name with no folder in front must fail as well.
    EXPECT_FALSE(unzipArchive("pack.zip"));
}

TEST_F(ZipArchiveTest, WhatAnInterruptedUnpackLeftIsClearedAndRedone)
{
    // A run killed while staging left a half-written folder beside the archive.
    writeFile(root + "pack.zip.unpacking/res/a.txt", "half");
    writeFile(root + "pack.zip", zipOf({{"res/a.txt", "alpha"}, {"top.lua", "return 1"}}));
    EXPECT_TRUE(unzipArchive(root + "pack.zip"));
    // The list has no "pack.zip.unpacking", so the stale staging folder is gone, and the content
    // check below tells the new "alpha" from the old "half".
    EXPECT_EQ(everything(), (std::vector<std::string>{"update", "update/pack.zip", "update/res", "update/res/a.txt",
                                                      "update/top.lua"}));
    EXPECT_EQ(readFile(root + "res/a.txt"), "alpha");
}

} // namespace
} // namespace fw::extension::test
