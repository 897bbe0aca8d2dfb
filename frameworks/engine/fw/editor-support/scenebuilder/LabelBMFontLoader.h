// Makes labels drawn with a bitmap font: font file, text, colour, opacity
// and blending.
#pragma once

#include "2d/text/Label.h"
#include "editor-support/scenebuilder/LoaderBases.h"
#include "editor-support/scenebuilder/TintLoader.h"

namespace scenebuilder {

class LabelBMFontLoader
    : public MadeLoader<LabelBMFontLoader, TableLoader<LabelBMFontLoader, TintLoader<NodeLoader>>, fw::Label> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
