// Feeds arbitrary bytes to the manifest reader as a project manifest and as
// a version file, then drives what the hot-update manager does with one:
// diff, search paths, a marked state and a save.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "extensions/assets-manager/Manifest.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string texts[] = {
        R"({"version":"1.0","packageUrl":"http://h/p","remoteManifestUrl":"project.manifest",
            "groupVersions":{"a":"1","b":2},"searchPaths":["res","src/"],
            "assets":{"a.png":{"md5":"0123456789abcdef0123456789abcdef","size":12,"path":"res/a.png",
                      "compressed":false,"downloadState":2,"version":"v2"},"b":{}}})",
        R"({"version":"2","zipRemoteManifestUrl":"m.zip","date":"d","engineVersion":"e"})",
        R"({"assets":{"a":{"downloadState":"1"},"a":5}})",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& t : texts) {
        seeds.emplace_back(t.begin(), t.end());
    }
    return seeds;
}
} // namespace fw::test

namespace {

std::string scratchFolder()
{
    static std::string folder = [] {
        char pattern[] = "/tmp/fw-manifest-fuzz-XXXXXX";
        return std::string(mkdtemp(pattern) ? pattern : "/tmp");
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = scratchFolder() + "/input.manifest";
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    auto* manifest = new fw::extension::Manifest(input);
    auto* version = new fw::extension::Manifest();
    version->readVersionFile(input);
    version->sameVersionAs(manifest);
    manifest->genDiff(version);
    version->genDiff(manifest);
    manifest->getSearchPaths();
    if (!manifest->getAssetMap().empty()) {
        manifest->markAssetState(manifest->getAssetMap().begin()->first, fw::extension::Manifest::DONE);
    }
    manifest->save(scratchFolder() + "/output.manifest");
    manifest->release();
    version->release();
    return 0;
}
