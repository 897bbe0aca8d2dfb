// Glyph atlases on a headless GL context: preparing 3,000 distinct CJK
// characters at 24 px into a fresh atlas (one upload per page that fills and
// one at the end, counted with the bytes they carry), the distance map of a
// 48 px glyph, and three sizes of one font reading its file once.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "2d/core/Director.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontFreeType.h"
#include "2d/text/GlyphDistanceField.h"
#include "BenchStage.h"
#include "base/AutoreleasePool.h"

namespace {

using fw::bench::BenchStage;

// This file ends in .ttc, so the fopen wrapper below, which looks for .ttf, does not count its
// opens; the Latin font's opens are counted.
const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char* const kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The wrappers at the end of the file raise these three counters, and each benchmark zeroes the
// ones it reports before the work it counts.
long g_uploads = 0;
long g_uploadedBytes = 0;
long g_fontOpens = 0;

// Returns null when the font cannot be created. The caller releases the atlas.
fw::FontAtlas* newAtlas(const char* file, float size)
{
    fw::FontFreeType* font = fw::FontFreeType::create(file, size, fw::GlyphSet::DYNAMIC, "", false, 0);
    return font ? font->makeFontAtlas() : nullptr;
}

void BM_PrepareCjkLetters(benchmark::State& state)
{
    BenchStage stage(state, BenchStage::Target::None, BenchStage::Present::Nothing);
    if (!stage.ready()) {
        return;
    }
    std::u16string text;
    for (int i = 0; i < 3000; ++i) {
        // The characters run from U+4E00 to U+59B7, each a single UTF-16 unit, so 3,000 units are
        // 3,000 different characters.
        text += static_cast<char16_t>(0x4E00 + i);
    }
    long uploads = 0;
    long bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs a new atlas, since one that already held the letters would have
        // nothing to prepare. Making it is kept out of the timing.
        fw::FontAtlas* atlas = newAtlas(kCjkFont, 24);
        // Zeroed after the atlas is made, so uploads from its creation are not counted.
        g_uploads = 0;
        g_uploadedBytes = 0;
        state.ResumeTiming();
        atlas->prepareLetters(text);
        state.PauseTiming();
        // Assigned rather than added, so the counters describe the last iteration alone and need
        // no division by the iteration count.
        uploads = g_uploads;
        bytes = g_uploadedBytes;
        pages = static_cast<int>(atlas->pageTextures().size());
        atlas->release();
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.counters["uploads"] = static_cast<double>(uploads);
    state.counters["uploadedBytes"] = static_cast<double>(bytes);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrepareCjkLetters)->Unit(benchmark::kMillisecond);

void BM_DistanceMap48px(benchmark::State& state)
{
    BenchStage stage(state, BenchStage::Target::None, BenchStage::Present::Nothing);
    if (!stage.ready()) {
        return;
    }
    fw::FontFreeType* font = fw::FontFreeType::create(kLatinFont, 48, fw::GlyphSet::DYNAMIC, "", false, 0);
    fw::GlyphBitmap glyph;
    font->renderGlyph('W', glyph);
    // The glyph is copied out as one byte per pixel, width * height in all, so the timed loop
    // reads its own buffer and not memory reached through the font.
    const std::vector<unsigned char> pixels(glyph.pixels, glyph.pixels + glyph.width * glyph.height);
    for (auto _ : state) {
        std::vector<unsigned char> map = fw::DistanceField::buildDistanceMap(pixels.data(), glyph.width, glyph.height);
        benchmark::DoNotOptimize(map.data());
    }
    state.counters["width"] = glyph.width;
    state.counters["height"] = glyph.height;
    font->release();
}
BENCHMARK(BM_DistanceMap48px)->Unit(benchmark::kMicrosecond);

void BM_ThreeSizesOfOneFont(benchmark::State& state)
{
    BenchStage stage(state, BenchStage::Target::None, BenchStage::Present::Nothing);
    if (!stage.ready()) {
        return;
    }
    long opens = 0;
    for (auto _ : state) {
        g_fontOpens = 0;
        fw::FontFreeType* fonts[3];
        for (int i = 0; i < 3; ++i) {
            // The sizes are 12, 20 and 28.
            fonts[i] = fw::FontFreeType::create(kLatinFont, 12.0f + 8.0f * static_cast<float>(i), fw::GlyphSet::DYNAMIC,
                                                "", false, 0);
        }
        // The count is taken while all three fonts are still alive, before any release.
        opens = g_fontOpens;
        for (fw::FontFreeType* font : fonts) {
            font->release();
        }
    }
    state.counters["fileReads"] = static_cast<double>(opens);
}
BENCHMARK(BM_ThreeSizesOfOneFont)->Unit(benchmark::kMicrosecond);

} // namespace

extern "C" {

void __real_glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const void* pixels);
// The linker's --wrap option sends calls of glTexSubImage2D here and resolves the __real_ name to
// the GL function. Both the program and the options must name the same symbols.
void __wrap_glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const void* pixels)
{
    ++g_uploads;
    // A 512 by 512 update in GL_LUMINANCE_ALPHA adds 524,288 bytes. Other formats count as one
    // byte per pixel, which holds only for single-channel byte data, so a new atlas format needs
    // its own case. Widening to long first keeps the product out of int range.
    g_uploadedBytes += static_cast<long>(width) * height * (format == GL_LUMINANCE_ALPHA ? 2 : 1);
    __real_glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
}

FILE* __real_fopen(const char* path, const char* mode);
FILE* __wrap_fopen(const char* path, const char* mode)
{
    const size_t length = std::strlen(path);
    // The length test keeps the pointer from going before the start of a short path. The match is
    // case-sensitive, and an open is counted before it is tried, so failed ones count too.
    if (length > 4 && std::strcmp(path + length - 4, ".ttf") == 0) {
        ++g_fontOpens;
    }
    return __real_fopen(path, mode);
}
}

BENCHMARK_MAIN();
