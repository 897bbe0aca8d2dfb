// Lets labels share glyph atlases: every label that describes the same font
// gets the same FontAtlas. The cache holds no reference of its own: each
// getter hands the caller one reference, given back with giveBackAtlas, and
// an atlas leaves the table when its last holder gives it back.
#pragma once

#include <string>

#include "2d/text/TTFConfig.h"
#include "math/Vec2.h"

namespace fw {

class FontAtlas;
class Texture2D;

class FontAtlasCache {
public:
    // Each returns an atlas carrying one reference for the caller, or null
    // when the font cannot be made (nothing is cached then).
    static FontAtlas* atlasForTTF(const TTFConfig& config);
    static FontAtlas* atlasForFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* atlasForCharMap(const std::string& plistFile);
    static FontAtlas* atlasForCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* atlasForCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);

    // Gives one reference back. False, releasing nothing, for an atlas the
    // cache does not list.
    static bool giveBackAtlas(FontAtlas* atlas);
    // Has every TrueType atlas rebuilt by the labels that use it.
    static void purgeCachedData();
    // Hands the font caches' purge and release to the director; the caches
    // call it when they first fill, and once is enough.
    static void registerCacheHooks();

    // The table key of a TrueType config (for tools and tests).
    static std::string keyForTTF(const TTFConfig& config);
};

} // namespace fw
