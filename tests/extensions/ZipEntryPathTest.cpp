/*
 * Runs a table of entry names through zipEntryDestination and compares each result with the
 * expected path, or with an empty string for a refusal. An accepted name is appended to the root
 * unchanged, so "./src/main.lua" keeps its dot. A ".." component is refused even in "res/..",
 * which climbs no higher than the root, while dots inside a longer name such as "a..b" are fine.
 */
#include <gtest/gtest.h>

#include <string>

#include "extensions/assets-manager/ZipEntryPath.h"

namespace fw::extension {
namespace {

TEST(ZipEntryPath, NamesThatCouldLeaveTheFolderAreRefused)
{
    const std::string root = "/data/update/";
    struct Case {
        // A std::string, because the last case holds a NUL: its explicit length of 14 keeps the
        // "/../../x" behind it, where a C string would end at "res/a".
        std::string name;
        const char* destination; // "" when refused
    };
    const Case cases[] = {
        {"res/a.png", "/data/update/res/a.png"},
        {"res/", "/data/update/res/"},
        {"a..b/c..", "/data/update/a..b/c.."},
        {"./src/main.lua", "/data/update/./src/main.lua"},
        {".hidden", "/data/update/.hidden"},
        {"", ""},
        {"/etc/passwd", ""},
        {"\\windows\\file", ""},
        {"..", ""},
        {"../outside", ""},
        {"res/../../outside", ""},
        {"res/..", ""},
        {"res\\..\\..\\outside", ""},
        {"C:/outside", ""},
        {"c:outside", ""},
        {std::string("res/a\0/../../x", 14), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zipEntryDestination(root, c.name), c.destination) << c.name;
    }
}

} // namespace
} // namespace fw::extension
