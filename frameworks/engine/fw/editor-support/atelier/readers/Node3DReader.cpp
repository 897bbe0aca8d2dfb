/*
 * Converts the XML of an object placed in 3D into a Node3DOptionsTable and applies such a table to
 * a node. The common properties sit in a nested NodeOptionsTable that NodeReader writes and
 * applies, with the three vectors and the camera mask beside it. X and Y of position and scale are
 * therefore stored twice, and both copies are read from the same XML elements. The remaining
 * helpers parse light names, check files and build file references for other readers.
 */
#include "editor-support/atelier/readers/Node3DReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>
#include <string>

#include "2d/Node.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/FileUtils.h"

namespace atelier {

namespace {

// The element's "X", "Y" and "Z", each 0 when missing.
Vec3Struct readVec3(const tinyxml2::XMLElement* element)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    readXmlOptions(element, {{"X", &x}, {"Y", &y}, {"Z", &z}});
    return Vec3Struct(x, y, z);
}

// The element's "X" and "Y", each absent one keeping its value.
PointStruct readXY(const tinyxml2::XMLElement* element, const PointStruct& from)
{
    float x = from.x();
    float y = from.y();
    readXmlOptions(element, {{"X", &x}, {"Y", &y}});
    return PointStruct(x, y);
}

} // namespace

flatbuffers::Offset<NodeOptionsTable>
Node3DReader::buildCommonNodeOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                            flatbuffers::FlatBufferBuilder* builder)
{
    NodeOptionValues node;
    // Only these attributes are picked up. Others that a plain node reads, such as "ZOrder" or
    // "RotationSkewX", are passed over and their fields keep the defaults of NodeOptionValues.
    readXmlOptions(objectData, {{"Name", &node.name},
                                {"ActionTag", &node.actionTag},
                                {"VisibleForFrame", &node.visible},
                                {"Alpha", &node.alpha},
                                {"Tag", &node.tag},
                                {"UserData", &node.customProperty},
                                {"FrameEvent", &node.frameEvent}});
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Name();
        if (is(name, "Position3D")) {
            // Z is left out because the common table is 2D. A "Position3D" of X 3, Y 4, Z 5 stores
            // (3, 4) here and (3, 4, 5) in the table built by buildOptionsFromXml.
            node.position = readXY(e, node.position);
        } else if (is(name, "Scale3D")) {
            node.scale = readXY(e, node.scale);
        } else if (is(name, "CColor")) {
            node.color = readXmlColor(e, node.color, true);
        }
    }
    // The layout block is still written, filled with default values.
    return NodeReader::writeNodeOptions(builder, node, LayoutComponentOptionValues());
}

flatbuffers::Offset<flatbuffers::Table> Node3DReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    if (!objectData || !builder) {
        return 0;
    }
    // Must be complete before the table builder below is created: FlatBuffers allows one open
    // table at a time, and this call writes strings and tables of its own.
    auto nodeOptions = buildCommonNodeOptionsFromXml(objectData, builder);
    // Without "CameraFlagMode" the mask is 0, and applyNode3DOptions sets that 0 on the node too.
    int32_t cameraMask = 0;
    if (const char* text = objectData->Attribute("CameraFlagMode")) {
        cameraMask = xmlvalue::integer(text);
    }
    // Written whether or not the object names them: a missing "Scale3D"
    // stores the scale (0, 0, 0).
    Vec3Struct position(0.0f, 0.0f, 0.0f);
    Vec3Struct rotation(0.0f, 0.0f, 0.0f);
    Vec3Struct scale(0.0f, 0.0f, 0.0f);
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (is(e->Name(), "Position3D")) {
            position = readVec3(e);
        } else if (is(e->Name(), "Rotation3D")) {
            rotation = readVec3(e);
        } else if (is(e->Name(), "Scale3D")) {
            scale = readVec3(e);
        }
    }
    Node3DOptionsTableBuilder table(*builder);
    table.add_node_options(nodeOptions);
    // The vectors are flatbuffers structs, copied inline into the table, so pointers to these
    // locals are enough and no offsets have to be made beforehand.
    table.add_position(&position);
    table.add_rotation(&rotation);
    table.add_scale(&scale);
    table.add_camera_mask(cameraMask);
    return table.Finish().o;
}

bool Node3DReader::verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyOptionsTable<Node3DOptionsTable>(verifier, options);
}

bool Node3DReader::isFile(const std::string& path)
{
    fw::FileUtils* files = fw::FileUtils::getInstance();
    return !path.empty() && files->isFileExist(path) && !files->isDirectoryExist(path);
}

int32_t Node3DReader::lightFlagFromName(const char* text, int32_t current)
{
    if (!text || std::strncmp(text, "LIGHT", 5) != 0) {
        return current;
    }
    for (int n = 0; n <= 12; ++n) {
        // Compares the whole rest of the text with the number. "LIGHT3" gives 1 << 3 = 8, while
        // "LIGHT", "LIGHT03" and "LIGHT13" match nothing and return the current value.
        if (std::to_string(n) == text + 5) {
            return int32_t(1) << n;
        }
    }
    return current;
}

flatbuffers::Offset<ResourceRefTable> Node3DReader::buildFileDataFromXml(const tinyxml2::XMLElement* objectData,
                                                                         flatbuffers::FlatBufferBuilder* builder)
{
    std::string path;
    int32_t type = 0;
    const XmlChoice typeWords{&type, {"Default", "Normal"}};
    // Every "FileData" child is read into the same two variables, so a later one overrides the
    // attributes it names. With no such child, the reference has an empty path and type 0.
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement("FileData"); e;
         e = e->NextSiblingElement("FileData")) {
        readXmlOptions(e, {{"Path", &path}, {"Type", &typeWords}});
    }
    return CreateResourceRefTableDirect(*builder, path.c_str(), "", type);
}

void Node3DReader::applyNode3DOptions(fw::Node* node, const Node3DOptionsTable* options)
{
    // Fetched and checked before the node is touched, so a missing NodeReader cannot leave the 3D
    // half applied without the common half.
    NodeReader* nodeReader = NodeReader::getInstance();
    if (!node || !options || !nodeReader) {
        return;
    }
    // A vector absent from the table is null, and that part of the node's placement then stays as
    // it is.
    if (const Vec3Struct* p = options->position()) {
        node->setPosition3D(fw::Vec3(p->x(), p->y(), p->z()));
    }
    if (const Vec3Struct* r = options->rotation()) {
        node->setRotation3D(fw::Vec3(r->x(), r->y(), r->z()));
    }
    if (const Vec3Struct* s = options->scale()) {
        node->setScaleX(s->x());
        node->setScaleY(s->y());
        node->setScaleZ(s->z());
    }
    // Always, mask 0 included, and down the whole subtree.
    node->setCameraMask(static_cast<unsigned short>(options->camera_mask()), true);
    // The common options repeat the X and Y of the position and scale, so
    // the 2D values agree with the 3D ones; the position's z is kept.
    nodeReader->applyBinaryOptions(node, reinterpret_cast<const flatbuffers::Table*>(options->node_options()));
}

void Node3DReader::applyBinaryOptions(fw::Node* node, const flatbuffers::Table* options)
{
    // The cast is unchecked: the caller must pass a table that really is a Node3DOptionsTable.
    applyNode3DOptions(node, reinterpret_cast<const Node3DOptionsTable*>(options));
}

fw::Node* Node3DReader::createNodeFromBinaryOptions(const flatbuffers::Table* options)
{
    return createNodeWithOptions<fw::Node>(this, options);
}

} // namespace atelier
