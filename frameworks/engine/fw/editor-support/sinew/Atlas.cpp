/*
 * Parses atlas text into a list of pages and a list of regions that point to their page. The first
 * line after a blank one, or at the start, names a page image and is followed by the page's
 * settings; further lines up to the next blank one each name a region and are followed by its
 * values. LineReader walks the text in place, while readPage and readRegion consume a fixed order
 * of lines from it, so their reads cannot be rearranged. On a failure the whole atlas is disposed
 * and null returned, never a partial one.
 */
#include "Atlas.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AtlasGlue.h"
#include "Extension.h"
#include "base/NumberCast.h"
#include "platform/AssetName.h"

namespace sinew {

namespace {

// A run of the atlas text, never NUL-terminated: the text is read in place.
struct Str {
    const char* begin;
    const char* end;
    int length() const { return static_cast<int>(end - begin); }
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

Str trim(Str s)
{
    while (s.begin < s.end && isSpace(*s.begin)) {
        ++s.begin;
    }
    while (s.end > s.begin && isSpace(s.end[-1])) {
        --s.end;
    }
    return s;
}

// Hands out pointers into the text, so the text must outlive the reader and the Str values taken
// from it. A negative length counts as empty text.
class LineReader {
public:
    LineReader(const char* text, int length) : _cursor(text), _end(text + (length > 0 ? length : 0)) {}

    // The next trimmed line; false at the end of the text.
    bool next(Str* line)
    {
        if (_cursor >= _end) {
            *line = Str{_end, _end};
            return false;
        }
        const char* begin = _cursor;
        const void* feed = std::memchr(_cursor, '\n', static_cast<size_t>(_end - _cursor));
        // A last line without a newline still counts and stops at the end of the text.
        const char* stop = feed ? static_cast<const char*>(feed) : _end;
        _cursor = feed ? stop + 1 : _end;
        *line = trim(Str{begin, stop});
        return true;
    }

    // The value after the first colon of the next line; false without one.
    bool value(Str* out)
    {
        Str line;
        // The result needs no check: at the end of the text the line is empty and so has no colon.
        next(&line);
        const void* colon = std::memchr(line.begin, ':', static_cast<size_t>(line.length()));
        if (!colon) {
            return false;
        }
        *out = trim(Str{static_cast<const char*>(colon) + 1, line.end});
        return true;
    }

    // Up to four comma-separated items of the next line's value (the last
    // takes the rest); 0 when the line has no colon.
    int tuple(Str items[4])
    {
        Str rest;
        if (!value(&rest)) {
            return 0;
        }
        for (int i = 0; i < 4; ++i) {
            // Items the line does not fill are empty rather than unset, so callers may read them;
            // toInt turns an empty one into 0.
            items[i] = Str{rest.end, rest.end};
        }
        int i = 0;
        for (; i < 3; ++i) {
            const void* comma = std::memchr(rest.begin, ',', static_cast<size_t>(rest.length()));
            if (!comma) {
                break;
            }
            items[i] = trim(Str{rest.begin, static_cast<const char*>(comma)});
            rest.begin = static_cast<const char*>(comma) + 1;
        }
        // The value 1, 2, 3, 4, 5 gives a count of 4 with 4, 5 as the last item, which toInt reads
        // as 4.
        items[i] = trim(rest);
        return i + 1;
    }

private:
    const char* _cursor;
    const char* _end;
};

// Base 10 from the start of the item, stopping at the first non-digit;
// values beyond an int saturate.
int toInt(Str item)
{
    // strtol needs a terminator and the text has none after an item, so up to 31 characters are
    // copied first.
    char buffer[32];
    const int length = item.length() < 31 ? item.length() : 31;
    std::memcpy(buffer, item.begin, static_cast<size_t>(length));
    buffer[length] = '\0';
    return fw::saturatingCast<int>(std::strtol(buffer, nullptr, 10));
}

// The item is a prefix of the name (the empty item matches every name).
bool prefixOf(Str item, const char* name)
{
    const size_t length = static_cast<size_t>(item.length());
    return length <= std::strlen(name) && std::memcmp(item.begin, name, length) == 0;
}

// The last name the item is a prefix of; 0 for none.
int indexOf(const char* const* names, int count, Str item)
{
    // Searched from the back, so among names with the same beginning the last one wins: RGBA gives
    // 7 for RGBA8888, not 5 for RGBA4444.
    for (int i = count - 1; i >= 0; --i) {
        if (prefixOf(item, names[i])) {
            return i;
        }
    }
    return 0;
}

// A page stores the position in these tables as its format or filter, so reordering them changes
// the result. readPage passes their length, 8, by hand.
const char* const formatNames[] = {"",       "Alpha",    "Intensity", "LuminanceAlpha",
                                   "RGB565", "RGBA4444", "RGB888",    "RGBA8888"};
const char* const filterNames[] = {"",
                                   "Nearest",
                                   "Linear",
                                   "MipMap",
                                   "MipMapNearestNearest",
                                   "MipMapLinearNearest",
                                   "MipMapNearestLinear",
                                   "MipMapLinearLinear"};

// Matches the whole item, unlike prefixOf, which would also accept x where xy is meant.
bool equals(Str item, const char* text)
{
    const size_t length = std::strlen(text);
    return static_cast<size_t>(item.length()) == length && std::memcmp(item.begin, text, length) == 0;
}

char* copyOf(Str item)
{
    char* copy = SN_MALLOC(char, item.length() + 1);
    std::memcpy(copy, item.begin, static_cast<size_t>(item.length()));
    copy[item.length()] = '\0';
    return copy;
}

int* fourInts(const Str items[4])
{
    int* values = SN_MALLOC(int, 4);
    for (int i = 0; i < 4; ++i) {
        values[i] = toInt(items[i]);
    }
    return values;
}

// The page lines after its name; false when the text is malformed or the
// page image could not be made into a texture.
bool readPage(LineReader& reader, snAtlasPage* page, const char* path)
{
    Str tuple[4];
    int count = reader.tuple(tuple);
    // The size line is optional and recognised by its two items: 256,128 is taken as the size, and
    // the format is then read from the line after it. With any other count this line is itself the
    // format.
    if (count == 2) {
        page->width = toInt(tuple[0]);
        page->height = toInt(tuple[1]);
        count = reader.tuple(tuple);
    }
    if (count == 0) {
        return false;
    }
    page->format = indexOf(formatNames, 8, tuple[0]);
    if (reader.tuple(tuple) == 0) {
        return false;
    }
    page->minFilter = indexOf(filterNames, 8, tuple[0]);
    page->magFilter = indexOf(filterNames, 8, tuple[1]);

    Str repeat;
    if (!reader.value(&repeat)) {
        return false;
    }
    page->uWrap = SN_ATLAS_CLAMP_TO_EDGE;
    page->vWrap = SN_ATLAS_CLAMP_TO_EDGE;
    if (equals(repeat, "x")) {
        page->uWrap = SN_ATLAS_REPEAT;
    } else if (equals(repeat, "y")) {
        page->vWrap = SN_ATLAS_REPEAT;
    } else if (equals(repeat, "xy")) {
        page->uWrap = SN_ATLAS_REPEAT;
        page->vWrap = SN_ATLAS_REPEAT;
    }
    // Called last, so the page already has its format, filters and wraps when the texture is made.
    _spAtlasPage_createTexture(page, path);
    return page->rendererObject != nullptr;
}

bool readRegion(LineReader& reader, snAtlasRegion* region)
{
    Str value;
    if (!reader.value(&value)) {
        return false;
    }
    region->rotate = prefixOf(value, "true") ? 1 : 0;

    Str tuple[4];
    if (reader.tuple(tuple) != 2) {
        return false;
    }
    region->x = toInt(tuple[0]);
    region->y = toInt(tuple[1]);
    if (reader.tuple(tuple) != 2) {
        return false;
    }
    region->width = toInt(tuple[0]);
    region->height = toInt(tuple[1]);

    // In float: the sums of hostile ints must not overflow.
    const float pageWidth = static_cast<float>(region->page->width);
    const float pageHeight = static_cast<float>(region->page->height);
    const float x = static_cast<float>(region->x);
    const float y = static_cast<float>(region->y);
    const float width = static_cast<float>(region->width);
    const float height = static_cast<float>(region->height);
    region->u = x / pageWidth;
    region->v = y / pageHeight;
    // A rotated region lies on its side in the page, so its height runs across. On a page 256
    // wide, x 64, width 32 and height 16 give u2 = 80 / 256 = 0.3125, against 96 / 256 = 0.375
    // when not rotated.
    if (region->rotate) {
        region->u2 = (x + height) / pageWidth;
        region->v2 = (y + width) / pageHeight;
    } else {
        region->u2 = (x + width) / pageWidth;
        region->v2 = (y + height) / pageHeight;
    }

    int count = reader.tuple(tuple);
    // Two optional lines are told from the original size that follows by having four items. The
    // first of them is splits, so pads are found only after splits. If a later line fails, both
    // arrays are freed with the region, which is already in the atlas's list.
    if (count == 4) {
        region->splits = fourInts(tuple);
        count = reader.tuple(tuple);
        if (count == 4) {
            region->pads = fourInts(tuple);
            count = reader.tuple(tuple);
        }
    }
    if (count == 0) {
        return false;
    }
    region->originalWidth = toInt(tuple[0]);
    region->originalHeight = toInt(tuple[1]);

    if (reader.tuple(tuple) == 0) {
        return false;
    }
    region->offsetX = toInt(tuple[0]);
    region->offsetY = toInt(tuple[1]);

    if (!reader.value(&value)) {
        return false;
    }
    region->index = toInt(value);
    return true;
}

} // namespace

snAtlasPage* snAtlasPage_create(snAtlas* atlas, const char* name)
{
    snAtlasPage* self = SN_NEW(snAtlasPage);
    self->atlas = atlas;
    self->name = snString_copy(name);
    return self;
}

snAtlas* snAtlas_create(const char* text, int length, const char* directory, void* rendererObject)
{
    snAtlas* self = SN_NEW(snAtlas);
    self->rendererObject = rendererObject;

    const size_t directoryLength = directory ? std::strlen(directory) : 0;
    const bool needsSlash =
        directoryLength > 0 && directory[directoryLength - 1] != '/' && directory[directoryLength - 1] != '\\';

    LineReader reader(text, length);
    // The current page goes back to null at a blank line, while the two tail pointers carry on, so
    // both lists keep the order of the text and the regions of all pages share one list.
    snAtlasPage* page = nullptr;
    snAtlasPage* lastPage = nullptr;
    snAtlasRegion* lastRegion = nullptr;
    Str line;
    while (reader.next(&line)) {
        if (line.length() == 0) {
            page = nullptr;
            continue;
        }
        if (!page) {
            // A page names its image beside the atlas.
            const std::string folder = directoryLength > 0 ? std::string(directory) + (needsSlash ? "/" : "") : "";
            if (!fw::acceptReferencedName("Atlas", std::string(line.begin, static_cast<size_t>(line.length())),
                                          folder)) {
                snAtlas_dispose(self);
                return nullptr;
            }
            char* name = copyOf(line);
            page = snAtlasPage_create(self, name);
            SN_FREE(name);
            // Linked before readPage runs, so that snAtlas_dispose reaches the page if reading
            // fails.
            if (lastPage) {
                lastPage->next = page;
            } else {
                self->pages = page;
            }
            lastPage = page;

            // Directory, slash if needed, then name: img and a.png need 3 + 1 + 5 = 9 characters,
            // and the name is copied to offset 9 - 5 = 4.
            const size_t pathLength = directoryLength + (needsSlash ? 1 : 0) + static_cast<size_t>(line.length());
            char* path = SN_MALLOC(char, pathLength + 1);
            if (directoryLength > 0) {
                std::memcpy(path, directory, directoryLength);
            }
            if (needsSlash) {
                path[directoryLength] = '/';
            }
            std::memcpy(path + pathLength - line.length(), line.begin, static_cast<size_t>(line.length()));
            path[pathLength] = '\0';
            const bool read = readPage(reader, page, path);
            SN_FREE(path);
            if (!read) {
                snAtlas_dispose(self);
                return nullptr;
            }
            continue;
        }
        snAtlasRegion* region = SN_NEW(snAtlasRegion);
        if (lastRegion) {
            lastRegion->next = region;
        } else {
            self->regions = region;
        }
        lastRegion = region;
        region->page = page;
        region->name = copyOf(line);
        if (!readRegion(reader, region)) {
            snAtlas_dispose(self);
            return nullptr;
        }
    }
    return self;
}

snAtlas* snAtlas_createFromFile(const char* path, void* rendererObject)
{
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    // The later separator ends the directory: assets/hero.atlas gives assets, and a bare
    // hero.atlas has no directory.
    const char* separator = slash > backslash ? slash : backslash;

    char* directory;
    if (!separator) {
        directory = snString_copy("");
    } else if (separator == path) {
        // Cutting before a leading separator would leave nothing and turn a path at the root into
        // a relative one.
        directory = snString_copy("/");
    } else {
        directory = copyOf(Str{path, separator});
    }

    int length = 0;
    char* data = _spUtil_readFile(path, &length);
    snAtlas* atlas = nullptr;
    if (data) {
        atlas = snAtlas_create(data, length, directory, rendererObject);
    }
    // The atlas holds copied names and parsed numbers, no pointers into the text, so the buffer
    // can go now.
    SN_FREE(data);
    SN_FREE(directory);
    return atlas;
}

// Also cleans up after a failed read, so the texture hook runs even for a page that never got a
// texture. The lambdas free what a node owns and leave the node itself to snList_dispose.
void snAtlas_dispose(snAtlas* self)
{
    snList_dispose(self->pages, [](snAtlasPage* page) {
        _spAtlasPage_disposeTexture(page);
        SN_FREE(page->name);
    });
    snList_dispose(self->regions, [](snAtlasRegion* region) {
        SN_FREE(region->name);
        SN_FREE(region->splits);
        SN_FREE(region->pads);
    });
    SN_FREE(self);
}

// Compares whole names, case included, in the order of the text, so the first of several equal
// names is found. The region still belongs to the atlas.
snAtlasRegion* snAtlas_findRegion(const snAtlas* self, const char* name)
{
    for (snAtlasRegion* region = self->regions; region; region = region->next) {
        if (std::strcmp(region->name, name) == 0) {
            return region;
        }
    }
    return nullptr;
}

} // namespace sinew
