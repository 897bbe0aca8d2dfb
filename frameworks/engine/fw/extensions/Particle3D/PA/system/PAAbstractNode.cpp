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

} // namespace

PAAbstractNode* PAAtomAbstractNode::clone() const
{
    auto* copy = new PAAtomAbstractNode(parent);
    copy->file = file;
    copy->line = line;
    copy->value = value;
    return copy;
}

PAPropertyAbstractNode::~PAPropertyAbstractNode()
{
    deleteAll(values);
}

PAAbstractNode* PAPropertyAbstractNode::clone() const
{
    auto* copy = new PAPropertyAbstractNode(parent);
    copy->file = file;
    copy->line = line;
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
    auto* copy = new PAObjectAbstractNode(parent);
    copy->file = file;
    copy->line = line;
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
