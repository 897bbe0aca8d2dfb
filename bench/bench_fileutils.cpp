// File utilities: resolving names from the full-path cache, reading a large
// file whole, and reading a large member out of a zip archive.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <zip.h>

#include "plat/DeviceDirectories.h"
#include "platform/FileUtils.h"
#include "platform/ios/FileUtils-ios.h"

namespace {

// The device file utilities with every existence probe counted.
class CountingFileUtils : public fw::FileUtilsApple {
public:
    CountingFileUtils() { init(); }
    // The lookup is const, which is why the counter it raises is mutable.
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
        // mkdtemp replaces the X characters in place, so it needs this writable string, which
        // holds the real directory name after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "fwbenchfiles.XXXXXX").string();
        root = ::mkdtemp(pattern.data()) ? pattern : std::string();
        plat::DeviceDirectories::setResourceRoot(root);
        for (int i = 0; i < 10000; ++i) {
            // The files spread over 100 directories of 100 each; number 1234 becomes
            // d34/f1234.png.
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

// The files are made on the first call, shared by the benchmarks that follow, and removed when the
// static is destroyed at exit.
Bundle& bundle()
{
    static Bundle b;
    return b;
}

void BM_ResolveCachedNames(benchmark::State& state)
{
    const auto& names = bundle().names;
    CountingFileUtils fu;
    // This untimed pass fills the cache of this one object. The count is then zeroed, so probes
    // shows only the lookups of the timed loop that still reached the file system.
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
    // Called for its side effect: it creates big.bin and sets the resource root even when a filter
    // runs this benchmark alone.
    bundle();
    CountingFileUtils fu;
    for (auto _ : state) {
        fw::Data d = fu.getDataFromFile("big.bin");
        benchmark::DoNotOptimize(d.getBytes());
    }
    state.SetBytesProcessed(state.iterations() * 10 * 1024 * 1024);
}
BENCHMARK(BM_ReadTenMegabytes);

// A 4 MiB deflated member of varied text, as a hot-update package holds.
void BM_ReadZipMember(benchmark::State& state)
{
    // The static initializer builds the archive once, although the library may enter this function
    // several times while it settles the iteration count.
    static const std::string zip = [] {
        const std::string path = bundle().root + "/pack.zip";
        std::string content;
        for (int i = 0; content.size() < 4 * 1024 * 1024; ++i) {
            content += std::to_string(i * 7919 % 100003) + ' ';
        }
        // The last number appended can overshoot, so the text is cut to exactly 4,194,304 bytes,
        // the size the loop below checks for.
        content.resize(4 * 1024 * 1024);
        zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        zipOpenNewFileInZip(zf, "m.txt", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zf, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zf);
        // Closing the archive writes its central directory, without which a reader could not find
        // the member, so it must happen before the path is returned.
        zipClose(zf, nullptr);
        return path;
    }();
    CountingFileUtils fu;
    for (auto _ : state) {
        ssize_t size = 0;
        unsigned char* bytes = fu.getFileDataFromZip(zip, "m.txt", &size);
        if (bytes == nullptr || size != 4 * 1024 * 1024) {
            state.SkipWithError("the member was not read");
            break;
        }
        benchmark::DoNotOptimize(bytes);
        // The caller owns the buffer and frees it on each pass; otherwise memory would grow by 4
        // MiB per iteration. The free is part of the measured time.
        std::free(bytes);
    }
    state.SetBytesProcessed(state.iterations() * 4 * 1024 * 1024);
}
BENCHMARK(BM_ReadZipMember)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
