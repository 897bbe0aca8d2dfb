// Makes sprites: frame, flips, colour, opacity and blending.
#pragma once

#include "2d/Sprite.h"
#include "editor-support/scenebuilder/LoaderBases.h"
#include "editor-support/scenebuilder/TintLoader.h"

namespace scenebuilder {

class SpriteLoader : public MadeLoader<SpriteLoader, TableLoader<SpriteLoader, TintLoader<NodeLoader>>, fw::Sprite> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
