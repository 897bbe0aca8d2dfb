// Bitmap-font files and character-map lists from outside (the hot-update
// folder), as labels take them. The first byte picks the reader: 'C' a
// character-map property list, anything else a .fnt (text or binary). When
// the file still names the page image beside it, the font's atlas is built
// and a text is measured with it.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "2d/CharMapPlist.h"
#include "2d/text/BMFontConfiguration.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFNT.h"
#include "FontTestSupport.h"
#include "FuzzSeeds.h"
#include "FuzzSetting.h"

namespace {

using fw::test::FontFuzzSetting;

void write(const std::string& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the reader opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Takes over the caller's reference and gives it back at the end. A null atlas, the result for a
// file that parsed but could not be used, is accepted.
void useAtlas(fw::FontAtlas* atlas)
{
    if (!atlas) {
        return;
    }
    fw::LetterDefinition letter;
    // Volatile keeps the compiler from dropping the reads of the letter fields, whose sum is not
    // used otherwise.
    volatile float sum = 0;
    for (char16_t c : std::u16string(u"Hello, 0123 \u4E2D")) {
        if (atlas->findLetter(c, letter)) {
            sum = sum + letter.u + letter.v + letter.width + letter.height + static_cast<float>(letter.advance);
        }
    }
    int count = 0;
    auto kerning = atlas->font()->kerningForText(u"AVA", count);
    // Scaling changes the letters of the atlas itself, so it comes after the lookups and right
    // before the atlas is given back.
    atlas->scaleLetters(0.5f);
    fw::FontAtlasCache::giveBackAtlas(atlas);
}

void runFnt(const std::string& contents)
{
    FontFuzzSetting& setting = FontFuzzSetting::get();
    const std::string fnt = setting.path("font.fnt");
    write(fnt, contents);
    // Each input is written to the same path, so a configuration still cached under it would be
    // returned in place of the new contents. The second purge, at the end, leaves nothing of this
    // input for the next one.
    fw::FontFNT::purgeCachedData();
    fw::BMFontConfiguration* configuration = fw::BMFontConfiguration::loadFntConfiguration(fnt);
    // An atlas is built just for the page image the harness wrote itself. A file that names
    // another image is parsed and then left, so an input cannot direct the texture loader to some
    // other path.
    if (configuration && configuration->atlasName() == setting.path("page.png")) {
        useAtlas(fw::FontAtlasCache::atlasForFNT(fnt, fw::Vec2(1, 2)));
    }
    fw::FontFNT::purgeCachedData();
}

void runCharMap(const std::string& contents)
{
    FontFuzzSetting& setting = FontFuzzSetting::get();
    const std::string plist = setting.path("map.plist");
    write(plist, contents);
    // The list is read into a fresh object for each input and goes on to an atlas under the same
    // condition as a .fnt, that it names the harness's page.
    fw::CharMapPlist charMap;
    if (charMap.read(plist) && charMap.imagePath == setting.path("page.png")) {
        useAtlas(fw::FontAtlasCache::atlasForCharMap(plist));
    }
}

} // namespace

namespace fw::test {

// Supplies one well-formed input for each format, so that mutation starts from files that reach
// the atlas code. Both fonts define A and V with a kerning of -2, the pair that the measured text
// "AVA" contains.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    std::string info(14, '\0');
    info[0] = 32;
    std::string common;
    putU16(common, 36);
    // The length of 9 includes the terminating zero after the eight characters of page.png, since
    // names in the binary format end with one.
    const std::string binary =
        std::string("BMF\3") + binaryBlock(1, info) + binaryBlock(2, common) +
        binaryBlock(3, std::string("page.png", 9)) +
        binaryBlock(4, binaryChar(65, 0, 0, 8, 8, 0, 0, 9) + binaryChar(86, 8, 0, 8, 8, 0, 0, 9)) +
        binaryBlock(5, binaryKerning(65, 86, -2));
    const std::string text =
        "info face=\"F\" size=32 padding=1,1,1,1\ncommon lineHeight=36 base=29\npage id=0 file=\"page.png\"\n"
        "chars count=2\nchar id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=1 xadvance=9\n"
        "char id=86 x=8 y=0 width=8 height=8 xoffset=-1 yoffset=1 xadvance=9\nkerning first=65 second=86 amount=-2\n";
    const std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>textureFilename</key><string>page.png</string><key>itemWidth</key><integer>8</integer>"
        "<key>itemHeight</key><integer>8</integer><key>firstChar</key><integer>48</integer></dict></plist>";
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& seed : {"F" + binary, "F" + text, "C" + plist}) {
        seeds.emplace_back(seed.begin(), seed.end());
    }
    return seeds;
}

} // namespace fw::test

// Checks the input, prepares the scratch folder's page image, passes everything after the first
// byte to the chosen reader and then empties the pool.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // At least one byte is needed because data[0] picks the reader. Inputs above 65536 bytes are
    // skipped to keep each run short.
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    FontFuzzSetting& setting = FontFuzzSetting::get();
    if (setting.dir.empty()) {
        return 0;
    }
    // A static initialiser runs once per process, so the page image is written with the first
    // accepted input and reused by all later ones.
    static const bool pageWritten = [&] {
        fw::test::writePageImage(setting.path("page.png"), 64, 32);
        return true;
    }();
    (void)pageWritten;
    const std::string contents(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 'C') {
        runCharMap(contents);
    } else {
        runFnt(contents);
    }
    // There is no main loop here to empty the autorelease pool, so it is done after each input;
    // otherwise objects would pile up over the run.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
