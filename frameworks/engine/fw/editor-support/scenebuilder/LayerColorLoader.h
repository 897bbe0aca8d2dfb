// Makes colour layers: colour, opacity and blending.
#pragma once

#include "2d/menus/LayerColor.h"
#include "editor-support/scenebuilder/LayerLoader.h"
#include "editor-support/scenebuilder/LoaderBases.h"
#include "editor-support/scenebuilder/TintLoader.h"

namespace scenebuilder {

class LayerColorLoader : public MadeLoader<LayerColorLoader, TintLoader<LayerLoader>, fw::LayerColor> {};

} // namespace scenebuilder
