// Makes the stand-ins of nested documents; "sbFile" gives the nested root.
#pragma once

#include "editor-support/scenebuilder/LoaderBases.h"
#include "editor-support/scenebuilder/SBFile.h"

namespace scenebuilder {

class SBFileLoader : public MadeLoader<SBFileLoader, TableLoader<SBFileLoader, NodeLoader>, SBFile> {
public:
    static const PropertyApplier ownProperties;
};

} // namespace scenebuilder
