// Makes labels drawn with a system font: font, size, text, alignment,
// dimensions, colour, opacity and blending.
#pragma once

#include "2d/text/Label.h"
#include "editor-support/scenebuilder/LoaderBases.h"
#include "editor-support/scenebuilder/TintLoader.h"

namespace scenebuilder {

class LabelTTFLoader
    : public MadeLoader<LabelTTFLoader, TableLoader<LabelTTFLoader, TintLoader<NodeLoader>>, fw::Label> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
