// Makes extension scroll views: the view size, clipping, bouncing, the
// container (a nested document), scale and direction.
#pragma once

#include "editor-support/scenebuilder/LoaderBases.h"
#include "extensions/views/ScrollView.h"

namespace scenebuilder {

class ScrollViewLoader
    : public MadeLoader<ScrollViewLoader, TableLoader<ScrollViewLoader, NodeLoader>, fw::extension::ScrollView> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
