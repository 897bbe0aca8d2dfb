// Turns a layout the editor saved as XML into a binary layout buffer in
// memory, which the caller then reads as it reads an ".atb" file. Each
// object's reader (found by class name) writes that object's options table;
// the node tree, the timeline and the animation list are written here.
// Readers whose options hold a whole subtree (a tab's container) write it
// through the node-tree writer too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor-support/atelier/loader/LayoutTables_generated.h"

namespace tinyxml2 {
class XMLElement;
}

namespace atelier {

class LayoutXmlConverter {
public:
    // The one converter; registers the built-in readers' names with the
    // object factory on first use (names already there keep theirs).
    static LayoutXmlConverter* getInstance();

    // Converts the editor XML file and returns the builder holding the
    // finished buffer (it starts at the builder's data pointer), or null
    // when the file has no layout content (missing, empty, not XML, no
    // "Content"). Any earlier buffer is released first. The caller calls
    // `releaseBuilder` once it has read the buffer.
    flatbuffers::FlatBufferBuilder* convertXmlLayoutInMemory(const std::string& fileName);
    void releaseBuilder();
    flatbuffers::FlatBufferBuilder* getBuilder() const { return _builder.get(); }

    // The node tree of one object of the given editor type ("PanelObjectData"
    // is class "Panel", written by the layout reader), with its "Children"
    // recursively, into the current buffer. 0 when no conversion is open.
    flatbuffers::Offset<NodeTreeTable> buildNodeTreeFromXml(const tinyxml2::XMLElement* objectData,
                                                            const std::string& objectType);
    // The same, except that a nested layout ("ProjectNode") keeps the XML
    // file it names, as the simulator loads nested layouts from XML too.
    flatbuffers::Offset<NodeTreeTable> buildNodeTreeFromXmlForSimulator(const tinyxml2::XMLElement* objectData,
                                                                        const std::string& objectType);
    // The node tree into a builder of the caller's. Its children are the
    // elements of its first "Children" element; when it has none, those of
    // `childrenFallback` (a tab's own "Children", which belong to its
    // container).
    static flatbuffers::Offset<NodeTreeTable>
    buildNodeTreeFromXml(const tinyxml2::XMLElement* objectData, const std::string& objectType,
                         flatbuffers::FlatBufferBuilder* builder,
                         const tinyxml2::XMLElement* childrenFallback = nullptr);

    flatbuffers::Offset<TimelineActionTable> buildActionFromXml(const tinyxml2::XMLElement* animation);
    // 0 (nothing written) for a timeline whose property no frame kind animates.
    flatbuffers::Offset<TimelineTable> buildTimelineFromXml(const tinyxml2::XMLElement* timeline);
    flatbuffers::Offset<AnimationInfoTable> buildAnimationInfoFromXml(const tinyxml2::XMLElement* info);
    // 0 for a null element.
    flatbuffers::Offset<EasingTable> buildEasingFromXml(const tinyxml2::XMLElement* easing);

    flatbuffers::Offset<PointFrameTable> buildPointFrameFromXml(const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<ScaleFrameTable> buildScaleFrameFromXml(const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<ColorFrameTable> buildColorFrameFromXml(const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<TextureFrameTable> buildTextureFrameFromXml(const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<EventFrameTable> buildEventFrameFromXml(const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<IntFrameTable> buildIntFrameFromXml(const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<BoolFrameTable> buildBoolFrameFromXml(const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<InnerActionFrameTable> buildInnerActionFrameFromXml(const tinyxml2::XMLElement* frame);
    flatbuffers::Offset<BlendFrameTable> buildBlendFrameFromXml(const tinyxml2::XMLElement* frame);

    // The reader's class for the editor's old class names ("Panel" is read as "Layout").
    static std::string normalizeClassName(const std::string& className);
    // The class name of an editor type: what precedes "ObjectData", or the
    // whole type without it.
    static std::string classNameOf(const std::string& objectType);
    // A resource element's "Type": 0 for a file of its own ("Normal",
    // "Default", and "MarkedSubImage" for the simulator), 1 for a frame of a
    // sprite sheet.
    int resourceTypeFromName(const std::string& name) const;
    // Records a sprite sheet the layout uses. Only strings of the buffer
    // being converted are kept: an offset into any other builder would point
    // anywhere in this one.
    void appendPlistTexture(flatbuffers::FlatBufferBuilder* builder, const std::string& plist);

    // Sprite sheets met while writing the current layout, in order, repeats kept.
    std::vector<flatbuffers::Offset<flatbuffers::String>> plistTextures;
    // Written as the root's image list; nothing adds to it.
    std::vector<flatbuffers::Offset<flatbuffers::String>> pngTextures;
    // Set by the simulator loaders; never reset.
    bool forSimulator = false;
    // The "Version" of the last "PropertyGroup" read.
    std::string layoutVersion;

private:
    LayoutXmlConverter();
    LayoutXmlConverter(const LayoutXmlConverter&) = delete;
    LayoutXmlConverter& operator=(const LayoutXmlConverter&) = delete;

    void convertContent(const tinyxml2::XMLElement* content);
    flatbuffers::Offset<TimelineFrameTable> buildFrame(const std::string& property, const tinyxml2::XMLElement* frame,
                                                       bool* known);

    std::unique_ptr<flatbuffers::FlatBufferBuilder> _builder;
};

} // namespace atelier
