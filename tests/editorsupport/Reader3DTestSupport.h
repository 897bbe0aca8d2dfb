// Shared by the 3D reader tests: an options table written by a reader from
// the editor's XML, checked as the layout loader checks it, and a binary
// layout whose entries are written that way.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/ObjectFactory.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"

namespace fw::test {

// One reader's options table for one XML object.
class XmlBuilt {
public:
    XmlBuilt(atelier::NodeReaderProtocol* reader, const std::string& xml) : _reader(reader)
    {
        EXPECT_EQ(_document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
        _builder.Finish(reader->buildOptionsFromXml(_document.RootElement(), &_builder));
        flatbuffers::Verifier verifier(_builder.GetBufferPointer(), _builder.GetSize());
        EXPECT_TRUE(reader->verifyBinaryOptions(verifier, raw())) << xml;
    }

    const flatbuffers::Table* raw() const
    {
        return flatbuffers::GetRoot<flatbuffers::Table>(_builder.GetBufferPointer());
    }
    template <class T>
    const T* table() const
    {
        return flatbuffers::GetRoot<T>(_builder.GetBufferPointer());
    }
    Node* create() const { return _reader->createNodeFromBinaryOptions(raw()); }
    template <class T>
    T* create() const
    {
        return dynamic_cast<T*>(create());
    }
    Node* applied(Node* node) const
    {
        _reader->applyBinaryOptions(node, raw());
        return node;
    }

private:
    atelier::NodeReaderProtocol* _reader;
    tinyxml2::XMLDocument _document;
    flatbuffers::FlatBufferBuilder _builder;
};

// An entry of a layout written as the layout writer does: each node's
// options by the reader of its class, from its XML.
struct XmlEntry {
    std::string className;
    std::string xml;
    std::vector<XmlEntry> children;
};

inline atelier::NodeReaderProtocol* registeredReader(const std::string& className)
{
    ATLoader::getInstance();
    return dynamic_cast<atelier::NodeReaderProtocol*>(ObjectFactory::getInstance()->createObject(className + "Reader"));
}

inline flatbuffers::Offset<atelier::NodeTreeTable> writeXmlEntry(flatbuffers::FlatBufferBuilder& b,
                                                                 const XmlEntry& entry)
{
    std::vector<flatbuffers::Offset<atelier::NodeTreeTable>> children;
    for (const XmlEntry& child : entry.children) {
        children.push_back(writeXmlEntry(b, child));
    }
    tinyxml2::XMLDocument document;
    EXPECT_EQ(document.Parse(entry.xml.c_str()), tinyxml2::XML_SUCCESS) << entry.xml;
    atelier::NodeReaderProtocol* reader = registeredReader(entry.className);
    EXPECT_NE(reader, nullptr) << entry.className;
    auto options = reader ? reader->buildOptionsFromXml(document.RootElement(), &b) : 0;
    auto wrapper = atelier::CreateOptionsWrapperTable(b, flatbuffers::Offset<atelier::OptionsDataTable>(options.o));
    return atelier::CreateNodeTreeTableDirect(b, entry.className.c_str(), &children, wrapper, "");
}

inline std::vector<uint8_t> writeXmlLayout(const XmlEntry& root)
{
    flatbuffers::FlatBufferBuilder b;
    auto tree = writeXmlEntry(b, root);
    std::vector<flatbuffers::Offset<flatbuffers::String>> none;
    std::vector<flatbuffers::Offset<atelier::AnimationInfoTable>> animations;
    b.Finish(atelier::CreateLayoutRootTableDirect(b, "2.3.2.3", &none, &none, tree, 0, &animations));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

} // namespace fw::test
