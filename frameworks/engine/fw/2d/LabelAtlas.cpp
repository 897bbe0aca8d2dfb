#include "2d/LabelAtlas.h"

#include <cstdio>
#include <new>

namespace fw {

LabelAtlas* LabelAtlas::create()
{
    auto* ret = new (std::nothrow) LabelAtlas();
    if (ret) {
        ret->autorelease();
    }
    return ret;
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap)
{
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<ptrdiff_t>(string.size()))) {
        return false;
    }
    _mapStartChar = startCharMap;
    _initialised = true;
    setString(string);
    return true;
}

void LabelAtlas::setString(const std::string& label)
{
    if (!_initialised) {
        return;
    }
    _string = label;
    updateAtlasValues();
    const ptrdiff_t len = static_cast<ptrdiff_t>(_string.size());
    setContentSize(Size(static_cast<float>(len * _itemWidth), static_cast<float>(_itemHeight)));
    _quadsToDraw = len;
}

std::string LabelAtlas::getDescription() const
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "<LabelAtlas | Tag = %d, Label = '", _tag);
    return std::string(buf) + _string + "'>";
}

} // namespace fw
