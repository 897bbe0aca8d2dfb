// What an editor XML object names in its child elements: its file ("FileData"
// children read in turn, the last value of each attribute winning), its
// blend function and its colours.
#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/loader/LayoutXmlConverter.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlValues.h"

namespace atelier {

struct XmlFileData {
    std::string path;
    std::string plist;
    // 0 a file, 1 a frame of a sprite sheet.
    int type = 0;
};

// One file element's "Path", "Plist" and "Type" over what `data` holds; with
// `typed` false the "Type" attribute is ignored. With a builder, an element
// that leaves the type at 1 (a sheet's frame) adds the sheet to the layout's
// sheet list.
inline void readXmlFileElement(const tinyxml2::XMLElement* element, bool typed, XmlFileData* data,
                               flatbuffers::FlatBufferBuilder* sheets = nullptr)
{
    readXmlOptions(element, {{"Path", &data->path}, {"Plist", &data->plist}});
    if (!typed) {
        return;
    }
    LayoutXmlConverter* converter = LayoutXmlConverter::getInstance();
    if (const char* type = element->Attribute("Type")) {
        data->type = converter->resourceTypeFromName(type);
    }
    if (sheets && data->type == 1) {
        converter->appendPlistTexture(sheets, data->plist);
    }
}

// The object's "FileData" children read in turn.
inline XmlFileData readXmlFileData(const tinyxml2::XMLElement* objectData, bool typed,
                                   flatbuffers::FlatBufferBuilder* sheets = nullptr)
{
    XmlFileData data;
    for (const tinyxml2::XMLElement* e = objectData ? objectData->FirstChildElement("FileData") : nullptr; e;
         e = e->NextSiblingElement("FileData")) {
        readXmlFileElement(e, typed, &data, sheets);
    }
    return data;
}

// The "BlendFunc" child's "Src" and "Dst" (source and destination factors),
// 1 and 771 when absent.
inline BlendFuncStruct readXmlBlendFunc(const tinyxml2::XMLElement* objectData)
{
    int32_t src = 1;
    int32_t dst = 771;
    for (const tinyxml2::XMLElement* e = objectData ? objectData->FirstChildElement("BlendFunc") : nullptr; e;
         e = e->NextSiblingElement("BlendFunc")) {
        readXmlOptions(e, {{"Src", &src}, {"Dst", &dst}});
    }
    return BlendFuncStruct(src, dst);
}

// The "Path" and "Plist" of an object's children of that name (the last
// value of each winning), written as a reference of type 0: fonts and atlas
// images are always files.
inline flatbuffers::Offset<ResourceRefTable> xmlFileRef(const tinyxml2::XMLElement* objectData, const char* childName,
                                                        flatbuffers::FlatBufferBuilder* builder)
{
    std::string path, plist;
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(childName); e;
         e = e->NextSiblingElement(childName)) {
        readXmlOptions(e, {{"Path", &path}, {"Plist", &plist}});
    }
    return CreateResourceRefTableDirect(*builder, path.c_str(), plist.c_str(), 0);
}

// A colour element's "A", "R", "G" and "B" bytes over the initial colour;
// without `withAlpha` the "A" attribute is ignored.
inline ColorStruct readXmlColor(const tinyxml2::XMLElement* element, const ColorStruct& initial, bool withAlpha)
{
    uint8_t a = initial.a(), r = initial.r(), g = initial.g(), b = initial.b();
    readXmlOptions(element, {{"R", &r}, {"G", &g}, {"B", &b}});
    if (withAlpha) {
        readXmlOptions(element, {{"A", &a}});
    }
    return ColorStruct(a, r, g, b);
}

// The nine-slice cap insets an image widget's XML object writes as
// attributes, 0 when absent.
struct XmlCapInsets {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // An attribute of the object; false (nothing read) for another name.
    bool readAttribute(const char* name, const char* value)
    {
        return readXmlOption(
            name, value,
            {{"Scale9OriginX", &x}, {"Scale9OriginY", &y}, {"Scale9Width", &width}, {"Scale9Height", &height}});
    }
    CapInsetsStruct table() const { return CapInsetsStruct(x, y, width, height); }
};

// The outline and shadow of a widget that shows text, as its XML object
// writes them, with the editor's defaults.
struct XmlTextEffects {
    bool outline = false;
    int32_t outlineSize = 1;
    ColorStruct outlineColor{255, 0, 0, 0};
    bool shadow = false;
    float shadowX = 2.0f;
    float shadowY = -2.0f;
    int32_t blur = 0;
    ColorStruct shadowColor{255, 0, 0, 0};

    // An attribute of the object; false (nothing read) for another name.
    bool readAttribute(const char* name, const char* value)
    {
        return readXmlOption(name, value,
                             {{"OutlineEnabled", &outline},
                              {"OutlineSize", &outlineSize},
                              {"ShadowEnabled", &shadow},
                              {"ShadowOffsetX", &shadowX},
                              {"ShadowOffsetY", &shadowY},
                              {"ShadowBlurRadius", &blur}});
    }
    // An "OutlineColor" or "ShadowColor" child, read over the colour so far
    // or, without `overPrevious`, over the default; false for another child.
    bool readColorChild(const tinyxml2::XMLElement* child, bool overPrevious)
    {
        const ColorStruct start(255, 0, 0, 0);
        if (std::strcmp(child->Name(), "OutlineColor") == 0) {
            outlineColor = readXmlColor(child, overPrevious ? outlineColor : start, true);
            return true;
        }
        if (std::strcmp(child->Name(), "ShadowColor") == 0) {
            shadowColor = readXmlColor(child, overPrevious ? shadowColor : start, true);
            return true;
        }
        return false;
    }
};

inline flatbuffers::Offset<ResourceRefTable> writeFileData(flatbuffers::FlatBufferBuilder* builder,
                                                           const XmlFileData& data)
{
    return CreateResourceRefTableDirect(*builder, data.path.c_str(), data.plist.c_str(), data.type);
}

// The options of a node kind that draws one file with a blend function: the
// common node options, then the "FileData" (typed, and its sheet listed, for
// kinds that take a sheet's frame) and the "BlendFunc", handed to `create`
// (builder, node options, file, blend) to write; 0 without an object, a
// builder or the node reader.
template <class Create>
flatbuffers::Offset<flatbuffers::Table> buildFileAndBlendOptions(const tinyxml2::XMLElement* objectData,
                                                                 flatbuffers::FlatBufferBuilder* builder, bool typed,
                                                                 Create create)
{
    NodeReader* nodeReader = NodeReader::getInstance();
    if (!objectData || !builder || !nodeReader) {
        return 0;
    }
    auto nodeOptions = nodeReader->buildOptionsFromXml(objectData, builder);
    const BlendFuncStruct blend = readXmlBlendFunc(objectData);
    auto file = writeFileData(builder, readXmlFileData(objectData, typed, typed ? builder : nullptr));
    return create(*builder, flatbuffers::Offset<NodeOptionsTable>(nodeOptions.o), file, &blend).Union().o;
}

} // namespace atelier
