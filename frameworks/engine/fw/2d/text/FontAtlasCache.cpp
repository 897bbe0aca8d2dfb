#include "2d/text/FontAtlasCache.h"

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "2d/core/Director.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontCharMap.h"
#include "2d/text/FontFNT.h"
#include "2d/text/FontFreeType.h"
#include "base/fwUTF8.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"

namespace fw {

namespace {

std::unordered_map<std::string, FontAtlas*>& atlasMap()
{
    static std::unordered_map<std::string, FontAtlas*> map = [] {
        std::unordered_map<std::string, FontAtlas*> m;
        m.max_load_factor(1.0f);
        return m;
    }();
    return map;
}

bool usesDistanceField(const TTFConfig& config)
{
    return config.distanceFieldEnabled && config.outlineSize <= 0;
}

// The cached atlas under the key (with a reference for the caller), or the
// atlas the font made by makeFont builds, stored under the key.
FontAtlas* findOrMake(const std::string& key, const std::function<Font*()>& makeFont)
{
    FontAtlasCache::registerCacheHooks();
    auto& map = atlasMap();
    auto it = map.find(key);
    if (it != map.end()) {
        it->second->retain();
        return it->second;
    }
    Font* font = makeFont();
    FontAtlas* atlas = font ? font->makeFontAtlas() : nullptr;
    if (atlas) {
        map.emplace(key, atlas);
    }
    return atlas;
}

// A memory warning drops the atlases and the bitmap-font files; the reset also
// closes FreeType, which the next TrueType font opens again.
void purgeFontCaches()
{
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
}

void releaseFontCaches()
{
    purgeFontCaches();
    FontFreeType::shutdownFreeType();
}

} // namespace

void FontAtlasCache::registerCacheHooks()
{
    static const bool registered = [] {
        Director::addCacheHook(&purgeFontCaches, &releaseFontCaches);
        return true;
    }();
    (void)registered;
}

std::string FontAtlasCache::keyForTTF(const TTFConfig& config)
{
    // Keys are as long as their names: two long paths never share an atlas.
    const std::string fontFile = FileUtils::getInstance()->getNewFilename(config.fontFilePath);
    return StringUtils::format(usesDistanceField(config) ? "df %.2f %d " : "%.2f %d ",
                               static_cast<double>(config.fontSize), config.outlineSize) +
           fontFile;
}

FontAtlas* FontAtlasCache::atlasForTTF(const TTFConfig& config)
{
    const std::string fontFile = FileUtils::getInstance()->getNewFilename(config.fontFilePath);
    return findOrMake(keyForTTF(config), [&]() -> Font* {
        return FontFreeType::create(fontFile, config.fontSize, config.glyphs, config.customGlyphs,
                                    usesDistanceField(config), config.outlineSize);
    });
}

FontAtlas* FontAtlasCache::atlasForFNT(const std::string& fontFileName, const Vec2& imageOffset)
{
    const std::string fontFile = FileUtils::getInstance()->getNewFilename(fontFileName);
    const std::string key =
        StringUtils::format("%.2f %.2f ", static_cast<double>(imageOffset.x), static_cast<double>(imageOffset.y)) +
        fontFile;
    return findOrMake(key, [&]() -> Font* { return FontFNT::create(fontFile, imageOffset); });
}

FontAtlas* FontAtlasCache::atlasForCharMap(const std::string& plistFile)
{
    return findOrMake(plistFile, [&]() -> Font* { return FontCharMap::create(plistFile); });
}

FontAtlas* FontAtlasCache::atlasForCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    if (!texture) {
        return nullptr;
    }
    const std::string key =
        StringUtils::format("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
    return findOrMake(key,
                      [&]() -> Font* { return FontCharMap::create(texture, itemWidth, itemHeight, startCharMap); });
}

FontAtlas* FontAtlasCache::atlasForCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                           int startCharMap)
{
    const std::string key = StringUtils::format("%d %d %d ", itemWidth, itemHeight, startCharMap) + charMapFile;
    return findOrMake(key,
                      [&]() -> Font* { return FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap); });
}

bool FontAtlasCache::giveBackAtlas(FontAtlas* atlas)
{
    if (!atlas) {
        return false;
    }
    auto& map = atlasMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second != atlas) {
            continue;
        }
        // The references a rebuild holds do not keep the entry: the labels
        // asking again during the rebuild must get a fresh atlas.
        if (static_cast<int>(atlas->getReferenceCount()) - atlas->rebuildHolds() == 1) {
            map.erase(it);
        }
        atlas->release();
        return true;
    }
    return false;
}

void FontAtlasCache::purgeCachedData()
{
    // Labels give atlases back and ask for new ones while this runs: walk a
    // copy, each atlas held until its turn is over.
    std::vector<FontAtlas*> atlases;
    atlases.reserve(atlasMap().size());
    for (auto& entry : atlasMap()) {
        entry.second->holdForRebuild();
        atlases.push_back(entry.second);
    }
    for (FontAtlas* atlas : atlases) {
        atlas->purgeAndRebuild();
        atlas->releaseRebuildHold();
    }
}

} // namespace fw
