// File utilities: resolving names from the full-path cache, and reading a
// large file whole.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "plat/DeviceDirectories.h"
#include "platform/ios/FileUtils-ios.h"

namespace {

// The device file utilities with every existence probe counted.
class CountingFileUtils : public fw::FileUtilsApple {
public:
    CountingFileUtils() { init(); }
    bool isFileExistInternal(const std::string& path) const override
    {
        ++probes;
        return FileUtilsApple::isFileExistInternal(path);
    }
    mutable long probes = 0;
};

struct Bundle {
    Bundle()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fwbenchfiles.XXXXXX").string();
        root = ::mkdtemp(pattern.data()) ? pattern : std::string();
        plat::DeviceDirectories::setResourceRoot(root);
        for (int i = 0; i < 10000; ++i) {
            names.push_back("d" + std::to_string(i % 100) + "/f" + std::to_string(i) + ".png");
            std::filesystem::create_directories(root + "/d" + std::to_string(i % 100));
            std::ofstream(root + "/" + names.back()) << "x";
        }
        std::ofstream(root + "/big.bin", std::ios::binary) << std::string(10 * 1024 * 1024, 'z');
    }
    ~Bundle() { std::filesystem::remove_all(root); }
    std::string root;
    std::vector<std::string> names;
};

Bundle& bundle()
{
    static Bundle b;
    return b;
}

void BM_ResolveCachedNames(benchmark::State& state)
{
    const auto& names = bundle().names;
    CountingFileUtils fu;
    for (const auto& n : names) {
        fu.fullPathForFilename(n);
    }
    fu.probes = 0;
    for (auto _ : state) {
        for (const auto& n : names) {
            benchmark::DoNotOptimize(fu.fullPathForFilename(n));
        }
    }
    state.counters["probes"] = static_cast<double>(fu.probes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_ResolveCachedNames);

void BM_ReadTenMegabytes(benchmark::State& state)
{
    bundle();
    CountingFileUtils fu;
    for (auto _ : state) {
        fw::Data d = fu.getDataFromFile("big.bin");
        benchmark::DoNotOptimize(d.getBytes());
    }
    state.SetBytesProcessed(state.iterations() * 10 * 1024 * 1024);
}
BENCHMARK(BM_ReadTenMegabytes);

} // namespace

BENCHMARK_MAIN();
