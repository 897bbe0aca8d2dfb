// The start-up's package folder: where a package is kept, and unpacking,
// which replaces files of the same name, keeps the others, and refuses a
// hostile or broken archive whole, before anything is written; a download
// that is not the announced package is removed.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CorvanelTest.h"
#include "Foundation/BQPublicFunction.h"
#include "PackageZip.h"
#include "Start/BQStartHandle.h"

using cv::BQStartHandle;
using cvtest::ZipEntry;
namespace fs = std::filesystem;

namespace {

// The fixture places the archive next to the package folder, not inside it, so a listing of
// Documents shows both the input and whatever unpacking wrote. The paths are built from the
// sandbox on every call and nothing is cached.
class StartPackageTest : public cvtest::CorvanelTest {
protected:
    std::string folder() const { return sandbox.documents() + "/Corvanel"; }
    std::string archive() const { return sandbox.documents() + "/incoming.zip"; }

    // Every file under the Documents folder, relative to it.
    std::vector<std::string> documentsFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(sandbox.documents())) {
            if (!entry.is_directory()) {
                files.push_back(fs::relative(entry.path(), sandbox.documents()).string());
            }
        }
        // Directory iteration has no fixed order, so the names are sorted before they are compared
        // with a literal list. Folders are skipped above, which means an empty folder left behind
        // does not show up here.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(StartPackageTest, PackagePathIsTheAddressLastComponentInTheFolder)
{
    struct Case {
        const char* url;
        std::string expected;
    };
    const std::string base = sandbox.documents() + "/Corvanel/";
    // The query and fragment are cut before the last component is taken, so res.zip?sig=1#top
    // gives res.zip. An address with no usable last component gives an empty path: a trailing
    // slash, a bare host, or "..", which would otherwise name the parent folder.
    for (const Case& c : std::vector<Case>{{"https://cdn.example/pkg/res-2.zip", base + "res-2.zip"},
                                           {"https://cdn.example/pkg/res.zip?sig=1#top", base + "res.zip"},
                                           {"https://cdn.example/pkg/", ""},
                                           {"https://cdn.example", ""},
                                           {"https://cdn.example/pkg/..", ""}}) {
        EXPECT_EQ(BQStartHandle::compressedPackagePath(c.url), c.expected) << c.url;
    }
    // The test body never creates this folder itself; it has to exist once a path inside it has
    // been handed out.
    EXPECT_TRUE(fs::is_directory(folder()));
}

TEST_F(StartPackageTest, UnpackingReplacesFilesOfTheSameNameAndKeepsTheOthers)
{
    fwtest::SandboxRoot::write(folder() + "/CorvanelResources.bundle/CorvanelConfig.plist", "old config");
    fwtest::SandboxRoot::write(folder() + "/CorvanelResources.bundle/HttpDomain.plist", "hosts");
    // The three entries cover a bare folder entry, a file that already exists, and a new file in a
    // subfolder no entry announces. HttpDomain.plist is left out on purpose, to show that it
    // survives. The image's 70000 bytes are more than a 16-bit count can hold (65535).
    cvtest::writeZip(archive(), {{"CorvanelResources.bundle/", ""},
                                 {"CorvanelResources.bundle/CorvanelConfig.plist", "new config"},
                                 {"CorvanelResources.bundle/Images/logo.png", std::string(70000, 'x')}});
    std::string error;
    ASSERT_TRUE(BQStartHandle::unpack(archive(), folder(), &error)) << error;

    EXPECT_EQ(fwtest::SandboxRoot::read(folder() + "/CorvanelResources.bundle/CorvanelConfig.plist"), "new config");
    EXPECT_EQ(fwtest::SandboxRoot::read(folder() + "/CorvanelResources.bundle/HttpDomain.plist"), "hosts");
    EXPECT_EQ(fwtest::SandboxRoot::read(folder() + "/CorvanelResources.bundle/Images/logo.png"),
              std::string(70000, 'x'));
    // No staging folder is left behind.
    for (const auto& entry : fs::directory_iterator(folder())) {
        // rfind with position 0 can match only at the start of the name, so this is a prefix test:
        // npos means the name does not begin with .unpacking.
        EXPECT_EQ(entry.path().filename().string().rfind(".unpacking", 0), std::string::npos) << entry.path();
    }
}

TEST_F(StartPackageTest, HostileOrBrokenArchivesAreRefusedWholeAndWriteNothing)
{
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
    };
    // Three cases put a harmless good.txt before the bad entry. An unpacker that checked each
    // entry only as it wrote it would leave good.txt behind, and the listing below would show it.
    const std::vector<Case> cases = {
        {"a name climbing out", {{"good.txt", "g"}, {"../x", "escaped"}}},
        {"a climb inside a path", {{"CorvanelResources.bundle/../../x", "escaped"}}},
        {"a backslash climb", {{"..\\x", "escaped"}}},
        {"an absolute name", {{"good.txt", "g"}, {"/tmp/cv-absolute-x", "escaped"}}},
        {"a link", {{"good.txt", "g"}, {"link", "/etc", true}}},
    };
    fwtest::SandboxRoot::write(folder() + "/kept.txt", "kept");
    for (const Case& c : cases) {
        cvtest::writeZip(archive(), c.entries);
        std::string error;
        EXPECT_FALSE(BQStartHandle::unpack(archive(), folder(), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // Only the file written before the loop and the archive itself may remain. From the
        // package folder both "../x" and "CorvanelResources.bundle/../../x" lead to Documents/x,
        // which this listing would include; the next check looks one level higher still.
        EXPECT_EQ(documentsFiles(), (std::vector<std::string>{"Corvanel/kept.txt", "incoming.zip"})) << c.what;
        EXPECT_FALSE(fs::exists(sandbox.documents() + "/../x")) << c.what;
        EXPECT_FALSE(fs::exists("/tmp/cv-absolute-x")) << c.what;
        // Each case starts without the previous archive, and after the last one the path is empty,
        // which the missing-archive check below relies on.
        fs::remove(archive());
    }

    EXPECT_FALSE(BQStartHandle::unpack(archive(), folder())) << "a missing archive";
    // The text opens with the signature of a zip entry but has no valid structure after it, so a
    // check of the first bytes alone would accept it. These two calls also pass no error string,
    // which unpack has to allow.
    fwtest::SandboxRoot::write(archive(), "PK\x03\x04 not really a zip");
    EXPECT_FALSE(BQStartHandle::unpack(archive(), folder())) << "a broken archive";
    EXPECT_EQ(documentsFiles(), (std::vector<std::string>{"Corvanel/kept.txt", "incoming.zip"}));
}

TEST_F(StartPackageTest, ADownloadThatIsNotTheAnnouncedPackageIsRemoved)
{
    const std::string download = sandbox.documents() + "/download.tmp";
    // writeZip also returns the archive's bytes, so the announced size and MD5 are computed from
    // exactly what is later written as the download.
    const std::string bytes = cvtest::writeZip(archive(), {{"CorvanelResources.bundle/a.txt", "a"}});
    const std::string url = "https://cdn.example/pkg/res.zip";
    const auto size = static_cast<int64_t>(bytes.size());
    struct Case {
        const char* what;
        int64_t fileSize;
        std::string key;
        bool installed;
    };
    // Each refused row is wrong in one property only, size or MD5, so neither check can hide the
    // absence of the other.
    for (const Case& c : std::vector<Case>{{"the announced one", size, cv::BQPublicFunction::md5(bytes), true},
                                           {"another size", size + 1, cv::BQPublicFunction::md5(bytes), false},
                                           {"another MD5", size, cv::BQPublicFunction::md5("other"), false}}) {
        // The reply has to be stored before installPackage runs, because the size and key that the
        // download is compared with come from it.
        ASSERT_TRUE(BQStartHandle::storeConfigReply(cv::Value::dict(
            {{"code", 1000}, {"data", cv::Value::dict({{"fileSize", c.fileSize}, {"sdkFileKey", c.key}})}})));
        // The download is written anew for each row, since a refused one is deleted.
        fwtest::SandboxRoot::write(download, bytes);
        EXPECT_EQ(BQStartHandle::installPackage(download, url), c.installed) << c.what;
        // The session removes a download it handed over; the check removes
        // one that failed at once.
        EXPECT_EQ(fs::exists(download), c.installed) << c.what;
        EXPECT_FALSE(fs::exists(folder() + "/res.zip")) << c.what;
        EXPECT_EQ(fs::exists(folder() + "/CorvanelResources.bundle/a.txt"), c.installed) << c.what;
        // Without this the a.txt unpacked by the first row would still be there for the next two,
        // and their check that nothing was installed would fail.
        fs::remove_all(folder());
    }
}

TEST_F(StartPackageTest, StoredConfigurationNeedsCodeReadAsTheInteger1000)
{
    const cv::Value data = cv::Value::dict({{"showNotice", true}});
    struct Case {
        cv::Value code;
        bool stored;
    };
    // The number 1000, the text "1000" and the double 1000.0 all count as success; another number
    // in text form or a null code does not.
    for (const Case& c : std::vector<Case>{{cv::Value(1000), true},
                                           {cv::Value("1000"), true},
                                           {cv::Value(1000.0), true},
                                           {cv::Value("1001"), false},
                                           {cv::Value(), false}}) {
        // Clears what the previous row stored. Otherwise the refused "1001" would still read back
        // the data saved by the 1000.0 row.
        defaults().remove(BQStartHandle::kConfigInfoKey);
        EXPECT_EQ(BQStartHandle::storeConfigReply(cv::Value::dict({{"code", c.code}, {"data", data}})), c.stored)
            << c.code.description();
        // With nothing stored, configInfo gives an empty dictionary rather than a null value.
        EXPECT_EQ(BQStartHandle::configInfo(), c.stored ? data : cv::Value(cv::Value::Dict()));
    }
    // A correct code is not enough: data must be a dictionary, so a text there is refused.
    EXPECT_FALSE(BQStartHandle::storeConfigReply(cv::Value::dict({{"code", 1000}, {"data", "text"}})));
}

} // namespace
