// Makes layers; touch and accelerometer switches.
#pragma once

#include "2d/menus/Layer.h"
#include "editor-support/scenebuilder/LoaderBases.h"

namespace scenebuilder {

class LayerLoader : public MadeLoader<LayerLoader, TableLoader<LayerLoader, NodeLoader>, fw::Layer> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
