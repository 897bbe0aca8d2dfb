// Makes gradient layers: the two colours and opacities, the direction and
// blending. A plain "color" is not one of its properties.
#pragma once

#include "2d/menus/LayerColor.h"
#include "editor-support/scenebuilder/LayerLoader.h"
#include "editor-support/scenebuilder/LoaderBases.h"

namespace scenebuilder {

class LayerGradientLoader
    : public MadeLoader<LayerGradientLoader, TableLoader<LayerGradientLoader, LayerLoader>, fw::LayerGradient> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
