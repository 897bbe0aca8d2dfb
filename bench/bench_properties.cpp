// Property text: reading a 1 MB material file into its namespace tree, and
// resolving the inheritance of 20,000 materials from one defined last.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "renderer/Properties.h"

namespace {

// Materials with techniques, passes, render states and samplers, repeated
// until the file holds about 1 MB.
std::string writeMaterialFile()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fwbenchprops.XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's writable buffer, and
    // afterwards pattern holds the name of the new directory.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    std::string text = "${dir} = textures/\n";
    // The size is tested before each block, so the text ends on a whole block with its braces
    // closed and may run slightly past 1 MiB.
    for (int i = 0; text.size() < 1024 * 1024; ++i) {
        const std::string n = std::to_string(i);
        // The number goes into the name, shader and texture path, so no two blocks are alike: the
        // first has m0, shaders/a0.vert and ${dir}0.png.
        text += "material m" + n +
                "\n{\n    renderState\n    {\n        blend = true\n        depthTest = false\n    }\n"
                "    technique t\n    {\n        pass p\n        {\n            shader\n            {\n"
                "                vertexShader = shaders/a" +
                n +
                ".vert\n"
                "                u_color = 1,0.5,0.25,1\n"
                "                sampler u_tex\n                {\n                    path = ${dir}" +
                n +
                ".png\n"
                "                    wrapS = REPEAT\n                }\n            }\n        }\n    }\n}\n";
    }
    const std::string path = pattern + "/big.material";
    // The temporary stream closes at the end of this statement, so the file is flushed before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void BM_ReadMaterialFile(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count; the file is written once, outside the timed loop.
    static const std::string path = writeMaterialFile();
    for (auto _ : state) {
        // The tree is freed at the end of each iteration, so its destruction is timed too.
        std::unique_ptr<fw::Properties> root(fw::Properties::createNonRefCounted(path));
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadMaterialFile)->Unit(benchmark::kMillisecond);

std::string writeInheritingFile(int count)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fwbenchinherit.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    std::string text;
    // A count of 2 gives m0 and m1, both naming base before the text defines it.
    for (int i = 0; i < count; ++i) {
        text += "material m" + std::to_string(i) + " : base {}\n";
    }
    text += "material base\n{\n    technique t\n    {\n        pass p {}\n    }\n}\n";
    const std::string path = pattern + "/inherit.material";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void BM_InheritFromOneDefinedLast(benchmark::State& state)
{
    static const std::string path = writeInheritingFile(20000);
    for (auto _ : state) {
        std::unique_ptr<fw::Properties> root(fw::Properties::createNonRefCounted(path));
        benchmark::DoNotOptimize(root.get());
    }
    // Must match the count given to writeInheritingFile; base itself is not counted.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 20000);
}
BENCHMARK(BM_InheritFromOneDefinedLast)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
