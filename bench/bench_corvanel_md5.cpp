// The MD5 of a downloaded package, read in 8192-byte chunks: throughput, and
// the growth of the process's peak resident memory while hashing, which must
// stay flat whatever the file's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include "Foundation/BQPublicFunction.h"

namespace {

long peakResidentKiB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A file of the size, written a mebibyte at a time so that making it does not
// raise the peak either.
std::string makeFile(size_t bytes)
{
    std::string path = (std::filesystem::temp_directory_path() / ("bench_md5_" + std::to_string(bytes))).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>(i * 131 + 7);
    }
    for (size_t written = 0; written < bytes; written += block.size()) {
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - written)));
    }
    return path;
}

void BM_FileMD5(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
    const std::string path = makeFile(bytes);
    const long before = peakResidentKiB();
    for (auto _ : state) {
        auto digest = cv::BQPublicFunction::getFileMD5WithPath(path);
        benchmark::DoNotOptimize(digest);
    }
    state.counters["peak_rss_growth_KiB"] = static_cast<double>(peakResidentKiB() - before);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    std::remove(path.c_str());
}
BENCHMARK(BM_FileMD5)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
