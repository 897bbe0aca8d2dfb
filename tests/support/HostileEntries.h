// What may stand where a store or record keeps its file, for the tests that
// put it there: a device node made in the test's own folder (never a link to
// the machine's /dev, where the code under test might write), and what
// stands at a path as lstat sees it, so a test can tell that an entry was
// left, or moved aside, as it was.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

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

} // namespace fwtest
