#include "editor-support/scenebuilder/SBFile.h"

#include <new>

namespace scenebuilder {

SBFile* SBFile::create()
{
    auto* file = new (std::nothrow) SBFile();
    if (file != nullptr && file->init()) {
        file->autorelease();
        return file;
    }
    delete file;
    return nullptr;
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
