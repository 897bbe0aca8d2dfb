/*
 * Carries a plain node's common options through both halves of loading: the XML side wraps the
 * table NodeReader builds in a single-node table, and the apply side unwraps it and hands it to
 * NodeReader.
 */
#include "editor-support/atelier/readers/SingleNodeReader.h"

#include <new>

#include "2d/Node.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"

namespace atelier {

flatbuffers::Offset<flatbuffers::Table> SingleNodeReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                              flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions(
        NodeReader::getInstance(), objectData, builder, [&](flatbuffers::Offset<flatbuffers::Table> nodeOptions) {
            // The base offset arrives untyped, so its raw value is rewrapped as node options.
            return CreateSingleNodeOptionsTable(*builder, flatbuffers::Offset<NodeOptionsTable>(nodeOptions.o))
                .Union()
                .o;
        });
}

void SingleNodeReader::applyOptions(fw::Node* node, const SingleNodeOptionsTable* options)
{
    NodeReader::applyCommonOptions(node, options->node_options());
}

} // namespace atelier
