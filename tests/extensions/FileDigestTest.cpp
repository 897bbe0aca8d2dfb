#include "extensions/assets-manager/FileDigest.h"
#include "HotUpdateTestSupport.h"

namespace fw::extension::test {
namespace {

TEST(FileDigestTest, TheDigestIsMd5InLowerCaseHex)
{
    struct Case {
        std::string bytes;
        const char* md5;
    };
    // The reference values of the algorithm's own definition.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // A name of its own: test programs run side by side.
    std::string path = (std::filesystem::temp_directory_path() / "fw-digest-test-XXXXXX").string();
    int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        EXPECT_EQ(fileMd5(path), c.md5) << c.bytes;
    }
    // Longer than one read block, with a tail.
    std::string large(3 * 65536 + 17, '\0');
    for (size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<char>(i * 131 + 7);
    }
    writeFile(path, large);
    EXPECT_EQ(fileMd5(path), md5Of(large));
    std::remove(path.c_str());
    EXPECT_EQ(fileMd5(path), "");
}

} // namespace
} // namespace fw::extension::test
