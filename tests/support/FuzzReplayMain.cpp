// Replays inputs through a fuzz target without libFuzzer: every file named on
// the command line (or found in a named folder), then a fixed number of
// pseudo-random mutations of each, so the target runs under the sanitizers in
// the ordinary test suite. "--write-seeds <folder>" only writes the target's
// generated inputs there, one file each, to start a libFuzzer corpus.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "FuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
void feedTarget(const std::vector<uint8_t>& input)
{
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}

void runWithMutations(const std::vector<uint8_t>& seed, std::mt19937& rng)
{
    feedTarget(seed);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> m = seed;
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
            case 0:
                if (!m.empty())
                    m[rng() % m.size()] = static_cast<uint8_t>(rng());
                break;
            case 1:
                if (!m.empty())
                    m.resize(rng() % m.size());
                break;
            case 2:
                m.insert(m.begin() + (m.empty() ? 0 : rng() % m.size()), static_cast<uint8_t>(rng()));
                break;
            case 3:
                if (!m.empty())
                    m[rng() % m.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            }
        }
        feedTarget(m);
    }
}
} // namespace

int main(int argc, char** argv)
{
    std::mt19937 rng(12345);
    std::vector<std::vector<uint8_t>> seeds = fw::test::fuzzSeeds();
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
        std::filesystem::create_directories(argv[2]);
        for (size_t i = 0; i < seeds.size(); ++i) {
            std::ofstream out(std::filesystem::path(argv[2]) / ("generated-" + std::to_string(i)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
            if (!out) {
                std::fprintf(stderr, "fuzz replay: cannot write the seeds to %s\n", argv[2]);
                return 1;
            }
        }
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(p)) {
            for (auto& entry : std::filesystem::directory_iterator(p)) {
                files.push_back(entry.path());
            }
        } else {
            files.push_back(p);
        }
        for (auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    seeds.emplace_back();
    for (auto& s : seeds) {
        runWithMutations(s, rng);
    }
    std::printf("fuzz replay: %zu seeds, no crash\n", seeds.size());
    return 0;
}
