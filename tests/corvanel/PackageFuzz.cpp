// Downloaded resource packages: any bytes unpack or are refused, and nothing
// is ever written outside the folder they are unpacked into.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSeeds.h"
#include "PackageZip.h"
#include "Start/BQStartHandle.h"

namespace {

const std::filesystem::path& workFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "cvpackage-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        static char made[4096];
        std::snprintf(made, sizeof made, "%s", pattern.c_str());
        std::atexit([] { std::filesystem::remove_all(made); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path archive = workFolder() / "package.zip";
    const std::filesystem::path target = workFolder() / "inside" / "Corvanel";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::filesystem::create_directories(target);
    cv::BQStartHandle::unpack(archive.string(), target.string());
    // Only the archive and the target's own folder may exist in the work folder.
    for (const auto& entry : std::filesystem::directory_iterator(workFolder())) {
        if (entry.path() != archive && entry.path() != workFolder() / "inside") {
            std::abort();
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(workFolder() / "inside")) {
        if (entry.path() != target) {
            std::abort();
        }
    }
    std::filesystem::remove_all(workFolder() / "inside");
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string path = (workFolder() / "seed.zip").string();
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& entries : std::vector<std::vector<cvtest::ZipEntry>>{
             {{"CorvanelResources.bundle/CorvanelConfig.plist", "<plist/>"}, {"CorvanelResources.bundle/Images/", ""}},
             {{"../escape.txt", "out"}},
             {{"link", "/etc", true}}}) {
        const std::string bytes = cvtest::writeZip(path, entries);
        seeds.emplace_back(bytes.begin(), bytes.end());
    }
    std::filesystem::remove(path);
    return seeds;
}

} // namespace fw::test
