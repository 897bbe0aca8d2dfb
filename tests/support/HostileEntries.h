// What may stand where a store or record keeps its file, for the tests that
// put it there: a device node made in the test's own folder (never a link to
// the machine's /dev, where the code under test might write), and what
// stands at a path as lstat sees it, so a test can tell that an entry was
// left, or moved aside, as it was.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "SettingsFileStandIns.h"

namespace fwtest {

// A character device node at the path, with the null device's numbers
// unless others are given (1, 5: the zero device's, which never ends),
// making missing folders. Only root may make one: false (errno set)
// otherwise, and the test skips its device rows.
inline bool makeDeviceNode(const std::string& path, dev_t numbers = makedev(1, 3))
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return ::mknod(path.c_str(), S_IFCHR | 0600, numbers) == 0;
}

// The entry at a path, not following a link: equal entries are the same
// thing, unchanged in kind, for a FIFO, a folder, a device, a link or a file.
struct EntryAt {
    bool exists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    dev_t device = 0;
    off_t size = 0;

    explicit EntryAt(const std::string& path)
    {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            exists = true;
            mode = st.st_mode;
            inode = st.st_ino;
            device = st.st_rdev;
            size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
        }
    }
    bool operator==(const EntryAt& o) const
    {
        return exists == o.exists && mode == o.mode && inode == o.inode && device == o.device && size == o.size;
    }
    bool operator!=(const EntryAt& o) const { return !(*this == o); }
};

// One thing that may stand at a store's or a record's path, for a table of
// cases: how to make it there, what it leads to when it is a link (left as it
// was; empty for none), and how a log line names it ("a FIFO", "a link to a
// folder", as plat's describeWhatStandsAt says).
struct HostileEntry {
    const char* what;
    std::function<bool()> make;
    std::string end;
    std::string kind;
    bool needsDevice = false;
};

// A case of what a store or record cannot read, with the words of its line.
struct UnreadableEntry : HostileEntry {
    std::string said;
};

// The ends the links of the cases lead to, made in a folder of the test's
// own: a folder (with a folder inside), a FIFO, a regular file and, as root,
// a device node; and the cases for a path: a FIFO, a device node, a folder
// that is not empty, and links to each of the ends and to nothing.
class HostileEntries {
public:
    HostileEntries(std::string path, const std::string& folder) : _path(std::move(path)), _ends(folder + "/stand-ins/")
    {
        std::filesystem::create_directories(_ends + "folder/inside");
        madeEnds = makeFifo(_ends + "fifo");
        const int fd = ::open((_ends + "file").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        madeEnds = madeEnds && fd >= 0 && ::close(fd) == 0;
        hasDevice = makeDeviceNode(_ends + "device");
        if (!hasDevice) {
            noDevice = std::strerror(errno);
        }
    }

    // A regular file a link may lead to (empty unless the test fills it).
    std::string file() const { return _ends + "file"; }

    std::vector<HostileEntry> cases() const
    {
        const std::string path = _path;
        const auto linkTo = [path](const std::string& end) {
            return [path, end] { return ::symlink(end.c_str(), path.c_str()) == 0; };
        };
        return {
            {"a FIFO", [path] { return makeFifo(path); }, "", "a FIFO"},
            {"a device node", [path] { return makeDeviceNode(path); }, "", "a character device", true},
            {"a folder", [path] { return std::filesystem::create_directories(path + "/inside"); }, "", "a folder"},
            {"a link to a FIFO", linkTo(_ends + "fifo"), _ends + "fifo", "a link to a FIFO"},
            {"a link to a device node", linkTo(_ends + "device"), _ends + "device", "a link to a character device",
             true},
            {"a link to a folder", linkTo(_ends + "folder"), _ends + "folder", "a link to a folder"},
            {"a link that leads nowhere", linkTo(_ends + "gone"), _ends + "gone", "a link that leads nowhere"},
        };
    }

    // The cases, each with the words a store's or a record's line gives for
    // it ("is not a file (it is a FIFO)"), and a sparse file of gigabytes
    // past the bound the file may hold ("holds 3221225472 bytes, more than
    // the 4194304 it may hold").
    std::vector<UnreadableEntry> unreadableCases(int64_t bound) const
    {
        std::vector<UnreadableEntry> all;
        for (const HostileEntry& entry : cases()) {
            all.push_back(UnreadableEntry{entry, "is not a file (it is " + entry.kind + ")"});
        }
        const std::string path = _path;
        all.push_back(UnreadableEntry{
            {"a sparse file past the bound", [path] { return makeSparseFile(path, kHugeSparseFileBytes); }, "", ""},
            "holds " + std::to_string(kHugeSparseFileBytes) + " bytes, more than the " + std::to_string(bound) +
                " it may hold"});
        return all;
    }

    // Whether the FIFO and the file to link to were made.
    bool madeEnds = false;
    // Whether the device node was made, and why not.
    bool hasDevice = false;
    std::string noDevice;

private:
    std::string _path;
    std::string _ends;
};

} // namespace fwtest
