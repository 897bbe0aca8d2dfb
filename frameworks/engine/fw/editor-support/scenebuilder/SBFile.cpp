#include "editor-support/scenebuilder/SBFile.h"

#include <new>

#include "base/RefAssign.h"
#include "base/fwCreate.h"

namespace scenebuilder {

SBFile* SBFile::create()
{
    return fw::createInitialized<SBFile>(&SBFile::init);
}

SBFile::~SBFile()
{
    if (_embeddedNode != nullptr) {
        _embeddedNode->release();
    }
}

void SBFile::setEmbeddedNode(fw::Node* embeddedNode)
{
    fw::assignRetained(_embeddedNode, embeddedNode);
}

} // namespace scenebuilder
