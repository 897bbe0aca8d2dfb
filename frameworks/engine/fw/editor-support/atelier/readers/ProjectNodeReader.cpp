/*
 * Writes the options of a node that refers to another layout: the common node options, the nested
 * layout's binary file name and its action speed. Applying them sets only the common node options;
 * the file name and speed stay in the table. No node is created here.
 */
#include "editor-support/atelier/readers/ProjectNodeReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlValues.h"

namespace atelier {

std::string ProjectNodeReader::binaryLayoutName(const std::string& path)
{
    // Only the text after the last dot is replaced: "ui/Main.xml" gives "ui/Main.atb", and "Main",
    // with no dot, gives "Main.atb".
    size_t dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ".atb";
}

flatbuffers::Offset<flatbuffers::Table> ProjectNodeReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                               flatbuffers::FlatBufferBuilder* builder)
{
    return buildOverBaseXmlOptions(NodeReader::getInstance(), objectData, builder,
                                   [&](flatbuffers::Offset<flatbuffers::Table> nodeOptions) {
                                       // 1.0 is stored although the table's own default is 0.
                                       float speed = 1.0f;
                                       if (const char* text = objectData->Attribute("InnerActionSpeed")) {
                                           speed = xmlvalue::number(text);
                                       }
                                       std::string fileName;
                                       // With several FileData children the last one that has a
                                       // Path wins; with none the name is stored as an empty
                                       // string.
                                       for (const tinyxml2::XMLElement* e = objectData->FirstChildElement("FileData");
                                            e; e = e->NextSiblingElement("FileData")) {
                                           if (const char* path = e->Attribute("Path")) {
                                               fileName = binaryLayoutName(path);
                                           }
                                       }
                                       // The string has to be finished before the table builder
                                       // opens, because FlatBuffers cannot write one inside an
                                       // open table.
                                       auto file = builder->CreateString(fileName);
                                       ProjectNodeOptionsTableBuilder table(*builder);
                                       table.add_node_options(flatbuffers::Offset<NodeOptionsTable>(nodeOptions.o));
                                       table.add_file_name(file);
                                       table.add_inner_action_speed(speed);
                                       return table.Finish().o;
                                   });
}

void ProjectNodeReader::applyOptions(fw::Node* node, const ProjectNodeOptionsTable* options)
{
    NodeReader::applyCommonOptions(node, options->node_options());
}

// Overrides the TableReader version, which would make a plain fw::Node.
fw::Node* ProjectNodeReader::createNodeFromBinaryOptions(const flatbuffers::Table*)
{
    return nullptr;
}

} // namespace atelier
