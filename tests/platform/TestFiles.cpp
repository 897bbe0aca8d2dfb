#include "TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"

namespace fwtest {

std::string makeTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fwplatform.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::path p(path);
    if (p.has_parent_path()) {
        std::filesystem::create_directories(p.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool pathExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

void removeTree(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

namespace {

std::string s_home;

// Points the documents and caches folders at a private folder before any
// test runs. A child process started by a test inherits its parent's folder
// through FW_TEST_HOME, so both see the same stored values.
class PlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* inherited = std::getenv("FW_TEST_HOME");
        _owned = inherited == nullptr;
        s_home = _owned ? makeTempDir() : std::string(inherited);
        plat::DeviceDirectories::setDocumentsDirectory(s_home + "/Documents");
        plat::DeviceDirectories::setCachesDirectory(s_home + "/Caches");
        std::filesystem::create_directories(s_home + "/Caches");
    }
    void TearDown() override
    {
        // Save now, while the folder is still there, rather than at exit.
        plat::DefaultsStore::standard().synchronize();
        if (_owned) {
            removeTree(s_home);
        }
    }

private:
    bool _owned = false;
};

const auto* s_environment = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);

} // namespace

std::string sharedHome()
{
    return s_home;
}

} // namespace fwtest
