// The base of the control loaders: enabled, selected and event handlers.
#pragma once

#include "editor-support/scenebuilder/LoaderBases.h"

namespace scenebuilder {

class ControlLoader : public TableLoader<ControlLoader, NodeLoader> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
