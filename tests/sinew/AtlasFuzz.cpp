// Any atlas text either gives pages and regions that hang together, or
// nothing; each page takes one reference to its texture and gives it back.
// Pages get one shared texture through the hand-off, whatever they name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "app/HostGLExtensions.h"
#include "base/Configuration.h"
#include "editor-support/sinew/Atlas.h"
#include "editor-support/sinew/AtlasGlue.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/Texture2D.h"

namespace {

// Shared by all inputs, since making a context and a texture for each would be far too slow. If
// either cannot be made, `texture` stays null and the reference checks are skipped.
struct Setting {
    std::unique_ptr<fw::host::GLContext> context;
    fw::Texture2D* texture = nullptr;

    Setting()
    {
        std::string why;
        context = fw::host::GLContext::createHeadless(&why);
        if (context && context->makeCurrent()) {
            // Loading the extensions and asking for the GPU's limits both need the context made
            // current just above.
            fw::loadHostGLExtensions();
            fw::Configuration::getInstance()->gatherGPUInfo();
            // 4 x 4 pixels of 4 bytes each, 64 in all. The width of 4 is what every page is later
            // checked against.
            const std::vector<uint8_t> pixels(16 * 4, 200);
            texture = new fw::Texture2D();
            if (!texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), fw::PixelFormat::RGBA8888, 4,
                                       4, fw::Size(4, 4))) {
                texture->release();
                texture = nullptr;
            }
        }
        sinew::snAtlas_setPageTextureHandoff(
            [](const std::string&, sinew::snAtlasPage* page, const sinew::snPageTextureLoaded& onLoaded) {
                // Answers at once, so the pages already have their texture when `snAtlas_create`
                // returns. `get` is called when a page loads, not while this constructor runs,
                // where it would enter the static's own initialisation again.
                onLoaded(page, Setting::get().texture);
                return true;
            });
    }

    static Setting& get()
    {
        static Setting s;
        return s;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setting& setting = Setting::get();
    // Taken before the read, as the count that must be found again at the end whether or not the
    // read succeeds.
    const unsigned int references = setting.texture ? setting.texture->getReferenceCount() : 0;
    // The input need not end in a zero byte and may hold some inside, so the length is passed
    // along with the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    sinew::snAtlas* atlas = sinew::snAtlas_create(text.data(), static_cast<int>(text.size()), "dir", nullptr);
    if (atlas) {
        int pages = 0;
        for (sinew::snAtlasPage* page = atlas->pages; page; page = page->next) {
            // The width must be the texture's 4, whatever the text's size line claims.
            if (page->atlas != atlas || !page->name || page->rendererObject != setting.texture || page->width != 4) {
                std::abort();
            }
            ++pages;
        }
        for (sinew::snAtlasRegion* region = atlas->regions; region; region = region->next) {
            // Several regions may share a name and the search then gives the first, so the names
            // are compared and not the pointers.
            sinew::snAtlasRegion* found = sinew::snAtlas_findRegion(atlas, region->name);
            if (!region->page || region->page->atlas != atlas || !found || std::string(found->name) != region->name) {
                std::abort();
            }
        }
        // Two pages on a texture counted once before must give 3: one reference for each page,
        // though they share the texture.
        if (setting.texture && setting.texture->getReferenceCount() != references + static_cast<unsigned>(pages)) {
            std::abort();
        }
        sinew::snAtlas_dispose(atlas);
    }
    // Also reached when no atlas was made, so pages read before a failure must have given their
    // references back.
    if (setting.texture && setting.texture->getReferenceCount() != references) {
        std::abort();
    }
    return 0;
}

namespace fw::test {

std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    // Three starting points: two complete pages with regions, a page with carriage returns, empty
    // values and an oversized number, and a text that breaks off after a region's position.
    for (const char* text : {
             "page.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,MipMap\nrepeat: xy\n"
             "head\n  rotate: true\n  xy: 2, 3\n  size: 10, 20\n  split: 1, 2, 3, 4\n  pad: 0, 0, 0, 0\n"
             "  orig: 10, 20\n  offset: 0, 0\n  index: -1\n\nsecond.png\nformat: A\nfilter: N,N\nrepeat: none\n"
             "arm\n  rotate: false\n  xy: 0, 0\n  size: 4, 4\n  orig: 4, 4\n  offset: 0, 0\n  index: 2\n\n\n",
             "p\r\nformat:\r\nfilter: ,\r\nrepeat: y\r\nr\r\n rotate:\r\n xy: -5,99999999999\r\n size: 1,1\r\n"
             " orig: 1\r\n offset:\r\n index: x\r\n",
             "p\nformat: RGB565\nfilter: Nearest\nrepeat: x\nr\n rotate: false\n xy: 1, 2\n",
         }) {
        // Goes through a string so that the literal's closing zero byte is left out of the seed.
        const std::string s(text);
        seeds.emplace_back(s.begin(), s.end());
    }
    return seeds;
}

} // namespace fw::test
