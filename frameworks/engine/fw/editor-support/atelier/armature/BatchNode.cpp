#include "editor-support/atelier/armature/BatchNode.h"

#include <new>

namespace atelier {

BatchNode* BatchNode::create()
{
    auto* node = new (std::nothrow) BatchNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    if (node) {
        node->release();
    }
    return nullptr;
}

} // namespace atelier
