// A character map as a font: one image cut into a grid of equal cells, filled
// row by row with consecutive character codes from a first character.
#pragma once

#include <string>

#include "2d/text/Font.h"

namespace fw {

class Texture2D;

class FontCharMap : public Font {
public:
    // From a property list ("textureFilename", "itemWidth", "itemHeight",
    // "firstChar"); null when it or its image cannot be read. Autoreleased.
    static FontCharMap* create(const std::string& plistFile);
    // Null when the image cannot be loaded. Item sizes are pixels.
    static FontCharMap* create(const std::string& imageFile, int itemWidth, int itemHeight, int firstChar);
    // The texture is not retained here; the atlas retains it.
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int firstChar);

    FontAtlas* makeFontAtlas() override;
    // Character maps have no kerning.
    std::unique_ptr<int[]> kerningForText(const std::u16string&, int&) const override { return nullptr; }

protected:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int firstChar)
        : _texture(texture), _firstChar(firstChar), _itemWidth(itemWidth), _itemHeight(itemHeight)
    {
    }

    Texture2D* _texture;
    int _firstChar;
    int _itemWidth;
    int _itemHeight;
};

} // namespace fw
