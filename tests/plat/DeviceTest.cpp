#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "SandboxRoot.h"
#include "plat/AtomicFile.h"
#include "plat/DeviceDirectories.h"
#include "plat/DeviceIdentifier.h"
#include "plat/DeviceInfo.h"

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

} // namespace
