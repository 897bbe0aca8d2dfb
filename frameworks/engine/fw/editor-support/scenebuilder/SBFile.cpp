#include "editor-support/scenebuilder/SBFile.h"

#include <new>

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
    if (embeddedNode == _embeddedNode) {
        return;
    }
    if (embeddedNode != nullptr) {
        embeddedNode->retain();
    }
    if (_embeddedNode != nullptr) {
        _embeddedNode->release();
    }
    _embeddedNode = embeddedNode;
}

} // namespace scenebuilder
