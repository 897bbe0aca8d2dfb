/*
 * Moves the common node properties from XML to a live node in two stages. First, readXml fills two
 * plain value structs, and writeNodeOptions stores them as a NodeOptionsTable with a nested layout
 * table. Later, applyBinaryOptions sets a node from that table, replaces its extension data and
 * configures its layout component. Because reading and writing are separate steps, another reader
 * can fill the values itself and share only the writing, as Node3DReader does.
 */
#include "editor-support/atelier/readers/NodeReader.h"

#include <tinyxml2.h>

#include <cstring>
#include <new>

#include "2d/Node.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/ComExtensionData.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/XmlFileData.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "ui/LayoutComponent.h"

namespace atelier {

namespace {

// Constructed with the program's static objects, this pairs the reader's class name with its
// create function for the object factory, so nothing in this file has to call a registration step.
fw::ObjectFactory::TInfo s_nodeReaderType("NodeReader", &NodeReader::createInstance);

// The match is exact and case-sensitive. "BothEdge" becomes Center, and any other text, the empty
// one included, becomes None.
fw::ui::LayoutComponent::HorizontalEdge horizontalEdge(const std::string& text)
{
    using Edge = fw::ui::LayoutComponent::HorizontalEdge;
    if (text == "LeftEdge") {
        return Edge::Left;
    }
    if (text == "RightEdge") {
        return Edge::Right;
    }
    if (text == "BothEdge") {
        return Edge::Center;
    }
    return Edge::None;
}

// Same rules as horizontalEdge, with "TopEdge" and "BottomEdge" as the single sides.
fw::ui::LayoutComponent::VerticalEdge verticalEdge(const std::string& text)
{
    using Edge = fw::ui::LayoutComponent::VerticalEdge;
    if (text == "TopEdge") {
        return Edge::Top;
    }
    if (text == "BottomEdge") {
        return Edge::Bottom;
    }
    if (text == "BothEdge") {
        return Edge::Center;
    }
    return Edge::None;
}

// Sorts one attribute into either the node values or the layout values. An unknown name is dropped
// silently, and a field whose attribute never appears keeps the value the caller gave it, so
// defaults belong in the structs and not here.
void readNodeAttribute(const char* name, const char* value, NodeOptionValues* node, LayoutComponentOptionValues* layout)
{
    using namespace xmlvalue;
    if (is(name, "Name")) {
        node->name = value;
    } else if (is(name, "ActionTag")) {
        // Parsed as 64 bits and then cut to the low 32, so a tag written as an unsigned number
        // still fits the signed field: 4294967295 becomes -1. The steps through unsigned types
        // make the cut a plain wrap-around.
        node->actionTag = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(integer64(value))));
    } else if (is(name, "RotationSkewX")) {
        // The point is rebuilt with its other axis copied over, so the X and Y attributes may come
        // in either order, or one may be missing.
        node->rotationSkew = PointStruct(number(value), node->rotationSkew.y());
    } else if (is(name, "RotationSkewY")) {
        node->rotationSkew = PointStruct(node->rotationSkew.x(), number(value));
    } else if (is(name, "ZOrder")) {
        node->zOrder = integer(value);
    } else if (is(name, "VisibleForFrame")) {
        node->visible = flag(value);
    } else if (is(name, "Alpha")) {
        node->alpha = byte(value);
    } else if (is(name, "Tag")) {
        node->tag = integer(value);
    } else if (is(name, "FlipX")) {
        node->flipX = flag(value);
    } else if (is(name, "FlipY")) {
        node->flipY = flag(value);
    } else if (is(name, "TouchEnable")) {
        node->touchEnabled = flag(value);
    } else if (is(name, "FrameEvent")) {
        node->frameEvent = value;
    } else if (is(name, "UserData")) {
        node->customProperty = value;
    } else if (is(name, "CallBackType")) {
        node->callBackType = value;
    } else if (is(name, "CallBackName")) {
        node->callBackName = value;
    } else if (is(name, "PositionPercentXEnabled")) {
        layout->positionXPercentEnabled = flag(value);
    } else if (is(name, "PositionPercentYEnabled")) {
        layout->positionYPercentEnabled = flag(value);
    } else if (is(name, "PercentWidthEnabled")) {
        layout->percentWidthEnabled = flag(value);
    } else if (is(name, "PercentHeightEnabled")) {
        layout->percentHeightEnabled = flag(value);
    } else if (is(name, "StretchWidthEnable")) {
        layout->stretchWidthEnabled = flag(value);
    } else if (is(name, "StretchHeightEnable")) {
        layout->stretchHeightEnabled = flag(value);
    } else if (is(name, "HorizontalEdge")) {
        // Kept as text and stored that way; applyLayoutComponentOptions turns it into an edge
        // value when the table is loaded.
        layout->horizontalEdge = value;
    } else if (is(name, "VerticalEdge")) {
        layout->verticalEdge = value;
    } else if (is(name, "LeftMargin")) {
        layout->leftMargin = number(value);
    } else if (is(name, "RightMargin")) {
        layout->rightMargin = number(value);
    } else if (is(name, "TopMargin")) {
        layout->topMargin = number(value);
    } else if (is(name, "BottomMargin")) {
        layout->bottomMargin = number(value);
    }
    // "Rotation" and "Visible" are known and ignored: rotation is stored as
    // rotation skew, and visibility comes from "VisibleForFrame" only.
}

// The pair of number attributes of an element, each absent one keeping its value.
void readPair(const tinyxml2::XMLElement* element, const char* xName, const char* yName, float* x, float* y)
{
    readXmlOptions(element, {{xName, x}, {yName, y}});
}

// Starts from the given point, so an element with only one of the two attributes changes only that
// axis: from (1, 1), an X of 2 alone gives (2, 1).
PointStruct readPoint(const tinyxml2::XMLElement* element, const char* xName, const char* yName,
                      const PointStruct& from)
{
    float x = from.x();
    float y = from.y();
    readPair(element, xName, yName, &x, &y);
    return PointStruct(x, y);
}

} // namespace

// Overwrites only what the XML names, attributes first and then child elements, and resets nothing
// beforehand. Callers pass freshly constructed structs to get the defaults. The element must not
// be null; buildOptionsFromXml checks that before calling.
void NodeReader::readXml(const tinyxml2::XMLElement* objectData, NodeOptionValues* node,
                         LayoutComponentOptionValues* layout)
{
    for (const tinyxml2::XMLAttribute* a = objectData->FirstAttribute(); a; a = a->Next()) {
        readNodeAttribute(a->Name(), a->Value(), node, layout);
    }
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Name();
        if (is(name, "Position")) {
            node->position = readPoint(e, "X", "Y", node->position);
        } else if (is(name, "Scale")) {
            node->scale = readPoint(e, "ScaleX", "ScaleY", node->scale);
        } else if (is(name, "AnchorPoint")) {
            // The anchor's attributes are called "ScaleX" and "ScaleY", like those of "Scale"; "X"
            // and "Y" would not be found here.
            node->anchorPoint = readPoint(e, "ScaleX", "ScaleY", node->anchorPoint);
        } else if (is(name, "Size")) {
            node->size = readPoint(e, "X", "Y", node->size);
        } else if (is(name, "CColor")) {
            node->color = readXmlColor(e, node->color, true);
        } else if (is(name, "PrePosition")) {
            // Stores just the percentages. Whether they are used is decided by the separate
            // "PositionPercentXEnabled" and "PositionPercentYEnabled" attributes, so a value may
            // be stored with its switch off.
            readPair(e, "X", "Y", &layout->positionXPercent, &layout->positionYPercent);
        } else if (is(name, "PreSize")) {
            readPair(e, "X", "Y", &layout->percentWidth, &layout->percentHeight);
        }
    }
}

flatbuffers::Offset<LayoutComponentOptionsTable>
NodeReader::writeLayoutComponentOptions(flatbuffers::FlatBufferBuilder* builder, const LayoutComponentOptionValues& v)
{
    // Both strings are created before the table, because FlatBuffers does not allow a string to be
    // started while a table is open.
    auto horizontal = builder->CreateString(v.horizontalEdge);
    auto vertical = builder->CreateString(v.verticalEdge);
    // The arguments are matched by position, and many neighbours share a type, so two swapped ones
    // would still compile and load into the wrong fields.
    return CreateLayoutComponentOptionsTable(
        *builder, v.positionXPercentEnabled, v.positionYPercentEnabled, v.positionXPercent, v.positionYPercent,
        v.percentWidthEnabled, v.percentHeightEnabled, v.percentWidth, v.percentHeight, v.stretchWidthEnabled,
        v.stretchHeightEnabled, horizontal, vertical, v.leftMargin, v.rightMargin, v.topMargin, v.bottomMargin);
}

flatbuffers::Offset<NodeOptionsTable> NodeReader::writeNodeOptions(flatbuffers::FlatBufferBuilder* builder,
                                                                   const NodeOptionValues& v,
                                                                   const LayoutComponentOptionValues& layout)
{
    // Children first: the nested layout table and the strings must all exist before
    // CreateNodeOptionsTable opens the outer table.
    auto layoutTable = writeLayoutComponentOptions(builder, layout);
    auto name = builder->CreateString(v.name);
    auto frameEvent = builder->CreateString(v.frameEvent);
    auto customProperty = builder->CreateString(v.customProperty);
    // A default offset is null, and FlatBuffers leaves a null offset out of the table. Without a
    // callback both fields are thus absent, which differs from being stored as empty strings.
    flatbuffers::Offset<flatbuffers::String> callBackType;
    flatbuffers::Offset<flatbuffers::String> callBackName;
    if (v.withCallback) {
        callBackType = builder->CreateString(v.callBackType);
        callBackName = builder->CreateString(v.callBackName);
    }
    return CreateNodeOptionsTable(*builder, name, v.actionTag, &v.rotationSkew, v.zOrder, v.visible, v.alpha, v.tag,
                                  &v.position, &v.scale, &v.anchorPoint, &v.color, &v.size, v.flipX, v.flipY,
                                  v.ignoreSize, v.touchEnabled, frameEvent, customProperty, callBackType, callBackName,
                                  layoutTable);
}

flatbuffers::Offset<flatbuffers::Table> NodeReader::buildOptionsFromXml(const tinyxml2::XMLElement* objectData,
                                                                        flatbuffers::FlatBufferBuilder* builder)
{
    // Offset 0 stands for "no table", so a caller has to check for it before using the result.
    if (!objectData || !builder) {
        return 0;
    }
    NodeOptionValues node;
    LayoutComponentOptionValues layout;
    readXml(objectData, &node, &layout);
    // Set after reading, so a plain node stores no callback texts even when the XML has
    // "CallBackType" or "CallBackName": readXml has filled them in, but writeNodeOptions skips
    // them.
    node.withCallback = false;
    node.ignoreSize = false;
    return writeNodeOptions(builder, node, layout).o;
}

// Struct fields of a table come back as null when they were not stored, so each is copied here
// with a fallback, and applyBinaryOptions can read them without checks. Scale falls back to (1, 1)
// and colour to opaque white; the others, the anchor included, fall back to zero.
NodeOptionStructs::NodeOptionStructs(const NodeOptionsTable& options)
    : position(options.position() ? *options.position() : PointStruct(0.0f, 0.0f)),
      scale(options.scale() ? *options.scale() : PointStruct(1.0f, 1.0f)),
      skew(options.rotation_skew() ? *options.rotation_skew() : PointStruct(0.0f, 0.0f)),
      anchor(options.anchor_point() ? *options.anchor_point() : PointStruct(0.0f, 0.0f)),
      size(options.size() ? *options.size() : PointStruct(0.0f, 0.0f)),
      color(options.color() ? *options.color() : ColorStruct(255, 255, 255, 255))
{
}

bool NodeReader::verifyNodeOptions(flatbuffers::Verifier& verifier, const NodeOptionsTable* options)
{
    // A null table counts as a failed check, not as empty options.
    return options && options->Verify(verifier);
}

bool NodeReader::verifyBinaryOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyNodeOptions(verifier, reinterpret_cast<const NodeOptionsTable*>(options));
}

// Applies the table on top of the node's present state. Position, size, colour, name and tag are
// written on each call, while several other properties are written only when they differ from a
// default. A null node or table changes nothing.
void NodeReader::applyBinaryOptions(fw::Node* node, const flatbuffers::Table* table)
{
    const auto* options = reinterpret_cast<const NodeOptionsTable*>(table);
    if (!node || !options) {
        return;
    }
    const NodeOptionStructs structs(*options);

    node->setName(textOf(options->name()));
    node->setPosition(fw::Vec2(structs.position.x(), structs.position.y()));
    // A stored 1 is not written, so a node that already has another scale keeps it. Skew, z-order,
    // visibility and opacity below work the same way: the table can move them off the default but
    // not back to it.
    if (structs.scale.x() != 1.0f) {
        node->setScaleX(structs.scale.x());
    }
    if (structs.scale.y() != 1.0f) {
        node->setScaleY(structs.scale.y());
    }
    if (structs.skew.x() != 0.0f) {
        node->setRotationSkewX(structs.skew.x());
    }
    if (structs.skew.y() != 0.0f) {
        node->setRotationSkewY(structs.skew.y());
    }
    // The anchor is set as a pair, so it is skipped only when both halves are 0.5: (0.3, 0.5)
    // still writes both.
    if (structs.anchor.x() != 0.5f || structs.anchor.y() != 0.5f) {
        node->setAnchorPoint(fw::Vec2(structs.anchor.x(), structs.anchor.y()));
    }
    if (options->z_order() != 0) {
        node->setLocalZOrder(options->z_order());
    }
    if (!options->visible()) {
        node->setVisible(false);
    }
    node->setContentSize(fw::Size(structs.size.x(), structs.size.y()));
    if (options->alpha() != 255) {
        node->setOpacity(options->alpha());
    }
    // The colour's own alpha is not used; opacity comes from the separate alpha field above.
    node->setColor(fw::Color3B(structs.color.r(), structs.color.g(), structs.color.b()));
    node->setTag(options->tag());

    applyExtensionData(node, options);
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    // Comes after the plain position and size, so the layout settings are put on a node that
    // already has both.
    applyLayoutComponentOptions(node, options->layout_component());
}

void NodeReader::applyCommonOptions(fw::Node* node, const NodeOptionsTable* options)
{
    // Goes through the shared instance, so the caller needs no reader of its own. If there is no
    // instance, the node is left unchanged.
    if (NodeReader* reader = getInstance()) {
        reader->applyBinaryOptions(node, reinterpret_cast<const flatbuffers::Table*>(options));
    }
}

void NodeReader::applyExtensionData(fw::Node* node, const NodeOptionsTable* options)
{
    // If creation fails, the node keeps whatever extension data it had, since the old component is
    // removed only once a new one is ready.
    if (auto* extension = ComExtensionData::create()) {
        extension->setCustomProperty(textOf(options->custom_property()));
        extension->setActionTag(options->action_tag());
        // Both components go by the same name, so the old one is taken off first; a lookup by that
        // name then finds the new data.
        if (node->getComponent(ComExtensionData::COMPONENT_NAME)) {
            node->removeComponent(ComExtensionData::COMPONENT_NAME);
        }
        node->addComponent(extension);
    }
}

void NodeReader::applyLayoutComponentOptions(fw::Node* node, const LayoutComponentOptionsTable* options)
{
    // A table stored without a layout block ends here, before a layout component is bound to the
    // node.
    if (!node || !options) {
        return;
    }
    auto* layout = fw::ui::LayoutComponent::bindLayoutComponent(node);
    if (!layout) {
        return;
    }
    layout->setPositionPercentXEnabled(options->position_x_percent_enabled());
    layout->setPositionPercentYEnabled(options->position_y_percent_enabled());
    layout->setPositionPercentX(options->position_x_percent());
    layout->setPositionPercentY(options->position_y_percent());
    // The table calls these fields size_x and size_y where the component says width and height;
    // likewise stretch_horizontal is the width and stretch_vertical the height.
    layout->setPercentWidthEnabled(options->size_x_percent_enabled());
    layout->setPercentHeightEnabled(options->size_y_percent_enabled());
    layout->setPercentWidth(options->size_x_percent());
    layout->setPercentHeight(options->size_y_percent());
    layout->setStretchWidthEnabled(options->stretch_horizontal_enabled());
    layout->setStretchHeightEnabled(options->stretch_vertical_enabled());
    // The stored words are interpreted only now, so an unknown edge word passes through the build
    // step unnoticed and loads as None.
    layout->setHorizontalEdge(horizontalEdge(textOf(options->horizontal_edge())));
    layout->setVerticalEdge(verticalEdge(textOf(options->vertical_edge())));
    layout->setTopMargin(options->top_margin());
    layout->setBottomMargin(options->bottom_margin());
    layout->setLeftMargin(options->left_margin());
    layout->setRightMargin(options->right_margin());
}

fw::Node* NodeReader::createNodeFromBinaryOptions(const flatbuffers::Table* options)
{
    // Creates a plain fw::Node; the helper receives this reader along with the options.
    return createNodeWithOptions<fw::Node>(this, options);
}

} // namespace atelier
