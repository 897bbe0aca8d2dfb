// How widgets put the picture a name and a source stand for into the sprite
// that draws it: an image file found through the search paths, or a frame
// of the sprite-frame cache. Any other source loads nothing and leaves the
// sprite as it was.
#pragma once

#include <string>

#include "ui/Scale9Sprite.h"
#include "ui/Widget.h"

namespace fw::ui {

// Swaps the picture only: the sprite keeps its other settings.
inline void showPicture(Sprite* sprite, const std::string& name, TextureSource source)
{
    switch (source) {
    case TextureSource::LOCAL_FILE:
        sprite->setTexture(name);
        break;
    case TextureSource::SPRITE_FRAME:
        sprite->setSpriteFrame(name);
        break;
    default:
        break;
    }
}

// Starts the sliced sprite afresh on the picture, insets from the image
// included.
inline void initPicture(Scale9Sprite* sprite, const std::string& name, TextureSource source)
{
    switch (source) {
    case TextureSource::LOCAL_FILE:
        sprite->initWithFile(name);
        break;
    case TextureSource::SPRITE_FRAME:
        sprite->initWithSpriteFrameName(name);
        break;
    default:
        break;
    }
}

} // namespace fw::ui
