#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "FreshProcess.h"
#include "HostileEntries.h"
#include "SandboxRoot.h"
#include "SettingsFileStandIns.h"
#include "plat/AtomicFile.h"
#include "plat/DeviceDirectories.h"
#include "plat/DeviceIdentifier.h"
#include "plat/DeviceInfo.h"
#include "plat/Log.h"
#include "plat/Text.h"

using fwtest::SandboxRoot;

namespace {

TEST(DeviceIdentifier, OneIdentifierPerSandboxUntilOneIsConfigured)
{
    SandboxRoot sandbox;
    const std::string first = plat::DeviceIdentifier::value();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(first, plat::DeviceIdentifier::value());
    {
        SandboxRoot other;
        EXPECT_NE(plat::DeviceIdentifier::value(), first);
    }
    plat::DeviceDirectories::setRoot(sandbox.path());
    EXPECT_EQ(plat::DeviceIdentifier::value(), first);
    plat::DeviceIdentifier::setConfigured("configured");
    EXPECT_EQ(plat::DeviceIdentifier::value(), "configured");
    plat::DeviceIdentifier::setConfigured(std::nullopt);
}

// A folder where the kept identifier should be is no identifier: a fresh
// one is made each time (none can be kept), never an exception.
TEST(DeviceIdentifier, AFolderInPlaceOfTheKeptIdentifierGivesAFreshOne)
{
    SandboxRoot sandbox;
    std::filesystem::create_directories(plat::DeviceDirectories::getLibraryDirectory() + "/DeviceIdentifier");
    EXPECT_EQ(plat::DeviceIdentifier::value().size(), 36u);
}

TEST(DeviceInfo, SetFactsOverrideTheHostsUntilReset)
{
    SandboxRoot sandbox;
    EXPECT_EQ(plat::DeviceInfo::advertisingIdentifier(), "00000000-0000-0000-0000-000000000000");
    EXPECT_GT(plat::DeviceInfo::freeDiskSpace(), 0.0);
    const std::string hostMachine = plat::DeviceInfo::machine();
    EXPECT_FALSE(hostMachine.empty());
    const unsigned long long hostMemory = plat::DeviceInfo::physicalMemory();
    EXPECT_GT(hostMemory, 0u);
    plat::DeviceInfo::setMachine("iPhone3,2");
    plat::DeviceInfo::setFreeDiskSpace(1024.0);
    plat::DeviceInfo::setPhysicalMemory(2048ULL << 20);
    EXPECT_EQ(plat::DeviceInfo::machine(), "iPhone3,2");
    EXPECT_EQ(plat::DeviceInfo::freeDiskSpace(), 1024.0);
    EXPECT_EQ(plat::DeviceInfo::physicalMemory(), 2048ULL << 20);
    plat::DeviceInfo::reset();
    EXPECT_EQ(plat::DeviceInfo::machine(), hostMachine);
    EXPECT_EQ(plat::DeviceInfo::physicalMemory(), hostMemory);
}

TEST(AtomicFile, AGivenModeReplacesTheOldFilesPermissions)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.path() + "/f";
    SandboxRoot::write(path, "old");
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(plat::writeFileAtomically(path, "new", 3, 0600));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(plat::writeFileAtomically(path, "newer", 5));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // kept when none is given
    EXPECT_EQ(SandboxRoot::read(path), "newer");
}

// What stands at a path, as lstat sees it: a write that refuses it leaves
// the same entry there.
struct Entry {
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    dev_t device = 0;
    bool operator==(const Entry& o) const
    {
        return exists == o.exists && mode == o.mode && inode == o.inode && device == o.device;
    }
};

Entry entryAt(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return Entry{};
    }
    return Entry{true, st.st_mode, st.st_ino, st.st_rdev};
}

// Only a regular file is replaced: whatever else stands at the path or at
// the end of its link stays as it was, the write fails, and one log line
// names the path. The device rows make a node of their own (as the null
// device's), which needs root.
TEST(AtomicFile, WhatIsNoRegularFileIsNeverReplaced)
{
    SandboxRoot sandbox;
    const std::string dir = sandbox.path() + "/stand-ins";
    std::filesystem::create_directories(dir + "/folder");
    ASSERT_TRUE(fwtest::makeFifo(dir + "/fifo"));
    const bool device = ::mknod((dir + "/device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const std::string noDevice = std::strerror(errno);
    const struct {
        const char* name;
        const char* path;
        const char* leadsTo; // null: not a link
        bool needsDevice;
    } cases[] = {
        {"a link to a FIFO", "to-fifo.plist", "fifo", false},
        {"a link to a device", "to-device.plist", "device", true},
        {"a link to a folder", "to-folder.plist", "folder", false},
        {"a link that leads nowhere", "dangling.plist", "gone", false},
        {"a FIFO", "fifo", nullptr, false},
        {"a device", "device", nullptr, true},
        {"a folder", "folder", nullptr, false},
    };
    std::vector<std::string> lines;
    plat::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsDevice && !device) {
            continue;
        }
        const std::string path = dir + "/" + c.path;
        const std::string end = c.leadsTo ? dir + "/" + c.leadsTo : path;
        if (c.leadsTo) {
            ASSERT_EQ(::symlink(end.c_str(), path.c_str()), 0);
        }
        const Entry before = entryAt(path);
        const Entry endBefore = entryAt(end);
        const auto listing = [&dir] {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                names.push_back(entry.path().filename().string());
            }
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> namesBefore = listing();
        lines.clear();

        EXPECT_FALSE(plat::writeFileAtomically(path, "<plist/>", 8));
        EXPECT_TRUE(entryAt(path) == before) << "the path was replaced";
        EXPECT_TRUE(entryAt(end) == endBefore) << "what the link leads to was replaced";
        EXPECT_EQ(listing(), namesBefore) << "a file was left behind";
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(path + " is not written"), std::string::npos) << lines[0];
    }
    plat::setLogSink(nullptr);
    if (!device) {
        GTEST_SKIP() << "the device rows need root, to make a device node (mknod: " << noDevice << ")";
    }
}

// The refusal's reason goes to a caller that asks for it, for its own line,
// and the log stays quiet.
TEST(AtomicFile, ARefusalGoesToTheCallersLineWhenAsked)
{
    SandboxRoot sandbox;
    const std::string link = sandbox.path() + "/link";
    ASSERT_TRUE(fwtest::makeFifo(sandbox.path() + "/fifo"));
    ASSERT_EQ(::symlink((sandbox.path() + "/fifo").c_str(), link.c_str()), 0);
    std::vector<std::string> lines;
    plat::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    std::string why;
    EXPECT_FALSE(plat::writeFileAtomically(link, "x", 1, -1, &why));
    plat::setLogSink(nullptr);
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
    EXPECT_EQ(why, link + " is not written: it is a link to a FIFO (" + sandbox.path() + "/fifo)");
}

// A target's name may take the folder's whole limit: the temporary file's
// name is then the target's cut short (where a character starts) before
// ".tmp.<pid>.<n>", so it stays within the limit, and the stale files of a
// writer killed mid-write are still found by that name. The child is killed
// by the file size limit in the middle of its write.
TEST(AtomicFile, ANameAtTheFoldersLimitIsWrittenAndItsStaleFilesFound)
{
    SandboxRoot sandbox;
    std::string twoByteCharacters;
    for (int i = 0; i < 124; ++i) {
        twoByteCharacters += "\xc3\xa9";
    }
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"248 bytes", std::string(248, 'a')},
        {"255 bytes, the limit", std::string(255, 'b')},
        {"124 two-byte characters", twoByteCharacters},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = sandbox.path() + "/" + std::to_string(c.name.size()) + c.name.substr(0, 1);
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/" + c.name;
        const std::vector<std::string> child = {"FW_TEST_FOLDER=" + dir, "FW_TEST_NAME=" + c.name};
        EXPECT_EQ(fw::test::runInFreshProcess("AtomicFileChild.DISABLED_KilledMidWrite", child), -1);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            left.push_back(entry.path().filename().string());
        }
        ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
        const std::string stale = left[0];
        EXPECT_LE(stale.size(), 255u);
        const size_t suffix = stale.find(".tmp.");
        ASSERT_NE(suffix, std::string::npos) << stale;
        EXPECT_EQ(c.name.compare(0, suffix, stale, 0, suffix), 0) << stale;
        EXPECT_TRUE(plat::isValidUtf8(stale)) << "cut inside a character";
        EXPECT_EQ(plat::removeStaleTemporaryFiles(path), 1);

        std::string why;
        ASSERT_TRUE(plat::writeFileAtomically(path, "kept", 4, -1, &why)) << why;
        EXPECT_EQ(SandboxRoot::read(path), "kept");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    }
}

TEST(AtomicFileChild, DISABLED_KilledMidWrite)
{
    const char* folder = std::getenv("FW_TEST_FOLDER");
    const char* name = std::getenv("FW_TEST_NAME");
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(name, nullptr);
    // Past four bytes a write raises SIGXFSZ, whose default ends the process
    // with its temporary file half written.
    struct rlimit none = {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    struct rlimit four = {4, 4};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &four), 0);
    const std::string bytes(64, 'x');
    plat::writeFileAtomically(std::string(folder) + "/" + name, bytes.data(), bytes.size());
    ADD_FAILURE() << "the write was not cut short";
}

// A set-aside never replaces an earlier one: each gets the next free name,
// whatever it is (a file, a folder, a link, whose end stays as it was).
TEST(AtomicFile, SettingAsideKeepsEveryEarlierOne)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.path() + "/record.txt";
    SandboxRoot::write(path, "first");
    std::string aside;
    ASSERT_TRUE(plat::setAside(path, &aside));
    EXPECT_EQ(aside, path + ".damaged");
    std::filesystem::create_directories(path + "/inside");
    ASSERT_TRUE(plat::setAside(path, &aside));
    EXPECT_EQ(aside, path + ".damaged.2");
    ASSERT_EQ(::symlink((sandbox.path() + "/gone").c_str(), path.c_str()), 0);
    ASSERT_TRUE(plat::setAside(path, &aside));
    EXPECT_EQ(aside, path + ".damaged.3");

    EXPECT_EQ(SandboxRoot::read(path + ".damaged"), "first");
    EXPECT_TRUE(std::filesystem::is_directory(path + ".damaged.2/inside"));
    EXPECT_TRUE(std::filesystem::is_symlink(path + ".damaged.3"));
    EXPECT_FALSE(std::filesystem::exists(sandbox.path() + "/gone"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));

    std::string why;
    EXPECT_FALSE(plat::setAside(path, &aside, &why));
    EXPECT_NE(why.find("cannot move " + path + " aside"), std::string::npos) << why;
}

// With every set-aside name taken, what is set aside takes the place of the
// oldest set-aside that is no folder: the one set aside longest ago, the
// lowest number among equals. A folder set aside is never removed, and a
// link is replaced itself, never where it leads. So a store can always be
// written again; only when every name holds a folder is nothing moved.
TEST(AtomicFile, WithEveryNameTakenTheOldestSetAsideThatIsNoFolderGivesItsPlace)
{
    SandboxRoot sandbox;
    const std::string path = sandbox.path() + "/record.txt";
    const auto name = [&](int n) { return path + ".damaged" + (n == 1 ? "" : "." + std::to_string(n)); };
    const std::string end = sandbox.path() + "/end";
    SandboxRoot::write(end, "where a link leads");
    std::filesystem::create_directories(name(1) + "/inside");
    ASSERT_EQ(::symlink(end.c_str(), name(2).c_str()), 0);
    for (int n = 3; n <= 100; ++n) {
        SandboxRoot::write(name(n), std::to_string(n));
    }
    // The third is touched last: it went aside after every other.
    const auto changed = [](const std::string& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
    };
    while (changed(name(3)) <= changed(name(100))) {
        ASSERT_EQ(::chmod(name(3).c_str(), 0640), 0);
    }
    const struct {
        const char* what;
        std::function<bool()> make;
        int takes;
    } cases[] = {
        {"a FIFO", [&] { return fwtest::makeFifo(path); }, 2},
        {"a folder", [&] { return std::filesystem::create_directories(path + "/inside"); }, 4},
        {"a file", [&] { return std::filesystem::copy_file(end, path); }, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        const fwtest::EntryAt found(path);
        std::string aside;
        bool replaced = false;
        ASSERT_TRUE(plat::setAside(path, &aside, nullptr, &replaced));
        EXPECT_EQ(aside, name(c.takes));
        EXPECT_TRUE(replaced);
        EXPECT_TRUE(fwtest::EntryAt(aside) == found) << "not set aside as it stood";
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    }
    EXPECT_TRUE(std::filesystem::is_directory(name(1) + "/inside"));
    EXPECT_EQ(SandboxRoot::read(end), "where a link leads");
    EXPECT_EQ(SandboxRoot::read(name(3)), "3");
    EXPECT_EQ(SandboxRoot::read(name(6)), "6");

    for (int n = 2; n <= 100; ++n) {
        std::filesystem::remove_all(name(n));
        std::filesystem::create_directories(name(n));
    }
    SandboxRoot::write(path, "kept");
    std::string why;
    EXPECT_FALSE(plat::setAside(path, nullptr, &why));
    EXPECT_EQ(why, "cannot move " + path + " aside: " + name(1) + " to " + name(100) +
                       " are all taken, by folders, which are never replaced");
    EXPECT_EQ(SandboxRoot::read(path), "kept");
}

// A whole file is read only when it is a regular file within the bound:
// nothing waits on a FIFO, and a huge file is refused by its size before a
// byte of it is read (the reason gives the size the file claims).
TEST(AtomicFile, AWholeFileIsARegularFileWithinItsBound)
{
    SandboxRoot sandbox;
    const std::string fifo = sandbox.path() + "/fifo.plist";
    ASSERT_TRUE(fwtest::makeFifo(fifo));
    const std::string huge = sandbox.path() + "/huge.plist";
    ASSERT_TRUE(fwtest::makeSparseFile(huge, fwtest::kHugeSparseFileBytes));
    SandboxRoot::write(sandbox.path() + "/full", std::string(16, 'x'));
    SandboxRoot::write(sandbox.path() + "/over", std::string(17, 'x'));
    const struct {
        const char* name;
        std::string path;
        size_t bound;
        const char* reason; // null: read
    } cases[] = {
        {"as large as the bound", sandbox.path() + "/full", 16, nullptr},
        {"a byte more", sandbox.path() + "/over", 16, "over holds 17 bytes, more than the 16 it may hold"},
        {"a FIFO", fifo, plat::kMaxSettingsFileBytes, "fifo.plist is not a file"},
        {"a sparse file of gigabytes", huge, plat::kMaxSettingsFileBytes,
         "huge.plist holds 3221225472 bytes, more than the 4194304 it may hold"},
        // Its size says 0; what it holds is read up to a byte past the bound.
        {"a kernel's file", "/proc/self/status", 16, "/proc/self/status holds more than the 16 bytes it may hold"},
        {"a device", "/dev/zero", plat::kAnyFileSize, "/dev/zero is not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fwtest::FifoWaitBreaker breaker(fifo);
        std::string bytes = "untouched";
        std::string error;
        EXPECT_EQ(plat::readWholeFile(c.path, &bytes, &error, c.bound), c.reason == nullptr) << error;
        if (c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_TRUE(bytes == "untouched") << bytes.size() << " bytes given";
        } else {
            EXPECT_EQ(bytes, std::string(16, 'x'));
        }
        EXPECT_FALSE(breaker.released()) << "the reader waited on the FIFO";
    }
}

} // namespace
