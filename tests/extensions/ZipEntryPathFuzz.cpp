// Feeds arbitrary entry names to the check that keeps an unpacked archive
// inside its folder, and holds every name it lets through to that promise.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "extensions/assets-manager/ZipEntryPath.h"

namespace fw::test {
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    const std::string names[] = {"res/a.png", "src/", "../x", "a/../../b", "a\\..\\b", "C:/x", "/abs", "a/./b/.."};
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& name : names) {
        seeds.emplace_back(name.begin(), name.end());
    }
    return seeds;
}
} // namespace fw::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string root = "/data/update/";
    std::string name(reinterpret_cast<const char*>(data), size);
    std::string destination = fw::extension::zipEntryDestination(root, name);
    if (destination.empty()) {
        return 0;
    }
    // Read with either separator, the accepted path stays below the root.
    std::string generic = destination;
    for (char& c : generic) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::string normal = std::filesystem::path(generic).lexically_normal().generic_string();
    if (destination.compare(0, root.size(), root) != 0 || normal.compare(0, root.size() - 1, "/data/update") != 0 ||
        (normal.size() > root.size() - 1 && normal[root.size() - 1] != '/')) {
        std::abort();
    }
    return 0;
}
