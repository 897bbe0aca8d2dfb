#include "editor-support/atelier/loader/LayoutXmlConverter.h"

#include <tinyxml2.h>

#include <vector>

#include "base/ObjectFactory.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ProjectNodeReader.h"

namespace atelier {

namespace {

NodeReaderProtocol* xmlReaderFor(const std::string& className)
{
    if (className == "ProjectNode") {
        return ProjectNodeReader::getInstance();
    }
    fw::ObjectFactory* factory = fw::ObjectFactory::getInstance();
    if (!factory) {
        return nullptr;
    }
    const std::string readerName =
        className == "SimpleAudio" ? "ComAudioReader" : fw::ATLoader::normalizeClassName(className) + "Reader";
    return dynamic_cast<NodeReaderProtocol*>(factory->createObject(readerName));
}

flatbuffers::Offset<NodeTreeTable> buildTree(const tinyxml2::XMLElement* objectData, const std::string& objectType,
                                             flatbuffers::FlatBufferBuilder* builder,
                                             const tinyxml2::XMLElement* childrenFallback)
{
    const std::string className = LayoutXmlConverter::classNameOf(objectType);
    flatbuffers::Offset<OptionsWrapperTable> options;
    if (NodeReaderProtocol* reader = xmlReaderFor(className)) {
        const auto table = reader->buildOptionsFromXml(objectData, builder);
        options = CreateOptionsWrapperTable(*builder, flatbuffers::Offset<OptionsDataTable>(table.o));
    }
    std::vector<flatbuffers::Offset<NodeTreeTable>> children;
    const tinyxml2::XMLElement* list = objectData->FirstChildElement("Children");
    if (!list) {
        list = childrenFallback;
    }
    if (list) {
        for (const tinyxml2::XMLElement* child = list->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const char* type = child->Attribute("ctype");
            children.push_back(buildTree(child, type ? type : "NodeObjectData", builder, nullptr));
        }
    }
    const char* custom = objectData->Attribute("CustomClassName");
    return CreateNodeTreeTableDirect(*builder, className.c_str(), &children, options, custom ? custom : "");
}

} // namespace

std::string LayoutXmlConverter::classNameOf(const std::string& objectType)
{
    const size_t at = objectType.find("ObjectData");
    return at == std::string::npos ? objectType : objectType.substr(0, at);
}

flatbuffers::Offset<NodeTreeTable>
LayoutXmlConverter::buildNodeTreeFromXml(const tinyxml2::XMLElement* objectData, const std::string& objectType,
                                         flatbuffers::FlatBufferBuilder* builder,
                                         const tinyxml2::XMLElement* childrenFallback)
{
    if (!objectData || !builder) {
        return 0;
    }
    return buildTree(objectData, objectType, builder, childrenFallback);
}

} // namespace atelier
