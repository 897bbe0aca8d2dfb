// Makes control buttons. A "|1", "|2" or "|3" after a name picks the
// normal, highlighted or disabled state.
#pragma once

#include "editor-support/scenebuilder/ControlLoader.h"
#include "editor-support/scenebuilder/LoaderBases.h"
#include "extensions/controls/ControlButton.h"

namespace scenebuilder {

class ControlButtonLoader : public MadeLoader<ControlButtonLoader, TableLoader<ControlButtonLoader, ControlLoader>,
                                              fw::extension::ControlButton> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
