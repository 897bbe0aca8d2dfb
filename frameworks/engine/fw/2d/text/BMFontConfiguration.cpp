/*
 * Turns the contents of a bitmap-font description into glyph and kerning tables, and keeps the
 * parsed results in a process-wide map. A load looks in that map first; on a miss it reads the
 * file and hands the contents to parse(), which empties the tables and picks the binary or the
 * text reader by the first bytes. Both readers fill the same fields, so a caller cannot tell which
 * form the file had. The map owns one reference per entry until purgeCache() gives them back, and
 * nothing here locks it.
 */
#include "2d/text/BMFontConfiguration.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "2d/text/FontAtlasCache.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace fw {

namespace {

// Text lines are read up to this many bytes; the rest of a longer line is
// dropped.
constexpr size_t kMaxLineLength = 511;
// Page names are read up to this many characters.
constexpr size_t kMaxPageNameLength = 254;

// Null until the first load and again after a purge. Each stored pointer carries one retained
// reference.
std::unordered_map<std::string, BMFontConfiguration*>* s_configurations = nullptr;

// A line shorter than the prefix compares unequal, because compare() stops at the line's end, so
// no length check is needed.
bool startsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Finds key in line from pos and reads the integer right after it (leading
// blanks allowed, as scanf does). pos moves past the key. Values beyond the
// range of long are clamped by strtol; callers clamp further.
// Finds key in line from pos and gives where its value starts, moving pos
// there; null when the key is not there.
const char* valueAfter(const std::string& line, size_t& pos, const char* key)
{
    // In "char id=65 x=12" the key "id=" is found at 5, so pos becomes 8 and the result points at
    // "65". The search runs forward from pos, so callers must ask for keys in the order the line
    // has them.
    const size_t at = line.find(key, pos);
    if (at == std::string::npos) {
        return nullptr;
    }
    pos = at + std::strlen(key);
    // Points into line's own buffer, so it is good only while line lives unchanged.
    return line.c_str() + pos;
}

// True when digits followed the key. A missing key leaves out alone, but a key without a number
// sets it to 0, so out counts only after true. The unsigned form keeps the low 32 bits: "-1" ends
// up as the id 0xFFFFFFFF.
bool readInteger(const std::string& line, size_t& pos, const char* key, long& out, bool isUnsigned = false)
{
    const char* start = valueAfter(line, pos, key);
    if (start == nullptr) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    if (isUnsigned) {
        const unsigned long value = std::strtoul(start, &end, 10);
        out = static_cast<long>(value & 0xFFFFFFFFul);
    } else {
        out = std::strtol(start, &end, 10);
    }
    return end != start;
}

// Leaves out untouched when it returns false, so a glyph keeps the value it had. An infinite or
// not-a-number value becomes 0 and still counts as read, which lets the rest of the line be
// parsed.
bool readFloat(const std::string& line, size_t& pos, const char* key, float& out)
{
    const char* start = valueAfter(line, pos, key);
    if (start == nullptr) {
        return false;
    }
    char* end = nullptr;
    const float value = std::strtof(start, &end);
    if (end == start) {
        return false;
    }
    // Rectangles feed layout arithmetic; a value that is not a number
    // would poison it.
    out = std::isfinite(value) ? value : 0.0f;
    return true;
}

// Matters where long has 64 bits: 5000000000 becomes 2147483647 instead of losing its upper half.
int toInt(long value)
{
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// 40000 becomes 32767; a bare cast would turn it into -25536.
int16_t toShort(long value)
{
    return static_cast<int16_t>(std::clamp<long>(value, INT16_MIN, INT16_MAX));
}

// Puts the bytes together lowest first, so neither the host's byte order nor the alignment of p
// matters. The caller must have checked that four bytes are there.
uint32_t readU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Lowest byte first, as above: the bytes 0x2C 0x01 give 300.
uint16_t readU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Packs the pair into one number, the first character above bit 16: 65 and 86 give 0x00410056. The
// order counts, so 86 and 65 make a different key.
uint32_t kerningKey(uint32_t first, uint32_t second)
{
    return first << 16 | second;
}

} // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    const std::string contents = FileUtils::getInstance()->getStringFromFile(fntFile);
    // An empty string stands for a failed read here, so an empty file is reported the same way.
    if (contents.empty()) {
        log("BMFontConfiguration: cannot read '%s'", fntFile.c_str());
        return nullptr;
    }
    // parse() serves as the initialiser: when it returns false the result is null and the second
    // message is logged.
    auto* configuration =
        initAutoreleased(new (std::nothrow) BMFontConfiguration(), &BMFontConfiguration::parse, contents, fntFile);
    if (!configuration) {
        log("BMFontConfiguration: '%s' is not a bitmap-font file", fntFile.c_str());
    }
    return configuration;
}

// The name is the key exactly as given, so two spellings of one path are parsed and held twice. A
// failure is not stored, and the next call reads the file again. The cache owns the result; a
// caller that needs it beyond a purge must retain it.
BMFontConfiguration* BMFontConfiguration::loadFntConfiguration(const std::string& fntFile)
{
    if (!s_configurations) {
        s_configurations = new std::unordered_map<std::string, BMFontConfiguration*>();
        // Tied to making the map, so it runs again on the first load after a purge.
        FontAtlasCache::registerCacheHooks();
    }
    auto it = s_configurations->find(fntFile);
    if (it != s_configurations->end()) {
        return it->second;
    }
    BMFontConfiguration* configuration = create(fntFile);
    if (configuration) {
        // create() returns an autoreleased object; this reference keeps it alive in the map and is
        // balanced in purgeCache().
        configuration->retain();
        s_configurations->emplace(fntFile, configuration);
    }
    return configuration;
}

// A configuration that someone else retained survives this, but the next load of its name parses a
// new object.
void BMFontConfiguration::purgeCache()
{
    if (!s_configurations) {
        return;
    }
    for (auto& entry : *s_configurations) {
        entry.second->release();
    }
    delete s_configurations;
    // The null makes the next load build a fresh map.
    s_configurations = nullptr;
}

// The second character is cut to 16 bits, as the binary reader does when it stores a pair, so both
// sides build the same key.
int BMFontConfiguration::kerning(uint32_t first, uint32_t second) const
{
    auto it = _kerning.find(kerningKey(first, second & 0xFFFF));
    return it == _kerning.end() ? 0 : it->second;
}

bool BMFontConfiguration::parse(const std::string& contents, const std::string& fntFile)
{
    // Emptied first, so that parsing again does not mix the glyphs or pairs of two files.
    _glyphs.clear();
    _glyphs.max_load_factor(1.0f);
    _kerning.clear();
    _characterSet.clear();
    if (contents.empty()) {
        return false;
    }
    // True means that the form was accepted, not that glyphs were found: a file that breaks off
    // after its first bytes still succeeds with empty tables.
    if (contents.size() >= 3 && contents.compare(0, 3, "BMF") == 0) {
        parseBinary(contents, fntFile);
        return true;
    }
    if (contents[0] == '\0') {
        return false;
    }
    parseText(contents, fntFile);
    return true;
}

// "fonts/menu.fnt" gives the folder "fonts/". A refused name leaves the atlas name empty,
// replacing any earlier one.
void BMFontConfiguration::setPageName(const std::string& name, const std::string& fntFile)
{
    // A page outside the game's folders is read as a missing one.
    // (npos + 1 is 0: no folder.)
    const std::string folder = fntFile.substr(0, fntFile.rfind('/') + 1);
    _atlasName = acceptReferencedName("BMFont", name, folder)
                     ? FileUtils::getInstance()->fullPathFromRelativeFile(name, fntFile)
                     : "";
}

// Sorts each line by its opening words and skips the ones it does not know.
void BMFontConfiguration::parseText(const std::string& contents, const std::string& fntFile)
{
    size_t start = 0;
    // Only lines that end with a line feed are read.
    for (size_t end = contents.find('\n'); end != std::string::npos; end = contents.find('\n', start)) {
        // A carriage return before the line feed stays in the line; the number readers stop at it.
        const std::string line = contents.substr(start, std::min(end - start, kMaxLineLength));
        // Counted from the real end of the line, so the dropped tail of a long line is not taken
        // for a new one.
        start = end + 1;

        if (startsWith(line, "info face")) {
            size_t pos = 0;
            long value = 0;
            if (readInteger(line, pos, "size=", value)) {
                _fontSize = toInt(value);
            }
            // Searched from the start of the line again, so it does not matter whether the size
            // was found.
            pos = line.find("padding=");
            if (pos != std::string::npos) {
                // Up, right, down, left, comma-separated; as many as are there.
                int* sides[4] = {&_padding.top, &_padding.right, &_padding.bottom, &_padding.left};
                // "padding=1,2,3,4" sets top 1, right 2, bottom 3 and left 4; "padding=5" sets the
                // top and leaves the other sides as they were.
                const char* p = line.c_str() + pos + std::strlen("padding=");
                for (int i = 0; i < 4; ++i) {
                    char* end2 = nullptr;
                    const long side = std::strtol(p, &end2, 10);
                    if (end2 == p) {
                        break;
                    }
                    *sides[i] = toInt(side);
                    p = end2;
                    if (*p != ',') {
                        break;
                    }
                    ++p;
                }
            }
        } else if (startsWith(line, "common lineHeight")) {
            size_t pos = 0;
            long value = 0;
            if (readInteger(line, pos, "lineHeight=", value)) {
                _commonHeight = toInt(value);
            }
        } else if (startsWith(line, "page id")) {
            const size_t open = line.find('"');
            if (open != std::string::npos) {
                const size_t close = line.find('"', open + 1);
                // With the quotes at 15 and 21 the name has 5 characters. Without a closing quote,
                // as when the line was cut, the rest of the line is the name.
                const size_t length = close == std::string::npos ? line.size() - open - 1 : close - open - 1;
                setPageName(line.substr(open + 1, std::min(length, kMaxPageNameLength)), fntFile);
            }
        } else if (startsWith(line, "chars c")) {
            // The character count: nothing to keep.
        } else if (startsWith(line, "char")) {
            // The count line begins with "char" too; the branch above has already taken it.
            parseCharacterLine(line);
        } else if (startsWith(line, "kerning first")) {
            parseKerningLine(line);
        }
    }
}

void BMFontConfiguration::parseCharacterLine(const std::string& line)
{
    size_t pos = 0;
    long id = 0;
    // Read as unsigned because a 32-bit long would clamp large ids to 2147483647 and merge them.
    if (!readInteger(line, pos, "id=", id, true)) {
        return;
    }
    const auto key = static_cast<uint32_t>(id);
    // Creates the record as soon as the id is known; a repeated id writes over the same record.
    GlyphRecord& glyph = _glyphs[key];
    glyph.id = key;
    _characterSet.insert(key);
    // Each key is looked for after the one before; a missing key ends the
    // line, keeping what was read.
    long value = 0;
    if (!readFloat(line, pos, "x=", glyph.x) || !readFloat(line, pos, "y=", glyph.y) ||
        !readFloat(line, pos, "width=", glyph.width) || !readFloat(line, pos, "height=", glyph.height)) {
        return;
    }
    if (!readInteger(line, pos, "xoffset=", value)) {
        return;
    }
    glyph.offsetX = toShort(value);
    if (!readInteger(line, pos, "yoffset=", value)) {
        return;
    }
    glyph.offsetY = toShort(value);
    if (readInteger(line, pos, "xadvance=", value)) {
        glyph.advance = toShort(value);
    }
}

// Stores nothing unless all three numbers are there. An amount of 0 is stored as well, and then
// hasKerning() is true.
void BMFontConfiguration::parseKerningLine(const std::string& line)
{
    size_t pos = 0;
    long first = 0;
    long second = 0;
    long amount = 0;
    if (readInteger(line, pos, "first=", first) && readInteger(line, pos, "second=", second) &&
        readInteger(line, pos, "amount=", amount)) {
        _kerning[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] = toInt(amount);
    }
}

// Walks a chain of blocks, each a type byte, a 32-bit size and that many bytes of content. Fields
// whose block is absent or too short keep their values.
void BMFontConfiguration::parseBinary(const std::string& contents, const std::string& fntFile)
{
    const auto* data = reinterpret_cast<const unsigned char*>(contents.data());
    const size_t size = contents.size();
    constexpr size_t kHeader = 5; // type, then a 32-bit size
    size_t pos = 4;               // "BMF" and the version
    while (pos + kHeader <= size) {
        const unsigned char type = data[pos];
        const uint32_t blockSize = readU32(data + pos + 1);
        // The loop condition keeps this subtraction from wrapping below zero. In a 100-byte file
        // the first block, at 4, may hold up to 91 bytes.
        if (blockSize > size - pos - kHeader) {
            // A block that runs past the end of the file is not read.
            break;
        }
        const unsigned char* block = data + pos + kHeader;
        switch (type) {
        case 1: // info
            if (blockSize >= 2) {
                _fontSize = readU16(block);
            }
            // The last side sits at offset 10, so the block must have 11 bytes.
            if (blockSize >= 11) {
                _padding.top = block[7];
                _padding.right = block[8];
                _padding.bottom = block[9];
                _padding.left = block[10];
            }
            break;
        case 2: // common
            if (blockSize >= 2) {
                _commonHeight = readU16(block);
            }
            break;
        case 3: { // pages: only the first is used
            // Bounded by the block, so a name without a terminating NUL does not read into the
            // next block.
            const size_t length = strnlen(reinterpret_cast<const char*>(block), blockSize);
            setPageName(std::string(reinterpret_cast<const char*>(block), std::min(length, kMaxPageNameLength)),
                        fntFile);
            break;
        }
        case 4: // chars
            // Counts whole 20-byte records: a block of 45 bytes gives 2 and its last 5 bytes are
            // ignored.
            for (uint32_t i = 0; i < blockSize / 20; ++i) {
                const unsigned char* record = block + static_cast<size_t>(i) * 20;
                const uint32_t id = readU32(record);
                GlyphRecord& glyph = _glyphs[id];
                glyph.id = id;
                glyph.x = readU16(record + 4);
                glyph.y = readU16(record + 6);
                glyph.width = readU16(record + 8);
                glyph.height = readU16(record + 10);
                // Offsets and advance are signed: the stored 65533 means -3.
                glyph.offsetX = static_cast<int16_t>(readU16(record + 12));
                glyph.offsetY = static_cast<int16_t>(readU16(record + 14));
                glyph.advance = static_cast<int16_t>(readU16(record + 16));
                _characterSet.insert(id);
            }
            break;
        case 5: // kerning pairs
            // Each pair takes 10 bytes: two 32-bit ids and a signed 16-bit amount.
            for (uint32_t i = 0; i < blockSize / 10; ++i) {
                const unsigned char* record = block + static_cast<size_t>(i) * 10;
                const uint32_t first = readU32(record);
                const uint32_t second = readU32(record + 4);
                _kerning[kerningKey(first, second & 0xFFFF)] = static_cast<int16_t>(readU16(record + 8));
            }
            break;
        default:
            break;
        }
        // Blocks of unknown type are stepped over by their size too. The check above keeps pos
        // within size, and each round moves it by at least 5, so the loop ends.
        pos += kHeader + blockSize;
    }
}

} // namespace fw
