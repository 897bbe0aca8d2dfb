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
    NodeReader* nodeReader = NodeReader::getInstance();
    if (!objectData || !builder || !nodeReader) {
        return 0;
    }
    auto nodeOptions = nodeReader->buildOptionsFromXml(objectData, builder);
    return CreateSingleNodeOptionsTable(*builder, flatbuffers::Offset<NodeOptionsTable>(nodeOptions.o)).Union().o;
}

void SingleNodeReader::applyBinaryOptions(fw::Node* node, const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const SingleNodeOptionsTable*>(table);
    NodeReader* nodeReader = NodeReader::getInstance();
    if (!node || !options || !nodeReader) {
        return;
    }
    nodeReader->applyBinaryOptions(node, reinterpret_cast<const flatbuffers::Table*>(options->node_options()));
}

fw::Node* SingleNodeReader::createNodeFromBinaryOptions(const flatbuffers::Table* options)
{
    return createNodeWithOptions<fw::Node>(this, options);
}

bool SingleNodeReader::verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyOptionsTable<SingleNodeOptionsTable>(verifier, options);
}

} // namespace atelier
