// Feeds arbitrary bytes to the manifest reader as a project manifest and as
// a version file, then drives what the hot-update manager does with one:
// diff, search paths, a marked state and a save.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

// A folder of its own for the run, removed when the program ends (the name
// is never destroyed, so it outlives that last step).
const std::string& scratchFolder()
{
    static const std::string* folder = [] {
        char pattern[] = "/tmp/fw-manifest-fuzz-XXXXXX";
        auto* made = new std::string(mkdtemp(pattern) ? pattern : "");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (scratchFolder().empty()) {
        return 0;
    }
    const std::string input = scratchFolder() + "/input.manifest";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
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
