/*
 * Parses an editor XML file with tinyxml2 and writes it bottom-up into one FlatBufferBuilder held
 * by a single shared converter. A conversion drops the previous buffer, walks the document to its
 * content element, then builds the timeline action, the node tree and the animation list, whose
 * offsets the root table finally ties together. Node options come from reader objects looked up by
 * class name, while frames and easings are written by the build methods here. FlatBuffers allows
 * no string, vector or table to be started while another table is open, so each method finishes
 * its parts before creating the table that refers to them.
 */
#include "editor-support/atelier/loader/LayoutXmlConverter.h"

#include <tinyxml2.h>

#include <cstring>

#include "base/ObjectFactory.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/readers/ComAudioReader.h"
#include "editor-support/atelier/readers/NodeReader.h"
#include "editor-support/atelier/readers/NodeReaderProtocol.h"
#include "editor-support/atelier/readers/ProjectNodeReader.h"
#include "editor-support/atelier/readers/ReaderSupport.h"
#include "editor-support/atelier/readers/WidgetPropertiesReader.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/FileUtils.h"

namespace atelier {

namespace {

// The fallback stands in for an absent attribute only. One that is present but empty or malformed
// still goes to xmlvalue::integer, which decides the result; the float and flag versions below
// work alike.
int32_t intAttribute(const tinyxml2::XMLElement* e, const char* name, int32_t fallback)
{
    const char* text = e->Attribute(name);
    return text ? xmlvalue::integer(text) : fallback;
}

float numberAttribute(const tinyxml2::XMLElement* e, const char* name, float fallback)
{
    const char* text = e->Attribute(name);
    return text ? xmlvalue::number(text) : fallback;
}

bool flagAttribute(const tinyxml2::XMLElement* e, const char* name, bool fallback)
{
    const char* text = e->Attribute(name);
    return text ? xmlvalue::flag(text) : fallback;
}

// An absent attribute and an empty one both come back as an empty string, so callers can't tell
// them apart.
std::string textAttribute(const tinyxml2::XMLElement* e, const char* name)
{
    const char* text = e->Attribute(name);
    return text ? text : "";
}

// The reader that writes an object's options; null when the class has none.
NodeReaderProtocol* xmlReaderFor(const std::string& className)
{
    // These two classes are matched by their exact names and return their reader singletons
    // directly, before any name normalizing or factory lookup.
    if (className == "ProjectNode") {
        return ProjectNodeReader::getInstance();
    }
    if (className == "SimpleAudio") {
        return ComAudioReader::getInstance();
    }
    fw::ObjectFactory* factory = fw::ObjectFactory::getInstance();
    if (!factory) {
        return nullptr;
    }
    // The name is normalized before "Reader" is appended, so "Panel" asks the factory for
    // "LayoutReader". The cast gives null both when the factory returns null and when the object
    // is not a NodeReaderProtocol; writeTree then writes the node without options.
    return dynamic_cast<NodeReaderProtocol*>(
        factory->createObject(LayoutXmlConverter::normalizeClassName(className) + "Reader"));
}

// A nested layout on the simulator: the node options, the speed of its
// animation and the XML file it names, left as it is.
flatbuffers::Offset<flatbuffers::Table> simulatorProjectNode(const tinyxml2::XMLElement* objectData,
                                                             flatbuffers::FlatBufferBuilder* builder)
{
    NodeReader* nodeReader = NodeReader::getInstance();
    if (!nodeReader) {
        return 0;
    }
    const auto nodeOptions = nodeReader->buildOptionsFromXml(objectData, builder);
    const float speed = numberAttribute(objectData, "InnerActionSpeed", 1.0f);
    // With several "FileData" elements the last one that has a "Path" wins. Without one the name
    // stays empty and is written as an empty string.
    std::string fileName;
    for (const tinyxml2::XMLElement* e = objectData->FirstChildElement("FileData"); e;
         e = e->NextSiblingElement("FileData")) {
        if (const char* path = e->Attribute("Path")) {
            fileName = path;
        }
    }
    // The string and the node options have to be finished before the table builder on the next
    // line opens its table, because nothing else may be created in the buffer until Finish.
    const auto file = builder->CreateString(fileName);
    ProjectNodeOptionsTableBuilder table(*builder);
    table.add_node_options(flatbuffers::Offset<NodeOptionsTable>(nodeOptions.o));
    table.add_file_name(file);
    table.add_inner_action_speed(speed);
    return table.Finish().o;
}

// Writes one object depth first: its options, then its children by recursion, then the node table
// that refers to both. The name stored in the node is the one from classNameOf, not the normalized
// one used to find the reader, so a "PanelObjectData" node is stored as "Panel" though
// "LayoutReader" wrote its options.
flatbuffers::Offset<NodeTreeTable> writeTree(const tinyxml2::XMLElement* objectData, const std::string& objectType,
                                             flatbuffers::FlatBufferBuilder* builder,
                                             const tinyxml2::XMLElement* childrenFallback, bool simulator)
{
    const std::string className = LayoutXmlConverter::classNameOf(objectType);
    flatbuffers::Offset<flatbuffers::Table> table;
    // Must be tested before the general lookup, since xmlReaderFor also has a reader for
    // "ProjectNode" and would take the simulator's case too.
    if (simulator && className == "ProjectNode") {
        table = simulatorProjectNode(objectData, builder);
    } else if (NodeReaderProtocol* reader = xmlReaderFor(className)) {
        table = reader->buildOptionsFromXml(objectData, builder);
    }
    // A reader that wrote nothing leaves the node without options: the
    // wrapper's table is required.
    flatbuffers::Offset<OptionsWrapperTable> options;
    // A null offset may not be passed on as a reference, so the wrapper is created only around a
    // table that exists. With options left null, the node table simply omits that field.
    if (!table.IsNull()) {
        options = CreateOptionsWrapperTable(*builder, flatbuffers::Offset<OptionsDataTable>(table.o));
    }
    std::vector<flatbuffers::Offset<NodeTreeTable>> children;
    const tinyxml2::XMLElement* list = objectData->FirstChildElement("Children");
    if (!list) {
        // The fallback applies to this object alone: the recursion below passes null, so a
        // descendant without "Children" is a leaf.
        list = childrenFallback;
    } else if (className == "TabItem" && objectData->FirstChildElement("Container")) {
        // A tab's children belong to its container, which the tab control's
        // options already hold; written here too they would be a second copy.
        list = nullptr;
    }
    if (list) {
        // The parser bounds the nesting, and with it this recursion.
        for (const tinyxml2::XMLElement* child = list->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const char* type = child->Attribute("ctype");
            // A child without "ctype" becomes a plain "Node". The simulator flag is handed down,
            // so nested layouts at any depth of this recursion are treated in the same way.
            children.push_back(writeTree(child, type ? type : "NodeObjectData", builder, nullptr, simulator));
        }
    }
    const char* custom = objectData->Attribute("CustomClassName");
    return CreateNodeTreeTableDirect(*builder, className.c_str(), &children, options, custom ? custom : "");
}

} // namespace

// Created on first use and never deleted. Since the builder, the sheet list and the version are
// members of this one object, two conversions can't overlap: starting the second releases the
// first one's buffer.
LayoutXmlConverter* LayoutXmlConverter::getInstance()
{
    static LayoutXmlConverter* instance = new LayoutXmlConverter();
    return instance;
}

LayoutXmlConverter::LayoutXmlConverter()
{
    // Objects find their readers by class name, as the loader's walk does.
    fw::ATLoader::registerReaders();
}

std::string LayoutXmlConverter::normalizeClassName(const std::string& className)
{
    // The older class names the editors wrote, one table for every reader.
    return atelier::WidgetPropertiesReader::normalizeClassName(className);
}

std::string LayoutXmlConverter::classNameOf(const std::string& objectType)
{
    // For "PanelObjectData" the marker is found at index 5, so the first five characters, "Panel",
    // are the class. A type without the marker is returned whole.
    const size_t at = objectType.find("ObjectData");
    return at == std::string::npos ? objectType : objectType.substr(0, at);
}

// Names are compared exactly and an unknown one counts as 1. "MarkedSubImage" therefore gives 1
// until forSimulator is set, so the flag has to be set before the conversion starts.
int LayoutXmlConverter::resourceTypeFromName(const std::string& name) const
{
    if (name == "Normal" || name == "Default") {
        return 0;
    }
    if (forSimulator && name == "MarkedSubImage") {
        return 0;
    }
    return 1;
}

// Creates a string in the buffer, so a caller must do this before it opens its own table. A null
// builder or one other than the converter's own is ignored without an error.
void LayoutXmlConverter::appendPlistTexture(flatbuffers::FlatBufferBuilder* builder, const std::string& plist)
{
    if (builder && builder == _builder.get()) {
        plistTextures.push_back(builder->CreateString(plist));
    }
}

// Frees the memory the finished buffer lives in, so pointers into the layout are invalid
// afterwards. Calling it with no buffer held does nothing.
void LayoutXmlConverter::releaseBuilder()
{
    if (_builder) {
        _builder->Clear();
        _builder.reset();
    }
}

flatbuffers::FlatBufferBuilder* LayoutXmlConverter::convertXmlLayoutInMemory(const std::string& fileName)
{
    // A buffer still held from an earlier conversion, and sheet names that
    // point into it, must not leak into this one.
    releaseBuilder();
    plistTextures.clear();
    pngTextures.clear();

    fw::FileUtils* files = fw::FileUtils::getInstance();
    const std::string text = files->getStringFromFile(files->fullPathForFilename(fileName));
    // The document owns the elements and their attribute text and dies with this function, so
    // whatever the layout needs is copied into the builder or into std::string members before
    // returning.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    document.Parse(text.c_str(), text.size());
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root) {
        return nullptr;
    }
    // Walks to the first child when there is one and otherwise to the next sibling, without
    // climbing back up. A "PropertyGroup" met on the way supplies the version, which must be read
    // before the content because convertContent writes it into the root.
    const tinyxml2::XMLElement* element = root->FirstChildElement();
    while (element) {
        if (is(element->Name(), "PropertyGroup")) {
            if (const char* version = element->Attribute("Version")) {
                layoutVersion = version;
            }
        }
        // An outer "Content" that carries attributes is passed over and entered instead; the one
        // without attributes holds the animation and the objects. The walk ends there, so one
        // content element is converted per file.
        if (is(element->Name(), "Content") && !element->FirstAttribute()) {
            convertContent(element);
            break;
        }
        const tinyxml2::XMLElement* next = element->FirstChildElement();
        element = next ? next : element->NextSiblingElement();
    }
    // The builder was released at the start and is created only by convertContent, so null here
    // means that no content element was reached.
    return _builder.get();
}

void LayoutXmlConverter::convertContent(const tinyxml2::XMLElement* content)
{
    // 1024 is just the initial size in bytes; the builder grows as needed. Offsets are counted
    // from the end of the buffer, so those already collected stay valid when it does.
    _builder = std::make_unique<flatbuffers::FlatBufferBuilder>(1024);
    std::string objectType = "NodeObjectData";
    flatbuffers::Offset<NodeTreeTable> tree;
    flatbuffers::Offset<TimelineActionTable> action;
    std::vector<flatbuffers::Offset<AnimationInfoTable>> animations;
    for (const tinyxml2::XMLElement* e = content->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Name();
        if (is(name, "Animation")) {
            action = buildActionFromXml(e);
        } else if (is(name, "ObjectData")) {
            if (const char* type = e->Attribute("ctype")) {
                objectType = type;
            }
            // Both root types are written as a plain node. Without this, classNameOf would yield
            // "GameNode" or "GameLayer" and the reader lookup would use those names.
            if (objectType == "GameNodeObjectData" || objectType == "GameLayerObjectData") {
                objectType = "NodeObjectData";
            }
            // The simulator version is used here whatever forSimulator holds, so a nested layout
            // keeps its XML path. Readers may add sheets to plistTextures during this call, which
            // is why the root is written after the loop.
            tree = buildNodeTreeFromXmlForSimulator(e, objectType);
        } else if (is(name, "AnimationList")) {
            for (const tinyxml2::XMLElement* info = e->FirstChildElement(); info; info = info->NextSiblingElement()) {
                animations.push_back(buildAnimationInfoFromXml(info));
            }
        }
    }
    flatbuffers::FlatBufferBuilder& b = *_builder;
    const auto root =
        CreateLayoutRootTableDirect(b, layoutVersion.c_str(), &plistTextures, &pngTextures, tree, action, &animations);
    // Finishing completes the buffer, and nothing more may be written to it. The lists are emptied
    // because their offsets have meaning in this buffer alone, while the builder is kept for the
    // caller to read.
    b.Finish(root);
    plistTextures.clear();
    pngTextures.clear();
}

flatbuffers::Offset<NodeTreeTable> LayoutXmlConverter::buildNodeTreeFromXml(const tinyxml2::XMLElement* objectData,
                                                                            const std::string& objectType)
{
    if (!objectData || !_builder) {
        return 0;
    }
    return writeTree(objectData, objectType, _builder.get(), nullptr, false);
}

flatbuffers::Offset<NodeTreeTable>
LayoutXmlConverter::buildNodeTreeFromXmlForSimulator(const tinyxml2::XMLElement* objectData,
                                                     const std::string& objectType)
{
    if (!objectData || !_builder) {
        return 0;
    }
    return writeTree(objectData, objectType, _builder.get(), nullptr, true);
}

// Needs no open conversion, only the caller's builder, into which the returned offset points. It
// passes false for the simulator, so a nested layout written this way goes through
// ProjectNodeReader.
flatbuffers::Offset<NodeTreeTable>
LayoutXmlConverter::buildNodeTreeFromXml(const tinyxml2::XMLElement* objectData, const std::string& objectType,
                                         flatbuffers::FlatBufferBuilder* builder,
                                         const tinyxml2::XMLElement* childrenFallback)
{
    if (!objectData || !builder) {
        return 0;
    }
    return writeTree(objectData, objectType, builder, childrenFallback, false);
}

// Timelines are finished one by one and gathered before the action table is created. "Duration"
// and "Speed" count as 0 when absent.
flatbuffers::Offset<TimelineActionTable> LayoutXmlConverter::buildActionFromXml(const tinyxml2::XMLElement* animation)
{
    if (!animation || !_builder) {
        return 0;
    }
    const int32_t duration = intAttribute(animation, "Duration", 0);
    const float speed = numberAttribute(animation, "Speed", 0.0f);
    const std::string active = textAttribute(animation, "ActivedAnimationName");
    std::vector<flatbuffers::Offset<TimelineTable>> timelines;
    for (const tinyxml2::XMLElement* e = animation->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // A null offset can't be an element of a FlatBuffers vector, so timelines of unknown
        // properties have to be dropped here.
        if (const auto timeline = buildTimelineFromXml(e); !timeline.IsNull()) {
            timelines.push_back(timeline);
        }
    }
    return CreateTimelineActionTableDirect(*_builder, duration, speed, &timelines, active.c_str());
}

flatbuffers::Offset<TimelineTable> LayoutXmlConverter::buildTimelineFromXml(const tinyxml2::XMLElement* timeline)
{
    if (!timeline || !_builder) {
        return 0;
    }
    const int32_t actionTag = intAttribute(timeline, "ActionTag", 0);
    const std::string property = textAttribute(timeline, "Property");
    bool known = false;
    // A trial call with a null frame: it sets the flag by the property name alone and writes
    // nothing, so an unsupported timeline is rejected before any frame reaches the buffer.
    buildFrame(property, nullptr, &known);
    if (!known) {
        // The editor animates no other property; frames of one nothing knows
        // would be entries that no reader can place.
        return 0;
    }
    std::vector<flatbuffers::Offset<TimelineFrameTable>> frames;
    for (const tinyxml2::XMLElement* e = timeline->FirstChildElement(); e; e = e->NextSiblingElement()) {
        frames.push_back(buildFrame(property, e, &known));
    }
    return CreateTimelineTableDirect(*_builder, property.c_str(), actionTag, &frames);
}

// The frame table has one slot for each kind of frame, and the argument's position chooses it; a 0
// leaves a slot out. "ZOrder" passes five zeros and then its int frame, which fills the sixth
// slot. A new property needs a branch here, as this chain also decides which timelines are
// accepted. The builder is used unchecked, so callers must have tested it.
flatbuffers::Offset<TimelineFrameTable> LayoutXmlConverter::buildFrame(const std::string& property,
                                                                       const tinyxml2::XMLElement* frame, bool* known)
{
    *known = true;
    flatbuffers::FlatBufferBuilder& b = *_builder;
    if (property == "VisibleForFrame") {
        return frame ? CreateTimelineFrameTable(b, 0, 0, 0, 0, 0, 0, buildBoolFrameFromXml(frame)) : 0;
    }
    if (property == "Position") {
        return frame ? CreateTimelineFrameTable(b, buildPointFrameFromXml(frame)) : 0;
    }
    // The three properties share the scale frame, as each is a pair of X and Y. A reader of the
    // buffer tells them apart by the property name stored in the timeline.
    if (property == "Scale" || property == "RotationSkew" || property == "AnchorPoint") {
        return frame ? CreateTimelineFrameTable(b, 0, buildScaleFrameFromXml(frame)) : 0;
    }
    if (property == "CColor") {
        return frame ? CreateTimelineFrameTable(b, 0, 0, buildColorFrameFromXml(frame)) : 0;
    }
    if (property == "FileData") {
        return frame ? CreateTimelineFrameTable(b, 0, 0, 0, buildTextureFrameFromXml(frame)) : 0;
    }
    if (property == "FrameEvent") {
        return frame ? CreateTimelineFrameTable(b, 0, 0, 0, 0, buildEventFrameFromXml(frame)) : 0;
    }
    if (property == "Alpha" || property == "ZOrder") {
        return frame ? CreateTimelineFrameTable(b, 0, 0, 0, 0, 0, buildIntFrameFromXml(frame)) : 0;
    }
    if (property == "ActionValue") {
        return frame ? CreateTimelineFrameTable(b, 0, 0, 0, 0, 0, 0, 0, buildInnerActionFrameFromXml(frame)) : 0;
    }
    if (property == "BlendFunc") {
        return frame ? CreateTimelineFrameTable(b, 0, 0, 0, 0, 0, 0, 0, 0, buildBlendFrameFromXml(frame)) : 0;
    }
    *known = false;
    return 0;
}

flatbuffers::Offset<AnimationInfoTable> LayoutXmlConverter::buildAnimationInfoFromXml(const tinyxml2::XMLElement* info)
{
    if (!info || !_builder) {
        return 0;
    }
    const std::string name = textAttribute(info, "Name");
    return CreateAnimationInfoTableDirect(*_builder, name.c_str(), intAttribute(info, "StartIndex", 0),
                                          intAttribute(info, "EndIndex", 0));
}

// The first child element is taken as the list and its child elements as the points, whatever
// their names are. An easing without a list gets an empty vector, and a missing coordinate is 0.
flatbuffers::Offset<EasingTable> LayoutXmlConverter::buildEasingFromXml(const tinyxml2::XMLElement* easing)
{
    if (!easing || !_builder) {
        return 0;
    }
    std::vector<PointStruct> points;
    if (const tinyxml2::XMLElement* list = easing->FirstChildElement()) {
        for (const tinyxml2::XMLElement* p = list->FirstChildElement(); p; p = p->NextSiblingElement()) {
            points.emplace_back(numberAttribute(p, "X", 0.0f), numberAttribute(p, "Y", 0.0f));
        }
    }
    // Without "Type" the field is left out and reads back as its default, -1.
    return CreateEasingTableDirect(*_builder, intAttribute(easing, "Type", -1), &points);
}

namespace {

// The two values that each kind of frame starts with.
struct FrameBase {
    int32_t index;
    bool tween;
};

FrameBase frameBase(const tinyxml2::XMLElement* frame)
{
    // A frame without "Tween" is tweened, and one without "FrameIndex" sits at index 0.
    return {intAttribute(frame, "FrameIndex", 0), flagAttribute(frame, "Tween", true)};
}

} // namespace

flatbuffers::Offset<PointFrameTable> LayoutXmlConverter::buildPointFrameFromXml(const tinyxml2::XMLElement* frame)
{
    if (!frame || !_builder) {
        return 0;
    }
    const FrameBase base = frameBase(frame);
    const PointStruct value(numberAttribute(frame, "X", 0.0f), numberAttribute(frame, "Y", 0.0f));
    // A frame with no child element gives null here, so buildEasingFromXml returns 0 and the
    // easing field is left out.
    const auto easing = buildEasingFromXml(frame->FirstChildElement());
    return CreatePointFrameTable(*_builder, base.index, base.tween, &value, easing);
}

flatbuffers::Offset<ScaleFrameTable> LayoutXmlConverter::buildScaleFrameFromXml(const tinyxml2::XMLElement* frame)
{
    if (!frame || !_builder) {
        return 0;
    }
    const FrameBase base = frameBase(frame);
    const PointStruct value(numberAttribute(frame, "X", 0.0f), numberAttribute(frame, "Y", 0.0f));
    const auto easing = buildEasingFromXml(frame->FirstChildElement());
    return CreateScaleFrameTable(*_builder, base.index, base.tween, &value, easing);
}

flatbuffers::Offset<ColorFrameTable> LayoutXmlConverter::buildColorFrameFromXml(const tinyxml2::XMLElement* frame)
{
    if (!frame || !_builder) {
        return 0;
    }
    const FrameBase base = frameBase(frame);
    // Here b is the blue component, not the builder as in buildFrame. Components that are never
    // read stay 0.
    uint8_t r = 0, g = 0, b = 0;
    for (const tinyxml2::XMLElement* e = frame->FirstChildElement(); e; e = e->NextSiblingElement()) {
        readXmlOptions(e, {{"R", &r}, {"G", &g}, {"B", &b}});
    }
    // The first component is fixed at 255; the file supplies only the other three.
    const ColorStruct value(255, r, g, b);
    const auto easing = buildEasingFromXml(frame->FirstChildElement());
    return CreateColorFrameTable(*_builder, base.index, base.tween, &value, easing);
}

flatbuffers::Offset<TextureFrameTable> LayoutXmlConverter::buildTextureFrameFromXml(const tinyxml2::XMLElement* frame)
{
    if (!frame || !_builder) {
        return 0;
    }
    const FrameBase base = frameBase(frame);
    std::string path, plist;
    int type = 0;
    for (const tinyxml2::XMLElement* e = frame->FirstChildElement(); e; e = e->NextSiblingElement()) {
        readXmlOptions(e, {{"Path", &path}, {"Plist", &plist}});
        if (const char* typeName = e->Attribute("Type")) {
            // The type is kept from one child element to the next until another "Type" replaces
            // it, and it is 0 if none has one. Type 1 means a sheet frame, so its plist is
            // recorded for the root's list.
            type = resourceTypeFromName(typeName);
        }
        if (type == 1) {
            appendPlistTexture(_builder.get(), plist);
        }
    }
    const auto file = CreateResourceRefTableDirect(*_builder, path.c_str(), plist.c_str(), type);
    const auto easing = buildEasingFromXml(frame->FirstChildElement());
    return CreateTextureFrameTable(*_builder, base.index, base.tween, file, easing);
}

flatbuffers::Offset<EventFrameTable> LayoutXmlConverter::buildEventFrameFromXml(const tinyxml2::XMLElement* frame)
{
    if (!frame || !_builder) {
        return 0;
    }
    const FrameBase base = frameBase(frame);
    // The string and the easing are both written before the event table, which can only refer to
    // finished objects.
    const auto value = _builder->CreateString(textAttribute(frame, "Value"));
    const auto easing = buildEasingFromXml(frame->FirstChildElement());
    return CreateEventFrameTable(*_builder, base.index, base.tween, value, easing);
}

flatbuffers::Offset<IntFrameTable> LayoutXmlConverter::buildIntFrameFromXml(const tinyxml2::XMLElement* frame)
{
    if (!frame || !_builder) {
        return 0;
    }
    const FrameBase base = frameBase(frame);
    const auto easing = buildEasingFromXml(frame->FirstChildElement());
    // Serves both "Alpha" and "ZOrder"; a missing "Value" is 0.
    return CreateIntFrameTable(*_builder, base.index, base.tween, intAttribute(frame, "Value", 0), easing);
}

flatbuffers::Offset<BoolFrameTable> LayoutXmlConverter::buildBoolFrameFromXml(const tinyxml2::XMLElement* frame)
{
    if (!frame || !_builder) {
        return 0;
    }
    const FrameBase base = frameBase(frame);
    const auto easing = buildEasingFromXml(frame->FirstChildElement());
    return CreateBoolFrameTable(*_builder, base.index, base.tween, flagAttribute(frame, "Value", true), easing);
}

flatbuffers::Offset<InnerActionFrameTable>
LayoutXmlConverter::buildInnerActionFrameFromXml(const tinyxml2::XMLElement* frame)
{
    if (!frame || !_builder) {
        return 0;
    }
    const FrameBase base = frameBase(frame);
    // An absent or unknown action type stays 0, the same as "LoopAction".
    int32_t type = 0;
    if (const char* text = frame->Attribute("InnerActionType")) {
        if (is(text, "LoopAction")) {
            type = 0;
        } else if (is(text, "NoLoopAction")) {
            type = 1;
        } else if (is(text, "SingleFrame")) {
            type = 2;
        }
    }
    // The editor spells the attribute so.
    const auto animation = _builder->CreateString(textAttribute(frame, "CurrentAniamtionName"));
    const int32_t single = intAttribute(frame, "SingleFrameIndex", 0);
    const auto easing = buildEasingFromXml(frame->FirstChildElement());
    return CreateInnerActionFrameTable(*_builder, base.index, base.tween, type, animation, single, easing);
}

flatbuffers::Offset<BlendFrameTable> LayoutXmlConverter::buildBlendFrameFromXml(const tinyxml2::XMLElement* frame)
{
    if (!frame || !_builder) {
        return 0;
    }
    const FrameBase base = frameBase(frame);
    // Missing factors fall back to 1 for "Src" and 771 for "Dst". The struct is copied into the
    // table itself, so passing the address of a local is enough. Unlike the other kinds of frame,
    // this one reads no easing.
    const BlendFuncStruct value(intAttribute(frame, "Src", 1), intAttribute(frame, "Dst", 771));
    return CreateBlendFrameTable(*_builder, base.index, base.tween, &value);
}

} // namespace atelier
