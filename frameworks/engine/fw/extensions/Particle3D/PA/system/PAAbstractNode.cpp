#include "extensions/Particle3D/PA/system/PAAbstractNode.h"

namespace fw {

namespace {

void deleteAll(PAAbstractNodeList& nodes)
{
    for (PAAbstractNode* node : nodes) {
        delete node;
    }
    nodes.clear();
}

void cloneInto(const PAAbstractNodeList& from, PAAbstractNodeList& to, PAAbstractNode* parent)
{
    for (const PAAbstractNode* node : from) {
        PAAbstractNode* copy = node->clone();
        copy->parent = parent;
        to.push_back(copy);
    }
}

// A new node of node's kind under the same parent, read from the same
// place in the same file; the kind's own fields are the caller's.
template <class Node>
Node* copyOfPlace(const Node& node)
{
    auto* copy = new Node(node.parent);
    copy->file = node.file;
    copy->line = node.line;
    return copy;
}

} // namespace

PAAbstractNode* PAAtomAbstractNode::clone() const
{
    auto* copy = copyOfPlace(*this);
    copy->value = value;
    return copy;
}

PAPropertyAbstractNode::~PAPropertyAbstractNode()
{
    deleteAll(values);
}

PAAbstractNode* PAPropertyAbstractNode::clone() const
{
    auto* copy = copyOfPlace(*this);
    copy->name = name;
    cloneInto(values, copy->values, copy);
    return copy;
}

PAObjectAbstractNode::~PAObjectAbstractNode()
{
    deleteAll(values);
    deleteAll(children);
}

PAAbstractNode* PAObjectAbstractNode::clone() const
{
    auto* copy = copyOfPlace(*this);
    // An object's copy stands for the same engine object until translated.
    copy->context = context;
    copy->name = name;
    copy->className = className;
    copy->abstract = abstract;
    cloneInto(values, copy->values, copy);
    cloneInto(children, copy->children, copy);
    return copy;
}

} // namespace fw
